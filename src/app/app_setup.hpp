#pragma once

#include <memory>
#include <optional>

#include "platform/shell.hpp"

namespace velmora {

class ProjectListener;

// The listener that turns model changes into "project-update" events to the application's views.
std::shared_ptr<ProjectListener> make_ui_project_listener(const AppHandle& app);

// Gives the open project the user-interface listener, under the project lock.
void install_ui_listener(const AppHandle& app);

// Registers the feedback outbox ("pending_feedback" in the data directory) and starts the
// resend thread with it through the registered starter, when there is one.
void register_feedback_outbox(const AppHandle& app);

// Registers the recent-project list, read from its file in the data directory.
void register_recent_projects(const AppHandle& app);

// The set-up hook: runs once on the main thread after the window exists and before any
// command. It connects the log to the interface and logs the start.
void setup_app(const AppHandle& app, std::optional<double> width, std::optional<double> height);

}  // namespace velmora
