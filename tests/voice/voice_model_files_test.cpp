/*
 * Checks how the voice model's files are installed, found and reported, using tiny archives and
 * empty files in place of weights. The installer is called directly for its name checks, failures
 * and log lines, then through the lookup, which unpacks a waiting archive before it falls back to
 * other directories. The status check only asks whether something is there, and must answer while
 * a generation holds the model. Results are compared as message keys, system error texts and log
 * entries, whose order counts.
 */
#include "voice/voice_model_files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "base/logger.hpp"
#include "fixtures/log_mark.hpp"
#include "fixtures/voice_fixtures.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;
using test::zip_bytes;

// Sees only the log entries of the Voice source made after its construction, so each one is
// created just before the call it watches.
struct LogMark : fixtures::SourceLogMark {
    LogMark() : SourceLogMark("Voice") {}
};

const std::string model_entry = "qwen2.5-0.5b-q4/model.safetensors";

// The smallest archive that installs: the directory entry itself, then the three files under it.
// The contents are never parsed in these tests.
std::string model_archive() {
    return zip_bytes({{"qwen2.5-0.5b-q4/", ""}, {model_entry, "weights"}, {"qwen2.5-0.5b-q4/config.json", "{}"},
                      {"qwen2.5-0.5b-q4/tokenizer.json", "{}"}});
}

// The located directory as text: the path, "none", or "error: " and the failure.
std::string located(const VoiceDirectories& dirs) {
    // Three outcomes are folded into one text: a failure, a success without a model, and a path.
    const auto r = locate_voice_model(dirs);
    if (!r) return "error: " + r.error();
    return *r ? (*r)->string() : "none";
}

class VoiceFilesTest : public ::testing::Test {
protected:
    // The three places lie apart under one temporary directory and none exists at first, so a test
    // creates just the sources it needs.
    VoiceDirectories directories() const {
        return {tmp.path() / "data", tmp.path() / "resources", tmp.path() / "dev" / "voice-command" / "qwen2.5-0.5b-q4"};
    }
    fs::path voice_dir() const { return tmp.path() / "data" / "voice-command"; }
    fs::path installed() const { return voice_dir() / "qwen2.5-0.5b-q4"; }
    fs::path pending() const { return voice_dir() / "voice-command-2.0.1.zip"; }

    TempDir tmp;
};

// The name is judged before the disk is looked at, and the error tells which check refused. Prefix
// and extension are both case-sensitive.
TEST_F(VoiceFilesTest, ArchiveNameMustBeAVoiceCommandZip) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"voice-command.zip", true},          {"voice-command-2.0.1.zip", true}, {"voice-command-anything.zip", true},
        {"Voice-command-2.0.1.zip", false},   {"voice-command-2.0.1.ZIP", false}, {"model.zip", false},
        {"voice-command", false},             {"voicecommand.zip", false},
    };
    for (const auto& c : cases) {
        // None of them exists: an accepted name fails on the missing file instead.
        const auto r = install_voice_archive(tmp / c.name, tmp / "target");
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.accepted ? "voice.error.archive_not_found" : "voice.error.wrong_archive") << c.name;
    }
    // A path that ends in a slash has an empty file name, which fails the name check.
    EXPECT_EQ(install_voice_archive(fs::path("/tmp/"), tmp / "target").error(), "voice.error.wrong_archive");
    fs::create_directories(tmp / "voice-command-x.zip");
    // The name is accepted and the entry exists, but a directory is not an archive file.
    EXPECT_EQ(install_voice_archive(tmp / "voice-command-x.zip", tmp / "target").error(), "voice.error.archive_not_found");
}

TEST_F(VoiceFilesTest, ValidArchiveIsUnpackedAndDeleted) {
    const fs::path archive = tmp / "downloads" / "voice-command-2.0.1.zip";
    write_file(archive, model_archive());
    const LogMark mark;
    const auto installed_now = install_voice_model(archive.string(), directories());
    ASSERT_TRUE(installed_now) << installed_now.error();
    EXPECT_TRUE(fs::is_regular_file(installed() / "model.safetensors"));
    EXPECT_TRUE(fs::is_regular_file(installed() / "tokenizer.json"));
    // The archive is deleted only after the extraction, as the order of the log lines below shows.
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(mark.entries(), (std::vector<std::string>{"Info log.voice.archive_found path=" + archive.string(),
                                                        "Info log.voice.extraction_success",
                                                        "Info log.voice.remove_zip_success"}));
}

// A failed install must leave the archive where it was. An archive without the model is refused
// with no extraction error in the log, whereas one that cannot be unpacked logs its failure. The
// log line wraps the message key in $t(...), and the returned error is the bare key.
TEST_F(VoiceFilesTest, ArchivesThatDoNotInstallAModelFailAndStay) {
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
        std::vector<std::string> log;
    } cases[] = {
        {"no model inside", zip_bytes({{"other/model.safetensors", "x"}}), "voice.error.wrong_archive",
         {"Info log.voice.archive_found"}},
        {"not a zip", "PK\x03\x04 this is not an archive", "voice.error.unzip_failed",
         {"Info log.voice.archive_found", "Error log.voice.extraction_failed error=$t(voice.error.unzip_failed)"}},
    };
    for (const auto& c : cases) {
        const fs::path archive = tmp / "voice-command-2.0.1.zip";
        write_file(archive, c.bytes);
        const LogMark mark;
        const auto r = install_voice_archive(archive, tmp / "target");
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
        EXPECT_TRUE(fs::exists(archive)) << c.what;
        auto entries = mark.entries();
        // The temporary path changes with each run, so the first line is cut before it.
        if (!entries.empty()) entries[0] = entries[0].substr(0, entries[0].find(" path="));
        EXPECT_EQ(entries, c.log) << c.what;
    }
}

