/*
 * Joins the system category's message for an error number with the number itself.
 */
#include "platform/os_error.hpp"

#include <system_error>

#include <fmt/format.h>

namespace velmora {

std::string os_error_text(int error) {
    return fmt::format("{} (os error {})", std::system_category().message(error), error);
}

}  // namespace velmora
