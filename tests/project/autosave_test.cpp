/*
 * Exercises the autosave store against real directories: cycles that write a current copy with its
 * side file, the turn of that pair into the previous one at the next start, and the recovery
 * record read back from it. The state from open_autosave carries the directory, the ownership and
 * the hash of the last copy, so an outcome depends on the calls made before on the same state. The
 * clock is passed in, which fixes savedAt and also gives a hook into the middle of a cycle. The
 * last test forks a writer and kills it during a write.
 */
#include "project/autosave.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/logger.hpp"
#include "fixtures/project_fixtures.hpp"
#include "fixtures/temp_dir.hpp"
#include "project/loading.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using fixtures::read_text_file;
using fixtures::write_text_file;

// Milliseconds since the Unix epoch; the trailing 123 would be lost if savedAt were cut to
// seconds.
constexpr std::uint64_t fixed_now = 1'700'000'000'123;
const WallClockMs fixed_clock = [] { return fixed_now; };

// Callers compare this with a count taken beforehand, since the history may already hold warnings
// from earlier cycles.
std::size_t autosave_warnings() {
    std::size_t count = 0;
    for (const auto& entry : log_history_snapshot()) {
        if (entry.key == "log.project.autosave_failed") ++count;
    }
    return count;
}

class Autosave : public ::testing::Test {
protected:
    // Declared first, so the directory exists before state opens it and outlives state.
    fixtures::TempDir data;
    AutosaveHandle state = open_autosave(data.path());
    ProjectHandle shared = make_shared_project(fixtures::make_minimal_project());

    fs::path file(const char* name) const { return data / "autosave" / name; }
    void change(std::string name) {
        std::lock_guard lock(shared->mutex);
        shared->project.metadata.name = std::move(name);
        shared->project.dirty = true;
    }
    AutosaveOutcome cycle() { return autosave_cycle(*state, *shared, fixed_clock); }
    std::string pretty_text() {
        std::string text;
        EXPECT_TRUE(shared->project.write_pretty_json(text));
        return text;
    }
};

TEST_F(Autosave, CopiesOnlyADirtyProjectAndOnlyWhenItChanged) {
    EXPECT_EQ(cycle(), AutosaveOutcome::Clean);
    EXPECT_EQ(cycle(), AutosaveOutcome::Clean);
    EXPECT_FALSE(fs::exists(file("current.vlm")));
    EXPECT_FALSE(fs::exists(file("current.json")));

    change("Layout");
    EXPECT_EQ(cycle(), AutosaveOutcome::Written);
    EXPECT_EQ(read_text_file(file("current.vlm")), pretty_text());
    // path is null because the project has no file yet, and savedAt is the fixed clock's value.
    EXPECT_EQ(read_text_file(file("current.json")), "{\n  \"path\": null,\n  \"name\": \"Layout\",\n  \"savedAt\": 1700000000123\n}");

    // The same text again: nothing is written, whatever the clock says.
    fs::remove(file("current.vlm"));
    // The copy was just deleted, so Unchanged comes from what the state remembers and not from a
    // look at the disk.
    EXPECT_EQ(cycle(), AutosaveOutcome::Unchanged);
    EXPECT_FALSE(fs::exists(file("current.vlm")));

    // A new path with the same text is a new copy.
    shared->project.file_path = "/layouts/a.vlm";
    EXPECT_EQ(cycle(), AutosaveOutcome::Written);
    EXPECT_EQ(parse_recovery_info(read_text_file(file("current.json"))),
              (RecoveryInfo{"/layouts/a.vlm", "Layout", fixed_now}));
}

TEST_F(Autosave, AClearDeletesTheCopyAndTheNextDirtyCycleWritesItAgain) {
    change("Layout");
    ASSERT_EQ(cycle(), AutosaveOutcome::Written);
    clear_current_autosave(*state);
    EXPECT_FALSE(fs::exists(file("current.vlm")));
    EXPECT_FALSE(fs::exists(file("current.json")));
    // The project has not changed since the first cycle; if the clear did not also forget the last
    // copy, this would be Unchanged.
    EXPECT_EQ(cycle(), AutosaveOutcome::Written);
    EXPECT_TRUE(fs::exists(file("current.vlm")));
    EXPECT_FALSE(fs::exists(file("current.vlm.tmp")));
    // Clearing when there is nothing to clear is quiet.
    clear_current_autosave(*state);
    clear_current_autosave(*state);
}

