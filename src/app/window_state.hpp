#pragma once

// The size, place and state of each window, kept in ".window-state.json" in the application
// data directory, so that the next start shows the window as it was left.

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

struct WindowState {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int prev_x = 0;  // the place before the window was maximized
    int prev_y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// By window label.
using WindowStates = std::map<std::string, WindowState>;

std::string window_states_text(const WindowStates& states);
// Windows whose record does not read are left out; a text that is not an object gives none.
WindowStates parse_window_states(std::string_view text);

// Missing or unreadable: no window.
WindowStates read_window_states(const std::filesystem::path& file);
// Through a temporary beside the file; the system's error text on failure.
std::expected<void, std::string> write_window_states(const std::filesystem::path& file, const WindowStates& states);

// The line written to standard error when a save fails.
std::string window_state_failure_line(std::string_view error);

}  // namespace velmora