TEST_F(VoiceFilesTest, UnzipThatCannotStartOrATargetThatCannotBeMadeFailWithTheSystemsText) {
    const fs::path archive = tmp / "voice-command.zip";
    write_file(archive, model_archive());
    const LogMark mark;
    // The last argument names the program to run, so a name that does not exist makes the start
    // itself fail. The archive must survive this, because the second half of the test installs it
    // again.
    const auto not_started = install_voice_archive(archive, tmp / "target", "velmora-no-such-unzip");
    EXPECT_EQ(not_started.error(), "No such file or directory (os error 2)");
    ASSERT_EQ(mark.entries().size(), 2u);
    EXPECT_EQ(mark.entries()[1], "Error log.voice.extraction_failed error=No such file or directory (os error 2)");

    // Tests run as root, so a regular file stands in the way rather than a permission.
    write_file(tmp / "blocker", "");
    const LogMark quiet;
    // A directory cannot be created beneath a regular file. The target is made before the archive
    // is announced, so this failure leaves no log line at all.
    EXPECT_EQ(install_voice_archive(archive, tmp / "blocker" / "target").error(), "Not a directory (os error 20)");
    EXPECT_TRUE(quiet.entries().empty());
}

// Sources are added from the weakest to the strongest, and each new one must win over those
// already there: development, then resources, then the archive in the data directory.
TEST_F(VoiceFilesTest, LocateInstallsThePendingArchiveAndFallsBackInOrder) {
    const auto dirs = directories();
    EXPECT_EQ(located(dirs), "none");

    write_file(dirs.development_model / "model.safetensors", "");
    EXPECT_EQ(located(dirs), dirs.development_model.string());
    write_file(*dirs.resource_model() / "model.safetensors", "");
    EXPECT_EQ(located(dirs), dirs.resource_model()->string());

    write_file(pending(), model_archive());
    const LogMark mark;
    EXPECT_EQ(located(dirs), installed().string());
    EXPECT_FALSE(fs::exists(pending()));
    EXPECT_EQ(mark.entries().size(), 3u);
    // Installed now: found without unpacking again.
    const LogMark again;
    EXPECT_EQ(located(dirs), installed().string());
    EXPECT_TRUE(again.entries().empty());
}

TEST_F(VoiceFilesTest, LocateFailsWithTheInstallersText) {
    const auto dirs = directories();
    // A usable resource model is present, yet the broken archive is reported as an error instead
    // of being passed over.
    write_file(*dirs.resource_model() / "model.safetensors", "");
    write_file(pending(), "not a zip");
    EXPECT_EQ(located(dirs), "error: voice.error.unzip_failed");
}

TEST_F(VoiceFilesTest, StatusIsTrueWhereverAModelOrAnArchiveWaits) {
    const auto dirs = directories();
    VoiceState state;
    EXPECT_FALSE(check_voice_model_status(state, dirs));
    const struct {
        const char* what;
        fs::path file;
    } sources[] = {
        {"pending archive", pending()},
        {"installed", installed() / "model.safetensors"},
        {"resource", *dirs.resource_model() / "model.safetensors"},
        {"development", dirs.development_model / "model.safetensors"},
    };
    // Each source is tried alone and removed again, so the false answer in between shows that no
    // earlier one still counts. The files are empty: presence is enough, even for an archive that
    // could not be unpacked.
    for (const auto& s : sources) {
        write_file(s.file, "");
        EXPECT_TRUE(check_voice_model_status(state, dirs)) << s.what;
        fs::remove(s.file);
        EXPECT_FALSE(check_voice_model_status(state, dirs)) << s.what;
    }
    // Any kind of entry counts, a directory too.
    fs::create_directories(installed() / "model.safetensors");
    EXPECT_TRUE(check_voice_model_status(state, dirs));
}

TEST_F(VoiceFilesTest, StatusNeverWaitsForAGenerationHoldingTheModel) {
    VoiceState state;
    std::unique_lock generation(state.model_mutex);
    // The launch policy forces a second thread. A deferred task would never become ready, and
    // locking the mutex from this thread would prove nothing.
    auto status = std::async(std::launch::async, [&] { return check_voice_model_status(state, directories()); });
    // The result is kept rather than asserted here. Leaving the test now would destroy the future
    // first, and its destructor waits for a check that could still be blocked on the lock.
    const bool answered = status.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    generation.unlock();  // lets a blocked check finish, so that a failure does not hang
    ASSERT_TRUE(answered);
    // No model file exists in these directories, so the true answer comes from the held lock: a
    // model in use counts as available.
    EXPECT_TRUE(status.get());
}

TEST(VoiceDirectories, DevelopmentDirectoryFollowsTheWorkingDirectory) {
    // The working directory belongs to the whole process. It is put back before the checks and
    // before the temporary directory goes away, so later tests do not start from a removed one.
    const fs::path saved = fs::current_path();
    TempDir tmp;
    fs::create_directories(tmp / "src");
    fs::current_path(tmp / "src");
    const fs::path inside = voice_model_dev_dir();
    fs::current_path(tmp.path());
    const fs::path above = voice_model_dev_dir();
    fs::current_path(saved);
    EXPECT_EQ(inside, tmp.path() / "src" / "voice-command" / "qwen2.5-0.5b-q4");
    EXPECT_EQ(above, tmp.path() / "src" / "voice-command" / "qwen2.5-0.5b-q4");
}

}  // namespace
}  // namespace velmora
