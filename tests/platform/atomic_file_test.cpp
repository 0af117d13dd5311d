#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporary) {
    fixtures::TempDir temp;
    const auto target = temp / "list.json";
    fixtures::write_text_file(target, "old content that is longer");
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(fixtures::read_text_file(target), "new");
    EXPECT_FALSE(fs::exists(temp / "list.json.tmp"));
}

TEST(AtomicFile, AFailedMoveLeavesTheTargetAndTheTemporary) {
    fixtures::TempDir temp;
    // A non-empty directory cannot be replaced by a file.
    const auto target = temp / "target";
    fixtures::write_text_file(target / "inside", "x");
    const auto written = write_file_atomically(target, "new");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("(os error"), std::string::npos) << written.error();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(fixtures::read_text_file(temp / "target.tmp"), "new");
}

TEST(AtomicFile, AMissingDirectoryIsAnError) {
    fixtures::TempDir temp;
    const auto written = write_file_atomically(temp / "missing" / "file", "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("No such file or directory (os error 2)"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace velmora