TEST_F(Autosave, RecordsTheNewProjectsNameAsEmpty) {
    struct Case {
        std::string name;
        std::string recorded;
    };
    // Only the exact default name counts as no name: "New Project" is recorded as "", while "new
    // project" stays as it is.
    for (const auto& c : std::vector<Case>{{"New Project", ""}, {"", ""}, {"new project", "new project"}}) {
        change(c.name);
        ASSERT_EQ(cycle(), AutosaveOutcome::Written) << c.name;
        EXPECT_EQ(parse_recovery_info(read_text_file(file("current.json"))), (RecoveryInfo{std::nullopt, c.recorded, fixed_now}));
        clear_current_autosave(*state);
    }
}

TEST_F(Autosave, AFailedWriteLogsOneWarningAndIsRetried) {
    // The autosave directory cannot be made: a regular file stands where it belongs.
    fixtures::TempDir other;
    write_text_file(other / "data", "not a directory");
    auto blocked = open_autosave(other / "data");
    change("Layout");

    const std::size_t before = autosave_warnings();
    EXPECT_EQ(autosave_cycle(*blocked, *shared, fixed_clock), AutosaveOutcome::Failed);
    EXPECT_EQ(autosave_warnings(), before + 1);
    const auto history = log_history_snapshot();
    const LogEntry& entry = history.back();
    EXPECT_EQ(entry.severity, Severity::Warning);
    EXPECT_EQ(entry.source, "Project");
    EXPECT_FALSE(entry.message.has_value());
    ASSERT_EQ(entry.params.count("error"), 1u);
    EXPECT_NE(entry.params.at("error").find("autosave"), std::string::npos) << entry.params.at("error");
    // No hash is kept after a failure; otherwise the next cycle would take the same text for
    // already saved and return Unchanged.
    EXPECT_FALSE(blocked->last_hash.has_value());

    EXPECT_EQ(autosave_cycle(*blocked, *shared, fixed_clock), AutosaveOutcome::Failed);
    EXPECT_EQ(autosave_warnings(), before + 2);

    // With the obstacle gone, the same state recovers: the cycle makes the directory itself,
    // without a new open_autosave.
    fs::remove(other / "data");
    EXPECT_EQ(autosave_cycle(*blocked, *shared, fixed_clock), AutosaveOutcome::Written);
    EXPECT_TRUE(fs::exists(other / "data" / "autosave" / "current.vlm"));
}

TEST_F(Autosave, ACopyTakenBeforeASaveIsNeverWritten) {
    change("Layout");
    // The clock is read while the copy is taken: a save that completes right after it clears the
    // current copy before the write.
    const WallClockMs save_meanwhile = [this] {
        // The clear runs inside the cycle on the same thread, so the cycle has to notice it before
        // writing and give up the copy it holds.
        clear_current_autosave(*state);
        return fixed_now;
    };
    EXPECT_EQ(autosave_cycle(*state, *shared, save_meanwhile), AutosaveOutcome::Stale);
    EXPECT_FALSE(fs::exists(file("current.vlm")));
    EXPECT_EQ(cycle(), AutosaveOutcome::Written);
}

