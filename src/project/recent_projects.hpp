#pragma once

// The last project files opened or saved, newest first, kept in "recent_projects.json" in the
// application data directory.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.hpp"

namespace velmora {

inline constexpr std::size_t recent_projects_limit = 5;

// Shared application state; a command that also holds the project lock takes that one first.
struct RecentProjects {
    mutable std::mutex mutex;
    std::vector<std::string> paths;

    // Writes the list as the file; errors are ignored.
    static void save(const std::vector<std::string>& list, const AppHandle& app);
};

// "recent_projects.json" in the application data directory, which is made when missing.
std::filesystem::path recent_projects_path(const AppHandle& app);

// Moves the path to the front (every equal entry goes) and keeps the newest five.
void add_recent_project(std::vector<std::string>& list, std::string path);

// Adds the path under the list's lock and saves the list.
void remember_recent_project(RecentProjects& recent, std::string path, const AppHandle& app);

// {"paths": [...]} with two-space indentation.
std::string recent_projects_text(const std::vector<std::string>& list);
// The list of a file's text, taken as it stands; none when the text is not an object with a
// "paths" array of texts (or an array holding that one array).
std::optional<std::vector<std::string>> parse_recent_projects(std::string_view text);
// The list in the file; empty when it is missing or unreadable.
std::vector<std::string> read_recent_projects(const std::filesystem::path& file);

}  // namespace velmora
