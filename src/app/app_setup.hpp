#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line_args.hpp"
#include "platform/shell.hpp"
#include "services/app_services.hpp"

namespace velmora {

class ProjectListener;

// Gives the open project the user-interface listener, under the project lock.
void install_ui_listener(const AppHandle& app);

// Registers the feedback outbox ("pending_feedback" in the data directory) and starts the
// resend thread with it through the registered starter, when there is one.
void register_feedback_outbox(const AppHandle& app);

// Registers the recent-project list, read from its file in the data directory, and answers a
// copy of it.
std::vector<std::string> register_recent_projects(const AppHandle& app);

// The parts of the start sequence that other modules provide; an empty one is skipped.
struct SetupSeams {
    // Offers the console its bridge to the application.
    std::function<void(const AppHandle&)> install_console_bridge;
    // Starts the autosave thread on the registered autosave state.
    std::function<void(const AppHandle&)> start_autosave;
    // Starts the thread that applies the window size options.
    std::function<void(const WindowSizeOptions&, const AppHandle&)> start_window_size;
};
// The seams of the running program.
SetupSeams program_setup_seams();

// What the reopen of the most recent project left for the window title.
struct ReopenOutcome {
    std::optional<std::string> path;
    bool dirty = false;
};

// Tries the first recent path only: on success the project replaces the open one and the
// interface hears "project-loaded"; on failure the open project stays and the reason is kept
// for the interface.
std::optional<ReopenOutcome> reopen_most_recent(const AppHandle& app, const std::vector<std::string>& recent);

// The set-up hook: runs once on the main thread after the window exists and before any
// command. It connects the log to the interface, prepares the data directory and the autosave
// copies, registers the shared state, reopens the most recent project, builds the menu and
// the title, and last installs the menu handler.
void setup_app(const AppHandle& app, const WindowSizeOptions& size, const SetupSeams& seams);

}  // namespace velmora
