#pragma once

#include <optional>
#include <string_view>

namespace velmora {

// A decimal floating-point number: optional sign, digits with an optional point and an
// optional exponent, or inf, infinity or nan in any case; nothing else, no spaces.
std::optional<double> parse_decimal_float(std::string_view text);

}  // namespace velmora
