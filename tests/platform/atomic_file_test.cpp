/*
 * Checks on a real file system that write_file_atomically either puts the whole new content in
 * place or returns an error text and leaves the old target as it was. Tests work in a temporary
 * directory of their own and often list it afterwards, so a stray temporary fails them as surely
 * as wrong content. Further tests cover which stale temporaries a save may delete, symbolic links
 * and permission bits.
 */
#include "platform/atomic_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixtures/file_size_limit.hpp"
#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator gives entries in no set order, while the tests compare whole
// lists. Names starting with a dot are included, which is what brings temporaries to light.
std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t permission_bits(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type and keeps set-user-ID, set-group-ID and sticky besides the nine
    // permission bits, so mode 0100644 of a regular file gives 0644.
    return info.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporary) {
    fixtures::TempDir temp;
    const auto target = temp / "list.json";
    fixtures::write_text_file(target, "old content that is longer");
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(fixtures::read_text_file(target), "new");
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"list.json"});
}

TEST(AtomicFile, AFailedMoveLeavesTheTargetAndNoTemporary) {
    fixtures::TempDir temp;
    // A non-empty directory cannot be replaced by a file.
    const auto target = temp / "target";
    fixtures::write_text_file(target / "inside", "x");
    const auto written = write_file_atomically(target, "new");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("(os error"), std::string::npos) << written.error();
    EXPECT_NE(written.error().find(target.string() + ":"), std::string::npos) << written.error();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"target"});
}

TEST(AtomicFile, AFailedWriteNamesTheTargetAndLeavesItAndNoTemporary) {
    fixtures::TempDir temp;
    const auto target = temp / "layout.vlm";
    fixtures::write_text_file(target, "old");
    // Created only after the old file is on disk. The new text has 29 bytes against a limit of 4,
    // so here the write itself fails, not the move as in the test above.
    fixtures::FileSizeLimit limit(4);
    const auto written = write_file_atomically(target, "content longer than the limit");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().rfind("cannot write " + target.string() + ": File too large", 0), 0u) << written.error();
    EXPECT_EQ(fixtures::read_text_file(target), "old");
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"layout.vlm"});
}

TEST(AtomicFile, AMissingDirectoryIsAnError) {
    fixtures::TempDir temp;
    const auto written = write_file_atomically(temp / "missing" / "file", "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("No such file or directory (os error 2)"), std::string::npos) << written.error();
}

TEST(AtomicFile, APathWithANulIsRefusedAndNothingIsWritten) {
    fixtures::TempDir temp;
    // The NUL goes in through a one-character std::string, since a C string literal would end
    // there. A system call given this path would see just "cut", so the empty directory also shows
    // that no file of that shortened name was made.
    const fs::path target = (temp / "cut").string() + std::string(1, '\0') + "rest.vlm";
    const auto written = write_file_atomically(target, "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "file name contained an unexpected NUL byte");
    EXPECT_TRUE(names_in(temp.path()).empty());
}

TEST(AtomicFile, TheUsersOwnTmpFilesAreLeftAloneBySavesThatWorkAndThatFail) {
    fixtures::TempDir temp;
    const auto target = temp / "layout.vlm";
    fixtures::write_text_file(temp / "layout.vlm.tmp", "the user's own notes");
    // Both names are what a plain scheme of target name plus ".tmp" would pick, one as a file and
    // one as a directory. The first would be overwritten by the save that works, the second would
    // be in the way of the one that fails.
    fs::create_directory(temp / "target.tmp");
    ASSERT_TRUE(write_file_atomically(target, "saved"));
    fixtures::write_text_file(temp / "target" / "inside", "x");
    ASSERT_FALSE(write_file_atomically(temp / "target", "refused"));
    EXPECT_EQ(fixtures::read_text_file(target), "saved");
    EXPECT_EQ(fixtures::read_text_file(temp / "layout.vlm.tmp"), "the user's own notes");
    EXPECT_TRUE(fs::is_directory(temp / "target.tmp"));
    EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"layout.vlm", "layout.vlm.tmp", "target", "target.tmp"}));
}

