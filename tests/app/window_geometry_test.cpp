/*
 * Covers the arithmetic that turns size options and window metrics into a logical size, the thread
 * function that waits and then applies it, the delayed save of window state, and the state file.
 * The recording shell takes the desktop's place: a test sets its metrics or a failure, runs the
 * code and reads back what was recorded. Posted work stays queued until run_posted, so a resize
 * shows up only after that call. Time is passed in as a sleep callback or as time points, except
 * in the timer test, which really waits.
 */
#include "app/window_geometry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "app/window_state.hpp"
#include "fixtures/temp_dir.hpp"
#include "platform/restartable_timer.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;
using namespace std::chrono_literals;

TEST(WindowSize, OptionsPlusThePresentDecorationsInLogicalPixels) {
    struct Case {
        const char* name;
        WindowSizeOptions options;
        WindowMetrics metrics;
        LogicalSize expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An option gives the inner size, and outer minus inner, divided by the first scale factor, is
    // added to it: (2020 - 2000) / 2 = 10, so 1200 becomes 1210. Without an option the present
    // outer size is kept, as with the height of 840. A missing first factor counts as 1 even when
    // the second is 2: 500 + 50 = 550.
    const std::vector<Case> cases = {
        {"width only", {1200.0, std::nullopt}, {1.0, 1.0, PhysicalSize{1000, 800}, PhysicalSize{1010, 840}},
         {1210, 840}},
        {"both, scale 2", {1200.0, 700.0}, {2.0, 2.0, PhysicalSize{2000, 1600}, PhysicalSize{2020, 1680}},
         {1210, 740}},
        {"no scale factor", {std::nullopt, 500.0}, {std::nullopt, 2.0, PhysicalSize{1000, 800}, PhysicalSize{1000, 850}},
         {1000, 550}},
        {"no inner size", {std::nullopt, std::nullopt}, {1.0, 1.0, std::nullopt, PhysicalSize{1610, 1040}},
         {1610, 1040}},
        {"no sizes at all", {std::nullopt, 600.0}, {2.0, 1.0, std::nullopt, std::nullopt}, {800, 600}},
        {"zero and negative pass", {0.0, -5.0}, {1.0, 1.0, PhysicalSize{100, 100}, PhysicalSize{100, 100}}, {0, -5}},
    };
    for (const auto& c : cases) EXPECT_EQ(window_size_to_apply(c.options, c.metrics), c.expected) << c.name;
    // NaN never equals itself, so this case cannot go through the table's EXPECT_EQ and is checked
    // with isnan.
    LogicalSize odd = window_size_to_apply({nan, std::nullopt}, {});
    EXPECT_TRUE(std::isnan(odd.width)) << "no range test";
}

TEST(WindowSize, TheThreadWaitsForTheScaleFactorsToAgreeThenPostsTheResize) {
    struct Case {
        const char* name;
        std::optional<WindowMetrics> metrics;
        int waits;
        LogicalSize applied;
    };
    // Waiting ends when the two factors agree, when the second is absent, or after 50 sleeps of 10
    // ms. In that last case the first factor is still used: 1000 / 1.25 = 800.
    const std::vector<Case> cases = {
        {"agree at once", WindowMetrics{1.0, 1.0, PhysicalSize{1600, 1000}, PhysicalSize{1600, 1000}}, 0, {1200, 1000}},
        {"never agree", WindowMetrics{1.25, 1.0, PhysicalSize{1600, 1000}, PhysicalSize{1600, 1000}}, 50, {1200, 800}},
        {"on no monitor", WindowMetrics{1.0, std::nullopt, PhysicalSize{1600, 1000}, PhysicalSize{1600, 1000}}, 0,
         {1200, 1000}},
    };
    for (const auto& c : cases) {
        auto [shell, app] = fake::make_recording_app();
        shell->metrics = c.metrics;
        int slept = 0;
        EXPECT_EQ(window_size_thread_main({1200.0, std::nullopt}, app, [&](std::chrono::milliseconds d) {
                      EXPECT_EQ(d, 10ms);
                      ++slept;
                  }),
                  c.waits)
            << c.name;
        EXPECT_EQ(slept, c.waits);
        EXPECT_TRUE(shell->sizes.empty()) << "the resize runs on the main thread";
        shell->run_posted();
        EXPECT_EQ(shell->sizes, std::vector<LogicalSize>{c.applied}) << c.name;
    }
}

TEST(WindowSize, TheThreadWaitsForTheWindowToExist) {
    auto [shell, app] = fake::make_recording_app();
    const auto metrics = shell->metrics;
    shell->metrics.reset();
    int slept = 0;
    window_size_thread_main({std::nullopt, 900.0}, app, [&](std::chrono::milliseconds) {
        // The window appears on the 70th sleep, beyond the 50 allowed for disagreeing factors, so
        // sleeps without metrics do not count towards that limit.
        if (++slept == 70) shell->metrics = metrics;
    });
    EXPECT_EQ(slept, 70) << "no limit while there is no window";
    shell->run_posted();
    EXPECT_EQ(shell->sizes, (std::vector<LogicalSize>{{1600, 900}}));
}

TEST(WindowStateSave, OneSaveAfterTheLastOfABurst) {
    using TimePoint = DebounceSchedule::TimePoint;
    const TimePoint t0{};
    DebounceSchedule schedule(window_state_save_delay);
    schedule.restart(t0);                 // a resize
    EXPECT_FALSE(schedule.take_due(t0 + 300ms));
    schedule.restart(t0 + 300ms);         // a move 300 ms later
    EXPECT_FALSE(schedule.take_due(t0 + 500ms)) << "the resize's save is dropped";
    // The delay runs from the last restart, 300 + 500 = 800 ms, and the due time itself counts as
    // due.
    EXPECT_FALSE(schedule.take_due(t0 + 799ms));
    EXPECT_TRUE(schedule.take_due(t0 + 800ms));
    EXPECT_FALSE(schedule.take_due(t0 + 5s)) << "once";
}

TEST(WindowStateSave, TheTimerFiresOnceForRestartsInQuickSuccession) {
    std::mutex mutex;
    std::condition_variable fired_cv;
    int fired = 0;
    {
        RestartableTimer timer(20ms, [&] {
            std::lock_guard lock(mutex);
            ++fired;
            fired_cv.notify_all();
        });
        for (int i = 0; i < 5; ++i) timer.restart();
        // Declared after the timer, so at the end of the scope the mutex is released before the
        // timer is destroyed and a callback waiting for it can finish.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(fired_cv.wait_for(lock, 10s, [&] { return fired >= 1; }));
        lock.unlock();
        timer.restart();
        lock.lock();
        ASSERT_TRUE(fired_cv.wait_for(lock, 10s, [&] { return fired >= 2; }));
    }
    EXPECT_EQ(fired, 2);
}

TEST(WindowStateFile, RoundTripsAndSkipsRecordsThatDoNotRead) {
    fixtures::TempDir dir;
    const auto file = dir / ".window-state.json";
    WindowStates states{{"main", WindowState{1200, 800, -10, 40, 5, 6, true, true, false, false}},
                        {"other", WindowState{}}};
    ASSERT_TRUE(write_window_states(file, states));
    EXPECT_EQ(read_window_states(file), states);
    EXPECT_FALSE(std::filesystem::exists(dir / ".window-state.json.tmp"));

    // Records are dropped one by one: main lacks members and x is not an object, so nothing
    // remains. A top level that is not an object, or a missing file, also reads as empty rather
    // than as an error.
    EXPECT_EQ(parse_window_states(R"({"main": {"width": 1}, "x": 3})"), WindowStates{});
    EXPECT_EQ(parse_window_states("[1]"), WindowStates{});
    EXPECT_EQ(read_window_states(dir / "missing.json"), WindowStates{});
}

TEST(WindowStateFile, AFailedSaveIsReportedOnStandardError) {
    auto [shell, app] = fake::make_recording_app();
    shell->window_state_failure = "no space";
    // Capture has to start before the save, because the failure is visible here only as text on
    // standard error.
    testing::internal::CaptureStderr();
    save_window_state_now(app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Window State] Failed to save window state: no space\n");
}
