/*
 * Checks where the application keeps its data: the rule for picking the directory from the
 * environment values, the override by directories registered in the app state, and the creation of
 * a directory with its parents.
 */
#include "platform/data_directories.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/temp_dir.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

TEST(DataDirectory, FollowsXdgDataHomeOnlyWhenAbsolute) {
    struct Case {
        std::optional<std::string_view> xdg;
        std::optional<std::string_view> home;
        std::string expected;
    };
    // An unset, empty or relative XDG value falls back to the home directory, and without a usable
    // home the result is ".", the current directory.
    const std::vector<Case> cases = {
        {"/data", "/home/u", "/data/com.velmora.main"},
        {"relative/data", "/home/u", "/home/u/.local/share/com.velmora.main"},
        {"", "/home/u", "/home/u/.local/share/com.velmora.main"},
        {std::nullopt, "/home/u", "/home/u/.local/share/com.velmora.main"},
        {"/data", std::nullopt, "/data/com.velmora.main"},
        {std::nullopt, std::nullopt, "."},
        {"relative", "", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(application_data_dir_for(c.xdg, c.home).string(), c.expected)
            << (c.xdg ? *c.xdg : "(unset)") << " " << (c.home ? *c.home : "(unset)");
    }
}

TEST(DataDirectory, TheRegisteredDirectoriesWin) {
    auto [shell, app] = fake::make_recording_app();
    // Directories placed in the app state are returned as they are, without the application name
    // added.
    app.state().manage(std::make_shared<AppDirectories>(AppDirectories{"/tmp/data", "/opt/res"}));
    const auto dirs = app_directories(app);
    EXPECT_EQ(dirs.data, "/tmp/data");
    EXPECT_EQ(dirs.resources, "/opt/res");
}

TEST(DataDirectory, CreatesMissingParentsAndReportsAFileInTheWay) {
    fixtures::TempDir temp;
    EXPECT_TRUE(create_directory_tree(temp / "a" / "b" / "c"));
    EXPECT_TRUE(create_directory_tree(temp / "a" / "b" / "c"));  // already there
    fixtures::write_text_file(temp / "file", "x");
    // A regular file cannot be a parent, so the call must report failure.
    EXPECT_FALSE(create_directory_tree(temp / "file" / "sub"));
}

}  // namespace
}  // namespace velmora
