/*
 * Supplies the version text as a view of a string literal.
 */
#include "base/version.hpp"

namespace velmora {
std::string_view app_version() { return "2.6.1"; }
}  // namespace velmora
