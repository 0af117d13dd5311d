#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace velmora {

// The decimal digits of an unsigned number, independent of the process locale.
inline std::string decimal_text(std::uint64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace velmora