TEST_F(Autosave, TheLoopWaitsThirtySecondsBeforeEachCycle) {
    struct Stop {};
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::chrono::milliseconds> sleeps;
    // Zero holds the loop in its wait, a positive number lets that many waits end, and a negative
    // one ends the loop. Here it goes from 0 to 1, back to 0 after one wait, then to -1.
    int allowed = 0;
    AutosaveClock clock{[&](std::chrono::milliseconds d) {
                            std::unique_lock lock(m);
                            sleeps.push_back(d);
                            cv.notify_all();
                            cv.wait(lock, [&] { return allowed > 0 || allowed < 0; });
                            if (allowed < 0) throw Stop{};
                            --allowed;
                        },
                        fixed_clock};
    change("Layout");
    std::thread loop([&] {
        // Stop is the way out of the loop; it has to be caught here, because an exception leaving
        // a thread function ends the process.
        try {
            autosave_loop(state, shared, clock);
        } catch (const Stop&) {
        }
    });
    const auto wait_for_sleeps = [&](std::size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return sleeps.size() >= n; });
    };
    ASSERT_TRUE(wait_for_sleeps(1));
    EXPECT_FALSE(fs::exists(file("current.vlm")));  // nothing before the first wait is over
    {
        std::lock_guard lock(m);
        allowed = 1;
    }
    cv.notify_all();
    // The second sleep begins only after the cycle between the two has finished, so the file can
    // be checked without a race.
    ASSERT_TRUE(wait_for_sleeps(2));
    EXPECT_TRUE(fs::exists(file("current.vlm")));
    {
        std::lock_guard lock(m);
        allowed = -1;
        EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(30), std::chrono::seconds(30)}));
    }
    cv.notify_all();
    // The loop thread uses m, cv, sleeps and allowed by reference, so it must end before they go
    // out of scope.
    loop.join();
}

TEST(AutosaveStart, TurnsTheCurrentPairIntoThePreviousOne) {
    struct Case {
        std::string what;
        std::vector<std::string> before;  // files present at start
        std::vector<std::string> after;
        std::string previous_copy;  // expected content of previous.vlm ("" when absent)
    };
    const std::vector<Case> cases = {
        {"a current pair replaces an older previous pair",
         {"current.vlm", "current.json", "previous.vlm", "previous.json"},
         {"previous.json", "previous.vlm"},
         "current.vlm"},
        {"a copy without its side file leaves no stale side file",
         {"current.vlm", "previous.vlm", "previous.json"},
         {"previous.vlm"},
         "current.vlm"},
        {"a side file alone moves nothing",
         {"current.json", "previous.vlm", "previous.json"},
         {"current.json", "previous.json", "previous.vlm"},
         "previous.vlm"},
        {"a clean end leaves the previous pair", {"previous.vlm", "previous.json"}, {"previous.json", "previous.vlm"}, "previous.vlm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir data;
        // Each file holds its own name as content, so the text in previous.vlm tells where it came
        // from: "current.vlm" means it was moved.
        for (const auto& name : c.before) write_text_file(data / "autosave" / name, name);
        auto state = open_autosave(data.path());
        std::vector<std::string> after;
        for (const auto& entry : fs::directory_iterator(data / "autosave")) after.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to match the sorted lists in the
        // cases. The whole listing is compared, so a stray lock or temporary file would fail too.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(read_text_file(data / "autosave" / "previous.vlm"), c.previous_copy);
        // True only for the first case, where both files of a pair move; the second moves a copy
        // alone and the last two move nothing.
        if (c.previous_copy == "current.vlm" && c.after.size() == 2) {
            EXPECT_EQ(read_text_file(data / "autosave" / "previous.json"), "current.json");
        }
    }
}

TEST(AutosaveStart, MakesTheDirectoryWhenItIsMissing) {
    fixtures::TempDir data;
    auto state = open_autosave(data / "deep" / "data");
    EXPECT_TRUE(fs::is_directory(data / "deep" / "data" / "autosave"));
    EXPECT_EQ(state->dir(), data / "deep" / "data" / "autosave");
    EXPECT_TRUE(state->owner());
}

TEST(AutosaveStart, ASecondInstanceLeavesTheFirstOnesCopiesAlone) {
    fixtures::TempDir data;
    auto first = open_autosave(data.path());
    auto shared = make_shared_project(fixtures::make_minimal_project());
    shared->project.dirty = true;
    ASSERT_EQ(autosave_cycle(*first, *shared, fixed_clock), AutosaveOutcome::Written);

    auto second = open_autosave(data.path());
    EXPECT_FALSE(second->owner());
    EXPECT_TRUE(fs::exists(data / "autosave" / "current.vlm"));  // not rotated away
    shared->project.metadata.name = "Other";
    EXPECT_EQ(autosave_cycle(*second, *shared, fixed_clock), AutosaveOutcome::NotOwner);
    clear_current_autosave(*second);
    EXPECT_TRUE(fs::exists(data / "autosave" / "current.vlm"));
    EXPECT_EQ(read_recovery_info(*second), std::nullopt);

    // Once the first one is gone, the directory is free again.
    first.reset();
    second.reset();
    auto third = open_autosave(data.path());
    EXPECT_TRUE(third->owner());
    // Opening as the owner turned the first instance's current copy into the previous one.
    EXPECT_TRUE(fs::exists(data / "autosave" / "previous.vlm"));
}

TEST(RecoveryInfo, ReadsTheSideFileOrFallsBackToTheCopysTime) {
    const std::uint64_t mtime_ms = 1'600'000'000'000;
    const RecoveryInfo fallback{std::nullopt, "", mtime_ms};
    struct Case {
        std::string what;
        std::optional<std::string> side_file;  // none: no previous.json
        RecoveryInfo expected;
    };
    // A record counts whole or not at all: with {"path": 3, "name": "Y", "savedAt": 7} the valid
    // name and time are dropped too. A missing path is allowed and reads as null; name and savedAt
    // are required, and savedAt must be a non-negative integer.
    const std::vector<Case> cases = {
        {"a whole record", R"({"path": "/a/b.vlm", "name": "Yard", "savedAt": 42})", {"/a/b.vlm", "Yard", 42}},
        {"unknown members and a null path", R"({"x": [1, {}], "path": null, "name": "Y", "savedAt": 7})", {std::nullopt, "Y", 7}},
        {"no path", R"({"name": "Y", "savedAt": 7})", {std::nullopt, "Y", 7}},
        {"the array form", R"(["/p.vlm", "Y", 7])", {"/p.vlm", "Y", 7}},
        {"no side file", std::nullopt, fallback},
        {"broken JSON", R"({"name": "Y", )", fallback},
        {"a repeated member", R"({"name": "Y", "name": "Z", "savedAt": 7})", fallback},
        {"text after the value", R"({"name": "Y", "savedAt": 7} x)", fallback},
        {"no name", R"({"savedAt": 7})", fallback},
        {"no savedAt", R"({"name": "Y"})", fallback},
        {"a null name", R"({"name": null, "savedAt": 7})", fallback},
        {"a negative savedAt", R"({"name": "Y", "savedAt": -7})", fallback},
        {"a fractional savedAt", R"({"name": "Y", "savedAt": 7.0})", fallback},
        {"a path of another type", R"({"path": 3, "name": "Y", "savedAt": 7})", fallback},
        {"an array of two", R"(["Y", 7])", fallback},
        {"an array of four", R"([null, "Y", 7, 8])", fallback},
        {"a bare value", R"("Y")", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir data;
        auto state = open_autosave(data.path());
        write_text_file(data / "autosave" / "previous.vlm", "{}");
        // Set after the write, which would itself change the time. from_sys converts because the
        // file clock may count from another epoch than the Unix one.
        fs::last_write_time(data / "autosave" / "previous.vlm",
                            fs::file_time_type::clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                                std::chrono::milliseconds(mtime_ms))));
        if (c.side_file) write_text_file(data / "autosave" / "previous.json", *c.side_file);
        EXPECT_EQ(read_recovery_info(*state), c.expected);
    }
}

