/*
 * Follows the program from its first log line to a set-up application: the start-up seams, the
 * plan prepared for the run, the large stack and the set-up hook. Some state lasts as long as the
 * process, namely the hardware-event sender slot and the log's application handle. The tests
 * therefore may run in any order in one process, and they compare with what they find there
 * instead of expecting a fresh start.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/app_config.hpp"
#include "app/app_main.hpp"
#include "app/app_setup.hpp"
#include "app/run.hpp"
#include "feedback/feedback_outbox.hpp"
#include "fixtures/temp_dir.hpp"
#include "platform/data_directories.hpp"
#include "services/close_request.hpp"
#include "shell_fake/recording_shell.hpp"
#include "voice/voice_state.hpp"

using namespace velmora;

TEST(StartUp, StartLineComesFirstAndSeamsRunInOrder) {
    // A log of the test's own, with a sink that discards the text, so its history begins at id 1
    // whatever ran before.
    Log log([](std::string_view) {});
    std::vector<std::string> order;
    StartupSeams seams;
    // Each seam notes its name in place of starting anything, which makes the order visible as a
    // plain list.
    seams.build_track_catalogue = [&](Project&) { order.push_back("catalogue"); };
    seams.start_wio_listener = [&](HardwareEventSender) { order.push_back("wio"); };
    seams.start_execution_thread = [&](ProjectHandle) { order.push_back("execution"); };
    HardwareEventReceiver* received = nullptr;
    // Kept for the life of the process, as the hardware-event thread keeps it: the sender
    // slot is process-wide, and a later test in the same process may send through it.
    static std::deque<HardwareEventReceiver> kept;
    seams.start_hardware_event_thread = [&](HardwareEventReceiver rx, ProjectHandle) {
        order.push_back("hardware");
        // A deque keeps its elements in place when more are added at the end, so the pointer taken
        // next stays valid.
        kept.push_back(std::move(rx));
        received = &kept.back();
    };
    seams.start_console_thread = [&](ProjectHandle) { order.push_back("console"); };

    auto started = start_up(seams, log);

    auto history = log.history_snapshot();
    // One entry in all: the start line is written and the seams add nothing to this log.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, 1u);
    EXPECT_EQ(history[0].severity, Severity::Info);
    EXPECT_EQ(history[0].key, "");
    EXPECT_TRUE(history[0].params.empty());
    EXPECT_EQ(history[0].message, "Application starting...");
    EXPECT_EQ(history[0].source, "Main");
    EXPECT_EQ(order, (std::vector<std::string>{"catalogue", "wio", "execution", "hardware", "console"}));
    ASSERT_NE(started.project, nullptr);

    // The sender kept for `run` reaches the hardware-event thread's receiver.
    ASSERT_NE(received, nullptr);
    HardwareEvent event{SensorAddress::wio(1, 2), true, EventOrigin::Simulated};
    ASSERT_TRUE(started.run_sender.send(event).has_value());
    // The event is already in the channel after `send`, so a receive that does not wait is enough.
    EXPECT_EQ(received->try_recv(), event);
}

TEST(StartUp, TheSenderSlotKeepsTheFirstSender) {
    Log log([](std::string_view) {});
    start_up({}, log);
    // An earlier test may have filled the slot already. The pointer is therefore only remembered
    // and compared, whoever put the sender there.
    const HardwareEventSender* first = hardware_event_sender();
    ASSERT_NE(first, nullptr);
    auto [other, rx] = make_channel<HardwareEvent>();
    EXPECT_FALSE(init_hardware_event_sender(other));
    EXPECT_EQ(hardware_event_sender(), first);
    // Without the hardware-event thread the receiving end is kept, so sending still works.
    EXPECT_TRUE(first->send(HardwareEvent{}).has_value());
}

TEST(Run, PreparesStateHandlersAndContext) {
    auto project = make_shared_project(Project::make_new());
    auto [tx, rx] = make_channel<HardwareEvent>();
    // "-w" takes 1200 as the width. "-h" is followed by "x", which is no number, so the height
    // stays unset and the run is still prepared.
    std::vector<std::string> args{"velmora", "-w", "1200", "--automation", "-h", "x"};
    auto plan = prepare_run(project, tx, args, embedded_ui_files(), nullptr);

    EXPECT_EQ(plan.window_size, (WindowSizeOptions{1200.0, std::nullopt}));
    // The state shares the project that was passed in; a copy would leave the threads and the
    // commands working on different ones.
    EXPECT_EQ(plan.state->get<SharedProject>(), project);
    ASSERT_NE(plan.state->get<SharedEventTx>(), nullptr);
    ASSERT_NE(plan.state->get<CloseRequests>(), nullptr);
    EXPECT_EQ(plan.state->get<CloseRequests>()->next_id.load(), 0u);
    // Registering a type a second time answers false, so the object registered by `prepare_run`
    // stays in use.
    EXPECT_FALSE(plan.state->manage<CloseRequests>(std::make_shared<CloseRequests>()));

    EXPECT_EQ(plan.context.product_name, "Velmora");
    EXPECT_EQ(plan.context.identifier, "com.velmora.main");
    EXPECT_EQ(plan.context.version, "2.6.1");
    EXPECT_EQ(plan.context.window.label, "main");
    EXPECT_EQ(plan.context.window.title, "Velmora");
    // The width of 1200 from the arguments does not show up here: the context keeps its own size,
    // and the option travels separately in `window_size`.
    EXPECT_EQ(plan.context.window.size, (LogicalSize{1600, 1000}));
    EXPECT_EQ(plan.context.window.url, "velmora://localhost/");
    EXPECT_TRUE(plan.context.automation);
    // Compared by address: the context points to the file set and does not hold a copy, so the set
    // has to outlive it.
    EXPECT_EQ(plan.context.files, &embedded_ui_files());

    // A name that is no command gets the shell's error.
    auto [shell, app] = fake::make_recording_app();
    fake::CapturedReply captured;
    plan.handlers.message(Invocation{"no_such_command", nlohmann::json::object(), app, captured.make()});
    ASSERT_EQ(captured.answers->size(), 1u);
    // The reply is JSON text, hence the quotes around the message.
    EXPECT_EQ(captured.answers->front().text, R"("Command no_such_command not found")");
    EXPECT_FALSE(plan.handlers.window_event(app, WindowEvent{}));
}

TEST(Run, ContextIsBuiltOnALargeStack) {
    std::size_t size = 0;
    run_on_large_stack([&] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        // Asks for the stack of the thread that runs this closure, not for the test's own. `size`
        // is read after the call, so the closure must have finished by then.
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    });
    // 8 << 20 is 8,388,608 bytes, or 8 MiB; this is a lower limit, so a larger stack passes as
    // well.
    EXPECT_GE(size, std::size_t(8) << 20);
}

namespace {
// The log takes the first application handle of the process and keeps it, so every set-up of
// these tests goes through one application, whichever test runs first.
const std::pair<std::shared_ptr<fake::RecordingShell>, AppHandle>& process_app() {
    static const auto app = [] {
        auto made = fake::make_recording_app();
        // Static like the application itself. It is complete before `app` is, so it is destroyed
        // after it, and the directories stay there as long as the application can use them.
        static fixtures::TempDir home;
        made.second.state().manage(std::make_shared<AppDirectories>(AppDirectories{home / "data", home / "resources"}));
        return made;
    }();
    return app;
}
}  // namespace

TEST(SetupApp, ConnectsTheLogThenLogsTheStart) {
    auto& [shell, app] = process_app();
    shell->listen_event("log-message");
    setup_app(app, {}, {});
    auto emitted = shell->emitted_snapshot();
    ASSERT_FALSE(emitted.empty());
    // Other tests may have emitted through the same shell before, so only the last event is looked
    // at.
    EXPECT_EQ(emitted.back().event, "log-message");
    auto entry = nlohmann::json::parse(emitted.back().payload);
    EXPECT_EQ(entry["key"], "log.system.started");
    EXPECT_EQ(entry["source"], "System");
}

TEST(SetupApp, InstallsTheInterfaceListenerOnTheOpenProject) {
    auto& [shell, app] = process_app();
    // When an earlier test has registered a project this call changes nothing. The next line
    // therefore fetches the one really in use instead of keeping the new one.
    app.state().manage<SharedProject>(make_shared_project(Project::make_new()));
    auto project = app.state().get<SharedProject>();
    setup_app(app, {}, {});
    {
        std::lock_guard lock(project->mutex);
        // Only the notification is sent; the project's own mode is not changed. False means that
        // the simulation is off, which the page is told as "Normal".
        project->project.infra.notify().execution_mode_changed(false);
    }
    auto emitted = shell->emitted_snapshot();
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back().event, "project-update");
    EXPECT_EQ(emitted.back().payload, R"({"path":"mode","value":"Normal"})");
}

TEST(SetupApp, RegistersOneEmptyVoiceStateForTheVoiceCommands) {
    auto& [shell, app] = process_app();
    setup_app(app, {}, {});
    auto voice = app.state().get<VoiceState>();
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->model_loaded());
}

TEST(SetupApp, RegistersTheFeedbackOutboxAndStartsOneResendThreadWithIt) {
    // An application of its own, unlike the other set-up tests: the starter has to be registered
    // before the outbox, and the shared application may have an outbox already.
    auto [shell, app] = fake::make_recording_app();
    fixtures::TempDir tmp;
    app.state().manage(std::make_shared<AppDirectories>(AppDirectories{tmp / "data", std::nullopt}));
    std::vector<std::shared_ptr<FeedbackOutbox>> started;
    app.state().manage(std::make_shared<FeedbackResendStarter>(
        FeedbackResendStarter{[&](std::shared_ptr<FeedbackOutbox> outbox) -> std::expected<void, std::string> {
            started.push_back(std::move(outbox));
            return {};
        }}));
    register_feedback_outbox(app);
    // The second call must find the outbox and leave it at that; another start would show as a
    // second element in `started`.
    register_feedback_outbox(app);
    const auto outbox = app.state().get<FeedbackOutbox>();
    ASSERT_NE(outbox, nullptr);
    EXPECT_EQ(outbox->directory, tmp / "data" / "pending_feedback");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], outbox);
    EXPECT_FALSE(std::filesystem::exists(outbox->directory)) << "the first queued report creates it";
}

TEST(SetupApp, RegistersAFeedbackOutboxWithoutAThreadWhenNoneIsToBeStarted) {
    auto& [shell, app] = process_app();
    // The shared application is given no starter by these tests, and the outbox has to be there
    // all the same.
    setup_app(app, {}, {});
    EXPECT_NE(app.state().get<FeedbackOutbox>(), nullptr);
}
