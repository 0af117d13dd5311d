#pragma once

// The main window's geometry: the size asked for on the command line, applied once the window
// has settled on its monitor, and the window state saved half a second after the last move or
// resize.

#include <chrono>
#include <functional>

#include "app/command_line_args.hpp"
#include "platform/shell.hpp"

namespace velmora {

inline constexpr std::chrono::milliseconds window_settle_poll{10};
inline constexpr int window_settle_max_waits = 50;
inline constexpr std::chrono::milliseconds window_state_save_delay{500};

// Per dimension: the option (or the present content size) plus the present decorations, all
// in logical pixels. Readings that are missing count as scale 1.0 and 1600 x 1000 pixels.
LogicalSize window_size_to_apply(const WindowSizeOptions& options, const WindowMetrics& metrics);

// On the main thread: sets the window's size when there is a window.
void apply_window_size(const AppHandle& app, const WindowSizeOptions& options);

// Waits until the window's and its monitor's scale factors agree (or 50 waits passed), then
// posts apply_window_size to the main thread. Returns the number of waits.
int window_size_thread_main(const WindowSizeOptions& options, const AppHandle& app,
                            const std::function<void(std::chrono::milliseconds)>& sleep);

// Starts the window-size thread when at least one option is present.
void start_window_size_thread(const WindowSizeOptions& options, const AppHandle& app);

// Saves the window state, writing the failure line to standard error.
void save_window_state_now(const AppHandle& app);

// A move or resize of a window: the state is saved once the window has kept still for the
// save delay.
void note_window_change(const AppHandle& app);

}  // namespace velmora
