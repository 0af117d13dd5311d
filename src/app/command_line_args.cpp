/*
 * Reads the window size and the automation switch from the arguments in plain forward scans that
 * skip args[0].
 */
#include "app/command_line_args.hpp"

namespace velmora {

WindowSizeOptions parse_window_size_args(std::span<const std::string> args) {
    WindowSizeOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!is_valid_utf8(arg)) continue;
        std::optional<double>* target = nullptr;
        if (arg == "-w" || arg == "--width") target = &options.width;
        if (arg == "-h" || arg == "--height") target = &options.height;
        if (!target || i + 1 >= args.size()) continue;
        // Consumes the value even when it does not parse: in "-w -h 600" the "-h" is taken as the
        // width's value, and 600 is then skipped as an unknown argument.
        ++i;
        if (auto value = parse_decimal_float(args[i])) *target = value;
    }
    return options;
}

bool automation_requested(std::span<const std::string> args, const char* env_value) {
    if (env_value && std::string_view(env_value) == "1") return true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--automation") return true;
    }
    return false;
}

}  // namespace velmora
