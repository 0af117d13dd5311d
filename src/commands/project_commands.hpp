#pragma once

// The commands that replace or store the whole project, and the load step that restoring a
// recovery copy and the console share.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_frame.hpp"
#include "model/network_types.hpp"
#include "model/project.hpp"
#include "platform/shell.hpp"
#include "project/recent_projects.hpp"

namespace velmora {

// Loads the file at `path` and swaps it in for the open project, announcing it to the interface.
// With `remember` the project keeps its path and the path heads the recent list; without, it
// opens untitled and the list is left alone. The connectivity issues of the new project, or
// the load error text, in which case nothing at all has changed.
std::expected<std::vector<ConnectivityIssue>, std::string> load_project_body(const AppHandle& app, SharedProject& shared,
                                                             RecentProjects& recent, std::string path, bool remember);
std::expected<std::vector<ConnectivityIssue>, std::string> load_project_from_path(const AppHandle& app, SharedProject& shared,
                                                                  RecentProjects& recent, std::string path);

// One Warning per placed track whose piece the catalogue does not have, in the project's order.
void log_skipped_tracks(const Project& project);

// "project-loaded" to every view; a failure to send is ignored.
void emit_project_loaded(const AppHandle& app);

// The reply of a load: the issues as their JSON array, or the load error text.
CommandResult issues_reply(std::expected<std::vector<ConnectivityIssue>, std::string> issues);

// Writes the project's document to `target` through a temporary beside it; the old file stays
// whole when anything fails. The writer's or the system's error text.
std::expected<void, std::string> write_project_file(const Project& project, const std::string& target);

// Installs the menu that follows the recent list and the last undo and redo labels. The caller
// holds the recent projects and the project.
void install_project_menu(const AppHandle& app, const std::vector<std::string>& recent_paths, const Project& project);

}  // namespace velmora
