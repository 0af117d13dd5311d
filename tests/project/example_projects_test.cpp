/*
 * Checks how a tree of example documents becomes a numbered list. The listing tests build a tree
 * in a temporary directory, list it and compare what comes back: number and order come from the
 * directory name, the rest of the label from a document's metadata, and scale and vendor from the
 * file name. A listing is remembered per directory for the run, so files have to be written before
 * the first listing unless that memory is what the test checks.
 */
#include "project/example_projects.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/temp_dir.hpp"
#include "platform/data_directories.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The name goes in as it is, so it must not hold quotes or backslashes.
std::string named(const std::string& name) { return R"({"metadata": {"name": ")" + name + R"("}})"; }

std::vector<std::string> labels(const std::vector<ExampleProject>& examples) {
    std::vector<std::string> out;
    for (const auto& e : examples) out.push_back(e.label);
    return out;
}

TEST(ExampleProjects, ListsNumberedDirectoriesInOrderOfTheirNumber) {
    fixtures::TempDir root;
    const auto put = [&](const std::string& dir, const std::string& file, const std::string& text) {
        fixtures::write_text_file(root / dir / file, text);
    };
    // Order is by number and not by text, so 10 comes after 4, and 04 counts as 4. Five entries
    // are listed; the others lack a usable number, a document or a name, or are not directories.
    // 4294967296 is one more than 32 bits can hold.
    put("10-a", "HO-x.vlm", named("Ten"));
    put("2-b", "HO-x.vlm", named("Two"));
    put("x-a", "HO-x.vlm", named("Not numbered"));
    put("3", "HO-x.vlm", named("Three"));
    put("+4-plus", "HO-x.vlm", named("Four"));
    put("04-again", "HO-x.vlm", named("Four again"));
    put("4294967296-over", "HO-x.vlm", named("Too large"));
    put("+-sign", "HO-x.vlm", named("Sign alone"));
    put("-1", "HO-x.vlm", named("No number"));
    put("5-empty", "notes.txt", "not a document");
    put("6-nameless", "HO-x.vlm", R"({"metadata": {"name": 6}})");
    put("7-broken", "HO-x.vlm", "{");
    fixtures::write_text_file(root / "8-file.vlm", named("A file, not a directory"));

    const auto examples = list_example_projects(root.path());
    const auto got = labels(examples);
    ASSERT_EQ(got.size(), 5u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0], "2. Two");
    EXPECT_EQ(got[1], "3. Three");
    // Equal numbers keep the listing's order, which the system chooses.
    EXPECT_TRUE((got[2] == "4. Four" && got[3] == "4. Four again") || (got[2] == "4. Four again" && got[3] == "4. Four"));
    EXPECT_EQ(got[4], "10. Ten");
    // An id is the directory and the file name without its extension. The file name splits at its
    // first dash, here into scale HO and vendor x.
    EXPECT_EQ(examples[0].files, (std::vector<ExampleFile>{{"2-b/HO-x", "HO", "x", root / "2-b" / "HO-x.vlm"}}));
}

TEST(ExampleProjects, OrdersTheVersionsByScaleThenMake) {
    fixtures::TempDir root;
    const auto dir = root / "1-versions";
    // Four names are skipped: HO.vlm has no dash, .vlm has nothing before the extension, and
    // HO-x.VLM and HO-x.vlm.bak do not end in .vlm. A-.vlm stays, with an empty vendor. HO, N and
    // Z come first, in that order, before A and TT.
    for (const char* file : {"Z-rokuhan.vlm", "TT-tillig.vlm", "N-maerklin-c.vlm", "HO-roco.vlm", "HO-fleischmann.vlm",
                             "N-maerklin.vlm", "HO-peco-code-100.vlm", "HO.vlm", "HO-x.VLM", ".vlm", "HO-x.vlm.bak",
                             "A-.vlm"}) {
        fixtures::write_text_file(dir / file, "{}");
    }
    fixtures::write_text_file(dir / "HO-maerklin.vlm", named("Versions"));
    const auto examples = list_example_projects(root.path());
    ASSERT_EQ(examples.size(), 1u);
    EXPECT_EQ(examples[0].label, "1. Versions");
    std::vector<std::string> shown;
    for (const auto& f : examples[0].files) shown.push_back(f.scale + " " + f.vendor);
    EXPECT_EQ(shown, (std::vector<std::string>{"HO Fleischmann", "HO Märklin", "HO Peco Code 100", "HO roco", "N Märklin",
                                               "N Märklin C Track", "Z Rokuhan", "A ", "TT tillig"}));
}

