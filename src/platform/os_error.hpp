#pragma once

#include <string>

namespace velmora {

// The system's text of an errno value with its number: "No such file or directory (os error 2)".
std::string os_error_text(int error);

}  // namespace velmora