TEST(RecoveryInfo, OffersNothingWithoutThePreviousCopy) {
    fixtures::TempDir data;
    auto state = open_autosave(data.path());
    // The record is valid, but there is no previous.vlm to restore, so nothing is offered.
    write_text_file(data / "autosave" / "previous.json", R"({"path": null, "name": "Y", "savedAt": 7})");
    EXPECT_EQ(read_recovery_info(*state), std::nullopt);
}

TEST(RecoveryInfo, DiscardingDeletesThePreviousPairOnly) {
    fixtures::TempDir data;
    auto state = open_autosave(data.path());
    for (const char* name : {"previous.vlm", "previous.json", "current.vlm", "current.json"}) {
        // Written after opening, because opening would turn the current pair into the previous
        // one.
        write_text_file(data / "autosave" / name, "x");
    }
    clear_previous_autosave(*state);
    EXPECT_FALSE(fs::exists(data / "autosave" / "previous.vlm"));
    EXPECT_FALSE(fs::exists(data / "autosave" / "previous.json"));
    EXPECT_TRUE(fs::exists(data / "autosave" / "current.vlm"));
    EXPECT_EQ(read_recovery_info(*state), std::nullopt);
    clear_previous_autosave(*state);  // nothing left: quiet
}

TEST(RecoveryInfo, WritesTheThreeMembersInOrder) {
    EXPECT_EQ(recovery_info_text({"/a \"b\".vlm", "Y", 7}, JsonStyle::Compact), R"({"path":"/a \"b\".vlm","name":"Y","savedAt":7})");
    EXPECT_EQ(recovery_info_text({std::nullopt, "", 0}, JsonStyle::Pretty), "{\n  \"path\": null,\n  \"name\": \"\",\n  \"savedAt\": 0\n}");
    // A path that is no UTF-8 cannot be JSON text: the record keeps its name and time without it.
    EXPECT_EQ(recovery_info_text({"/caf\xe9.vlm", "Y", 7}, JsonStyle::Compact), R"({"path":null,"name":"Y","savedAt":7})");
}

