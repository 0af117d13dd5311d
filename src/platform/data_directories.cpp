#include "platform/data_directories.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace velmora {

namespace {

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

std::optional<std::string> home_from_password_database() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
    if (found->pw_dir == nullptr || found->pw_dir[0] == '\0') return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace

std::filesystem::path application_data_dir_for(std::optional<std::string_view> xdg_data_home,
                                               std::optional<std::string_view> home) {
    std::filesystem::path base;
    if (xdg_data_home && xdg_data_home->starts_with('/')) {
        base = std::filesystem::path(*xdg_data_home);
    } else if (home && !home->empty()) {
        base = std::filesystem::path(*home) / ".local" / "share";
    } else {
        return std::filesystem::path(".");
    }
    return base / application_identifier;
}

std::filesystem::path application_data_dir_from_environment() {
    std::optional<std::string> home;
    if (auto value = environment("HOME"); value && !value->empty()) {
        home = std::string(*value);
    } else {
        home = home_from_password_database();
    }
    return application_data_dir_for(environment("XDG_DATA_HOME"), home);
}

std::optional<std::filesystem::path> resource_dir_from_executable() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path()) return std::nullopt;
    const auto dir = executable.parent_path();
    const auto installed = dir.parent_path() / "share" / "velmora";
    if (std::filesystem::is_directory(installed, error)) return installed;
    return dir;
}

AppDirectories app_directories(const AppHandle& app) {
    if (app) {
        if (auto registered = app.state().get<AppDirectories>()) return *registered;
    }
    return AppDirectories{application_data_dir_from_environment(), resource_dir_from_executable()};
}

bool create_directory_tree(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return !error && std::filesystem::is_directory(dir, error);
}

}  // namespace velmora
