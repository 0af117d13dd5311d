/*
 * Exercises the list of recently used project paths: its order and length, its JSON text, and its
 * way to and from the data directory. Adding works on the list in memory, the text functions turn
 * it into JSON and back, and remember_recent_project joins both by adding a path and then saving.
 * Trouble with the file leads to an empty list or a lost file, not to a failure for the caller.
 */
#include "project/recent_projects.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/temp_dir.hpp"
#include "platform/data_directories.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

using List = std::vector<std::string>;

TEST(RecentProjects, AddingMovesThePathToTheFrontAndKeepsFive) {
    struct Case {
        List before;
        std::string added;
        List after;
    };
    // The added path is taken out wherever it stands, put in front, and the list is cut to five.
    // With A B A C A, all three copies of A go, leaving B C, and one A goes in front. Adding F to
    // five entries pushes out E.
    const std::vector<Case> cases = {
        {{"A", "B", "C", "D", "E"}, "C", {"C", "A", "B", "D", "E"}},
        {{"A", "B", "C", "D", "E"}, "F", {"F", "A", "B", "C", "D"}},
        {{"A", "B", "C"}, "A", {"A", "B", "C"}},
        {{}, "A", {"A"}},
        // A list read from a file may hold copies and more than five entries.
        {{"A", "B", "A", "C", "A"}, "A", {"A", "B", "C"}},
        {{"A", "B", "C", "D", "E", "F", "G"}, "H", {"H", "A", "B", "C", "D"}},
        // Byte-wise: no case folding, no normalisation of the path.
        {{"/x/a.vlm"}, "/x/A.vlm", {"/x/A.vlm", "/x/a.vlm"}},
        {{"/x/a.vlm"}, "/x//a.vlm", {"/x//a.vlm", "/x/a.vlm"}},
    };
    for (const auto& c : cases) {
        List list = c.before;
        add_recent_project(list, c.added);
        EXPECT_EQ(list, c.after) << "adding " << c.added;
    }
}

TEST(RecentProjects, WritesTheFileInItsExactForm) {
    // The comparison is byte for byte: two blanks of indent, no newline at the end, and an empty
    // list on one line.
    EXPECT_EQ(recent_projects_text({}), "{\n  \"paths\": []\n}");
    EXPECT_EQ(recent_projects_text({"/a.vlm"}), "{\n  \"paths\": [\n    \"/a.vlm\"\n  ]\n}");
    EXPECT_EQ(recent_projects_text({"/b \"q\".vlm", "/a.vlm"}),
              "{\n  \"paths\": [\n    \"/b \\\"q\\\".vlm\",\n    \"/a.vlm\"\n  ]\n}");
}

TEST(RecentProjects, ReadsTheListAsItStandsOrNothing) {
    struct Case {
        std::string text;
        std::optional<List> paths;
    };
    // An empty list and no list are different answers here. One wrong element, a second paths
    // member or text after the end refuses the whole input, so no partial list comes back.
    const std::vector<Case> cases = {
        {R"({"paths": ["b", "a", "b"]})", List{"b", "a", "b"}},
        {R"({"other": {"x": 1}, "paths": []})", List{}},
        {R"([["a"]])", List{"a"}},
        {R"({})", std::nullopt},
        {R"({"paths": "a"})", std::nullopt},
        {R"({"paths": ["a", 1]})", std::nullopt},
        {R"({"paths": ["a"], "paths": ["b"]})", std::nullopt},
        {R"({"paths": ["a"]} [])", std::nullopt},
        {R"({"paths": ["a"])", std::nullopt},
        {R"([["a"], ["b"]])", std::nullopt},
        {R"([])", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_recent_projects(c.text), c.paths) << c.text;
}

TEST(RecentProjects, AMissingOrBrokenFileGivesAnEmptyList) {
    fixtures::TempDir temp;
    EXPECT_EQ(read_recent_projects(temp / "recent_projects.json"), List{});
    fixtures::write_text_file(temp / "recent_projects.json", R"({"path": ["a"]})");
    EXPECT_EQ(read_recent_projects(temp / "recent_projects.json"), List{});
    // The byte 0xff cannot occur in UTF-8, so this is not even text.
    fixtures::write_text_file(temp / "recent_projects.json", "\xff");
    EXPECT_EQ(read_recent_projects(temp / "recent_projects.json"), List{});
}

TEST(RecentProjects, RememberingSavesTheListInTheDataDirectory) {
    fixtures::TempDir temp;
    auto [shell, app] = fake::make_recording_app();
    // Neither new nor data exists yet, so saving has to create both levels.
    app.state().manage(std::make_shared<AppDirectories>(AppDirectories{temp / "new" / "data", std::nullopt}));
    RecentProjects recent;
    recent.paths = {"/a.vlm", "/b.vlm"};

    remember_recent_project(recent, "/b.vlm", app);

    EXPECT_EQ(recent.paths, (List{"/b.vlm", "/a.vlm"}));
    const auto file = temp / "new" / "data" / "recent_projects.json";
    EXPECT_EQ(fixtures::read_text_file(file), recent_projects_text(recent.paths));
    EXPECT_EQ(read_recent_projects(file), recent.paths);
    // No temporary file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(temp / "new" / "data" / "recent_projects.json.tmp"));
}

TEST(RecentProjects, AnUnwritableDataDirectoryOnlyLosesTheFile) {
    fixtures::TempDir temp;
    // A plain file under the directory's name makes it impossible to create anything below it.
    fixtures::write_text_file(temp / "data", "a file where the directory belongs");
    auto [shell, app] = fake::make_recording_app();
    app.state().manage(std::make_shared<AppDirectories>(AppDirectories{temp / "data", std::nullopt}));
    RecentProjects recent;
    remember_recent_project(recent, "/a.vlm", app);
    EXPECT_EQ(recent.paths, List{"/a.vlm"});
    EXPECT_TRUE(shell->messages.empty());
}

TEST(RecentProjects, APathThatIsNoUtf8StaysOutOfTheFileOnly) {
    List list{"/ok.vlm"};
    // 0xe9 opens a three-byte sequence in UTF-8, but a dot follows, so the path is invalid. It
    // stays in the list in memory and is left out when the text is made.
    add_recent_project(list, "/caf\xe9.vlm");
    EXPECT_EQ(list.front(), "/caf\xe9.vlm");
    EXPECT_EQ(parse_recent_projects(recent_projects_text(list)), List{"/ok.vlm"});
}

}  // namespace
}  // namespace velmora
