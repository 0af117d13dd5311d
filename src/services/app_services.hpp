#pragma once

// What the commands ask of the running application: the menu, the user interface's listener and
// the way out. The composition root (app/) provides them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace velmora {

class ProjectListener;

// The listener that turns model changes into "project-update" events to the application's views.
std::shared_ptr<ProjectListener> make_ui_project_listener(const AppHandle& app);

// Builds the whole menu in the current language and installs it. The caller (all but the
// set-up hook) holds the project and the recent list, so that what the menu shows belongs
// together.
void build_app_menu(const AppHandle& app, const std::vector<std::string>& recent_paths,
                    std::optional<std::string> undo_label, std::optional<std::string> redo_label);

// Takes the project and then the recent list, and builds the menu from them.
void rebuild_menu(const AppHandle& app);

// Deletes this run's autosave copy, saves the window state and asks the shell to exit with 0.
void exit_after_cleanup(const AppHandle& app);

}  // namespace velmora