// A leftover is a file beside the target, named as a dot, the target's name, a dot, six letters or
// digits and ".tmp". The kept names each break a part of that: five or seven characters, a dash,
// no leading dot, a tail after ".tmp", another file's name, a suffix in capitals.
TEST(AtomicFile, ASaveRemovesTheLeftoversOfKilledSavesOfItsFileAndNothingElse) {
    fixtures::TempDir temp;
    const auto target = temp / "layout.vlm";
    const std::vector<std::string> leftovers{".layout.vlm.a1B2c3.tmp", ".layout.vlm.ZZZZZZ.tmp"};
    // Named nearly as a temporary, or a temporary of another file: kept.
    const std::vector<std::string> kept{
        ".layout.vlm.a1B2c.tmp",   ".layout.vlm.a1B2c34.tmp", ".layout.vlm.a1-2c3.tmp", "layout.vlm.a1B2c3.tmp",
        ".layout.vlm.a1B2c3.tmp~", ".other.vlm.a1B2c3.tmp",   ".layout.vl.a1B2c3.tmp",  ".layout.vlm.a1B2c3.TMP",
    };
    for (const auto& name : leftovers) fixtures::write_text_file(temp / name, "half a project");
    for (const auto& name : kept) fixtures::write_text_file(temp / name, "someone else's");
    // This name fits the pattern, dir000 being six letters and digits, and stays because it is a
    // directory.
    fs::create_directory(temp / ".layout.vlm.dir000.tmp");
    fs::create_directory(temp / "sub");
    fixtures::write_text_file(temp / "sub" / ".layout.vlm.a1B2c3.tmp", "beside another file of the same name");

    ASSERT_TRUE(write_file_atomically(target, "saved"));
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".layout.vlm.dir000.tmp", "layout.vlm", "sub"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(temp.path()), expected);
    EXPECT_TRUE(fs::exists(temp / "sub" / ".layout.vlm.a1B2c3.tmp"));
}

TEST(AtomicFile, TheLeftoversOfALongNameAreFoundUnderItsShortenedName) {
    fixtures::TempDir temp;
    const std::string name(255, 'n');
    // The additions take 12 bytes: two dots, six characters and ".tmp". Cutting the name to 243
    // bytes gives 1 + 243 + 7 + 4 = 255, the usual limit for one file name. Writing and cleaning
    // up must shorten alike, or such leftovers would not be found.
    const std::string leftover = "." + std::string(255 - 12, 'n') + ".q9W8e7.tmp";
    fixtures::write_text_file(temp / leftover, "half");
    remove_leftover_temporaries(temp / name);
    EXPECT_TRUE(names_in(temp.path()).empty());
}

TEST(AtomicFile, ALongFileNameStillGetsATemporary) {
    fixtures::TempDir temp;
    const auto target = temp / std::string(255, 'n');
    ASSERT_TRUE(write_file_atomically(target, "x")) << "a name of the longest length";
    EXPECT_EQ(fixtures::read_text_file(target), "x");
    EXPECT_EQ(names_in(temp.path()).size(), 1u);
}

TEST(AtomicFile, WritesThroughSymbolicLinksToTheirFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link name in "links/", what it points to
        std::string file;                                        // the file that gets the content
    };
    const std::vector<Case> cases = {
        {"an absolute link", {{"a.vlm", "@/real/a.vlm"}}, "real/a.vlm"},
        {"a relative link", {{"a.vlm", "../real/a.vlm"}}, "real/a.vlm"},
        {"a chain of links", {{"a.vlm", "b.vlm"}, {"b.vlm", "../real/a.vlm"}}, "real/a.vlm"},
        {"a dangling link", {{"a.vlm", "../real/new.vlm"}}, "real/new.vlm"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir temp;
        fs::create_directories(temp / "links");
        fixtures::write_text_file(temp / "real" / "a.vlm", "old");
        for (const auto& [name, to] : c.links) {
            // A leading "@" stands for the temporary directory, known only at run time. substr(2)
            // drops "@/" whole, because joining a path that still began with "/" would discard the
            // directory in front of it.
            const std::string resolved = to.starts_with("@") ? (temp.path() / to.substr(2)).string() : to;
            fs::create_symlink(resolved, temp / "links" / name);
        }
        ASSERT_TRUE(write_file_atomically(temp / "links" / "a.vlm", "new")) << c.what;
        EXPECT_TRUE(fs::is_symlink(temp / "links" / "a.vlm")) << c.what;
        EXPECT_EQ(fixtures::read_text_file(temp / c.file), "new") << c.what;
        EXPECT_EQ(names_in(temp / "links").size(), c.links.size()) << c.what << ": no temporary beside the link";
    }
}

TEST(AtomicFile, ALoopOfLinksIsAnError) {
    fixtures::TempDir temp;
    fs::create_symlink("b", temp / "a");
    fs::create_symlink("a", temp / "b");
    const auto written = write_file_atomically(temp / "a", "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("Too many levels of symbolic links"), std::string::npos) << written.error();
    EXPECT_TRUE(fs::is_symlink(temp / "a"));
}

TEST(AtomicFile, KeepsTheReplacedFilesPermissionsAndGivesANewOneTheUsualOnes) {
    fixtures::TempDir temp;
    const auto kept = temp / "private.vlm";
    fixtures::write_text_file(kept, "old");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(write_file_atomically(kept, "new"));
    EXPECT_EQ(permission_bits(kept), 0600u);

    // The umask is process-wide and set here to a known value, so the expected mode is 0666
    // without 022, which is 0644, whatever the environment uses.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(write_file_atomically(temp / "fresh.vlm", "new"));
    ::umask(mask);
    EXPECT_EQ(permission_bits(temp / "fresh.vlm"), 0644u);
}

}  // namespace
}  // namespace velmora
