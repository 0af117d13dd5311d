/*
 * Asks for the bill of materials of a small network and saves list texts to disk through the same
 * command harness. The query must leave the project, its undo steps and the listener untouched.
 * Saving takes a path and the finished contents, refuses a name without a CSV extension before
 * anything is written, and otherwise replaces the file as a whole.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_harness.hpp"
#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

TEST(BillOfMaterialsCommands, TheReplyChangesNothing) {
    NetworkBuilder b;
    b.straight();
    b.straight();
    CommandHarness h(std::move(b.infra));
    const auto answer = h.call("get_bill_of_materials");
    ASSERT_TRUE(answer.ok);
    ASSERT_EQ(answer.value["tracks"].size(), 1u);
    // Two straights of the same definition share one row with a count of 2.
    EXPECT_EQ(answer.value["tracks"][0]["pieces"], 2);
    EXPECT_EQ(answer.value["locomotives"], json::array());
    EXPECT_EQ(answer.value["wagons"], json::array());
    EXPECT_EQ(h.undo_steps(), 0u);
    EXPECT_FALSE(h.project().dirty);
    EXPECT_TRUE(h.listener->values.empty());
}

TEST(BillOfMaterialsCommands, OnlyACsvExtensionIsWritten) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // The last extension decides, in any letter case. A name that is just .csv has no extension,
    // as std::filesystem takes a leading dot for part of the stem.
    const Case cases[] = {
        {"plan.csv", true},      {"PLAN.CSV", true},      {"plan.CsV", true},  {"a.b.csv", true},
        {"plan.csv.txt", false}, {"csv", false},          {".csv", false},     {"plan.csvx", false},
        {"plan.cs", false},      {"plan.", false},        {"plan", false},
    };
    for (const Case& c : cases) {
        fixtures::TempDir dir;
        const std::string path = (dir / c.name).string();
        CommandHarness h;
        const auto answer = h.call("save_bill_of_materials", {{"path", path}, {"contents", "a;b\r\n"}});
        EXPECT_EQ(answer.ok, c.accepted) << c.name;
        EXPECT_EQ(std::filesystem::exists(path), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(answer.value, "Not a CSV file: " + path);
        }
    }
    // The directory's name does not count, only the file's.
    CommandHarness h;
    EXPECT_EQ(h.error("save_bill_of_materials", {{"path", "/tmp/lists.csv/plan"}, {"contents", ""}}),
              "Not a CSV file: /tmp/lists.csv/plan");
}

TEST(BillOfMaterialsCommands, TheFileStartsWithTheByteOrderMarkAndReplacesTheOldOne) {
    fixtures::TempDir dir;
    const auto path = dir / "list.csv";
    fixtures::write_text_file(path, "an older and longer list\r\n");
    CommandHarness h;
    ASSERT_TRUE(h.call("save_bill_of_materials", {{"path", path.string()}, {"contents", "Vendor;Référence\r\n"}}).ok);
    // V is no hex digit, so the last escape ends at BF. Comparing the whole file also shows that
    // no tail of the longer old text remains.
    EXPECT_EQ(fixtures::read_text_file(path), "\xEF\xBB\xBFVendor;Référence\r\n");
    ASSERT_TRUE(h.call("save_bill_of_materials", {{"path", path.string()}, {"contents", ""}}).ok);
    EXPECT_EQ(fixtures::read_text_file(path), "\xEF\xBB\xBF");
    // Written through a temporary that is renamed over the file: nothing else is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(BillOfMaterialsCommands, AFailedWriteIsReported) {
    fixtures::TempDir dir;
    // The parent directory does not exist and is not created by the command, so the write fails
    // with error 2.
    const auto path = dir / "missing" / "list.csv";
    CommandHarness h;
    const auto answer = h.call("save_bill_of_materials", {{"path", path.string()}, {"contents", "x"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "cannot create " + path.string() + ": No such file or directory (os error 2)")
        << "the error names the file the user chose, not a temporary";
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace velmora