// A writer killed at any moment leaves each file of the pair whole: the old or the new one.
TEST(AutosaveCrash, AKilledWriterNeverLeavesHalfAFile) {
    fixtures::TempDir data;
    Project big = fixtures::make_rich_project();
    big.simulation = true;
    // Thousands of tracks lengthen the write, which gives the kill a wider span to fall into.
    for (int i = 0; i < 4000; ++i) {
        TrackInstance track;
        track.reference = fmt::format("R{}", i);
        track.position = Point{i * 1.5, i * -0.25};
        big.infra.tracks.add(std::move(track));
    }
    // The writer tells when it has taken a copy (the clock is read then) and when it has written
    // it. One cycle is timed; the kill then falls at a different point of the next one each round.
    const std::vector<double> kill_points{0.1, 0.5, 0.8, 0.95};
    // The rounds share data, so each later child starts on the files a killed one left behind.
    for (const double kill_point : kill_points) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Opened in the child, so ownership ends with the killed process and the next round's
            // child can take it.
            auto state = open_autosave(data.path());
            // The fork gave the child its own memory, so this move leaves the parent's big intact
            // for the next round.
            auto shared = make_shared_project(std::move(big));
            const auto tell = [&](char what) {
                // _exit leaves without running the test framework's cleanup in the child; code 4
                // means a failed pipe write, code 3 a cycle that did not write.
                if (::write(ready[1], &what, 1) != 1) ::_exit(4);
            };
            const WallClockMs announcing_clock = [&] {
                tell('T');
                return fixed_now;
            };
            for (int generation = 0;; ++generation) {
                // A new name each time changes the text, so a cycle returns Written and not
                // Unchanged.
                shared->project.metadata.name = "generation " + std::to_string(generation);
                shared->project.dirty = true;
                if (autosave_cycle(*state, *shared, announcing_clock) != AutosaveOutcome::Written) ::_exit(3);
                tell('W');
            }
        }
        ::close(ready[1]);
        const auto expect = [&](char what) {
            char got = 0;
            // The parent has closed its write end, so a child that has died gives a read of 0 here
            // and not an endless wait.
            ASSERT_EQ(::read(ready[0], &got, 1), 1);
            ASSERT_EQ(got, what);
        };
        expect('T');
        const auto taken = std::chrono::steady_clock::now();
        expect('W');
        const auto write_time = std::chrono::steady_clock::now() - taken;
        // The second T means that the first cycle is complete, so a whole pair is on disk when the
        // kill comes.
        expect('T');
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(write_time * kill_point));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The copy must read, parse and carry a generation name; which generation is left open,
        // since the kill may fall before or after the file is replaced.
        const auto copy = read_project_text(data / "autosave" / "current.vlm");
        ASSERT_TRUE(copy.has_value());
        const auto tree = parse_project_text(*copy);
        ASSERT_TRUE(tree.has_value()) << tree.error();
        EXPECT_TRUE((*tree)["metadata"]["name"].get<std::string>().starts_with("generation "));
        // The side file is checked on its own, since the kill can leave the two files from
        // different generations.
        const auto info = parse_recovery_info(read_text_file(data / "autosave" / "current.json"));
        ASSERT_TRUE(info.has_value());
        EXPECT_TRUE(info->name.starts_with("generation "));
    }
}

}  // namespace
}  // namespace velmora
