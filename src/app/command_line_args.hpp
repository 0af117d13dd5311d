#pragma once

#include "platform/decimal_float.hpp"
#include "platform/utf8.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// The window size options of the command line, absent unless given.
struct WindowSizeOptions {
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const WindowSizeOptions&) const = default;
};

// Reads "-w"/"--width" and "-h"/"--height", each followed by a separate decimal value; the
// first argument is the program's name. A later occurrence wins, a value that does not parse
// leaves the option as it was, every other argument is skipped, and so is an argument that is
// not valid UTF-8. Values are not range-checked here.
WindowSizeOptions parse_window_size_args(std::span<const std::string> args);

// The harness asks for WebKit automation with "--automation" or VELMORA_AUTOMATION=1.
bool automation_requested(std::span<const std::string> args, const char* env_value);

}  // namespace velmora
