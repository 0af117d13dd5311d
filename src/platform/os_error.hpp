#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// The system's text of an errno value with its number: "No such file or directory (os error 2)".
std::string os_error_text(int error);

// The system stops a name at its first NUL and would open or write a file other than the one
// named, so such a path is refused with this text before it reaches the system.
inline constexpr std::string_view nul_in_file_name_error = "file name contained an unexpected NUL byte";
inline bool has_nul_byte(const std::filesystem::path& path) {
    return path.native().find('\0') != std::string::npos;
}

}  // namespace velmora