// A document without a usable name passes the search on to the next one, whether the name is
// missing or the metadata has the wrong type.
TEST(ExampleProjects, TakesTheNameFromTheFirstDocumentThatHasOne) {
    fixtures::TempDir root;
    fixtures::write_text_file(root / "1-a" / "HO-x.vlm", R"({"metadata": {}})");
    fixtures::write_text_file(root / "1-a" / "N-x.vlm", R"({"metadata": "Not an object"})");
    fixtures::write_text_file(root / "1-a" / "Z-x.vlm", named("From Z"));
    EXPECT_EQ(labels(list_example_projects(root.path())), (std::vector<std::string>{"1. From Z"}));
}

TEST(ExampleProjects, ADirectoryIsListedOncePerRun) {
    fixtures::TempDir root;
    const auto dir = root / "examples";
    // Even an empty listing is remembered, so the file written next stays unseen.
    EXPECT_TRUE(list_example_projects(dir).empty());
    fixtures::write_text_file(dir / "1-a" / "HO-x.vlm", named("Late"));
    EXPECT_TRUE(list_example_projects_at(dir).empty());

    fixtures::write_text_file(root / "other" / "1-a" / "HO-x.vlm", named("Kept"));
    const auto first = list_example_projects(root / "other");
    fs::remove_all(root / "other");
    EXPECT_EQ(list_example_projects(root / "other"), first);
}

TEST(ExampleProjects, FindsAFileById) {
    fixtures::TempDir root;
    fixtures::write_text_file(root / "1-a" / "HO-x.vlm", named("A"));
    fixtures::write_text_file(root / "1-a" / "N-y.vlm", "{}");
    const auto examples = list_example_projects(root.path());
    const ExampleFile* file = find_example_file(examples, "1-a/N-y");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path, root / "1-a" / "N-y.vlm");
    EXPECT_EQ(find_example_file(examples, "1-a/N-z"), nullptr);
    EXPECT_EQ(find_example_file(examples, "1-a/N-y.vlm"), nullptr);
}

TEST(ExampleProjects, TheDirectoryFollowsTheLanguage) {
    auto [shell, app] = fake::make_recording_app();
    app.state().manage(std::make_shared<AppDirectories>(AppDirectories{"/data", "/res"}));
    EXPECT_EQ(example_projects_dir(app, true), fs::path("/res/example-projects/fr"));
    EXPECT_EQ(example_projects_dir(app, false), fs::path("/res/example-projects/en"));

    auto [shell2, without] = fake::make_recording_app();
    without.state().manage(std::make_shared<AppDirectories>(AppDirectories{"/data", std::nullopt}));
    EXPECT_EQ(example_projects_dir(without, false), std::nullopt);
}

TEST(ExampleProjects, NumbersAndMakes) {
    // The digits have to run to a dash or the end, after at most one plus, and fit in 32 bits:
    // 4294967295 passes, while 4294967296 and 1a-x do not.
    EXPECT_EQ(example_number("03-x"), 3u);
    EXPECT_EQ(example_number("+7"), 7u);
    EXPECT_EQ(example_number("4294967295-max"), 4294967295u);
    for (const char* bad : {"", "-", "+", "++1", "4294967296", "1a-x", " 1", "x-1"}) EXPECT_EQ(example_number(bad), std::nullopt) << bad;
    EXPECT_EQ(example_vendor_name("peco-code-55"), "Peco Code 55");
    EXPECT_EQ(example_vendor_name("roco"), "roco");
    EXPECT_EQ(example_vendor_name(""), "");
}

}  // namespace
}  // namespace velmora
