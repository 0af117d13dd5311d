#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/shell.hpp"

namespace velmora {

inline constexpr std::string_view application_identifier = "com.velmora.main";

// The application data directory for these environment values: `xdg_data_home` when it is an
// absolute path, else ".local/share" in the home directory, then the application identifier;
// "." (without the identifier) when there is no home directory.
std::filesystem::path application_data_dir_for(std::optional<std::string_view> xdg_data_home,
                                               std::optional<std::string_view> home);

// The same from the process environment; the home directory is HOME, else the user's entry in
// the password database.
std::filesystem::path application_data_dir_from_environment();

// The directory of the program's resources (such as "example-projects"): "share/velmora" beside
// the directory of the executable when it exists (an installed program), else the executable's
// own directory (a build tree). None when the executable cannot be found.
std::optional<std::filesystem::path> resource_dir_from_executable();

// Where the application keeps its files. Start-up registers it; without one the environment
// and the executable decide.
struct AppDirectories {
    std::filesystem::path data;
    std::optional<std::filesystem::path> resources;
};

AppDirectories app_directories(const AppHandle& app);

// Creates the directory with its missing parents (mode 0777 before the umask); false on failure.
bool create_directory_tree(const std::filesystem::path& dir);

}  // namespace velmora
