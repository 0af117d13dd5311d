/*
 * Checks how console actions reach the app's main thread and what comes back. The first tests play
 * both sides: `from_console` waits for a reply on its own thread while the test thread runs or
 * drops what the recording shell was given. The tests of single actions call the main-thread
 * functions directly and look at the project afterwards. The last one covers which bridge the
 * console gets.
 */
#include "app/app_console_bridge.hpp"

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/console_bridge.hpp"
#include "fixtures/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Harness = fixtures::CommandHarness;

// An upper limit for a wait and not a delay: a passing test goes on as soon as the post or the
// reply is there.
constexpr auto deadline = 10s;

// The console side of one action, on a thread of its own as the console runs it.
std::future<ConsoleActionResult> from_console(const AppHandle& app, MainThreadBody body) {
    // The launch policy forces a real thread; a deferred call would only run inside `get`, on the
    // thread that has to serve the post. Handle and body are held by the closure, so they outlive
    // this function.
    return std::async(std::launch::async, [app, body = std::move(body)] { return run_on_main_thread(app, body); });
}

// Waits until the console's action has been posted.
bool posted(fake::RecordingShell& shell) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        {
            // The lock covers only the look at the queue and is released before the sleep,
            // otherwise the console's thread could hardly get in to post.
            std::lock_guard lock(shell.mutex);
            if (!shell.posted.empty()) return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

ConsoleActionResult outcome(std::future<ConsoleActionResult>& reply) {
    // A missed deadline becomes an ordinary error value, so the comparison in the test fails with
    // a readable text.
    if (reply.wait_for(deadline) != std::future_status::ready) return std::unexpected(std::string("no reply in time"));
    return reply.get();
}

TEST(AppConsoleBridgeTest, ARunActionAnswersWhatItsBodyAnswered) {
    Harness h;
    // The body takes the project lock, as the command bodies do: the console holds none.
    auto reply = from_console(h.app, [](const AppHandle& app) -> ConsoleActionResult {
        auto shared = app.state().get<SharedProject>();
        std::lock_guard lock(shared->mutex);
        return std::unexpected("refused by the body");
    });
    ASSERT_TRUE(posted(*h.shell));
    // The test thread stands in for the main thread here, while the console's thread is still
    // waiting for the answer.
    h.shell->run_posted();
    EXPECT_EQ(outcome(reply), std::unexpected(std::string("refused by the body")));
}

TEST(AppConsoleBridgeTest, ADroppedActionAnswersAtOnceInsteadOfWaitingForEver) {
    Harness h;
    bool ran = false;
    auto reply = from_console(h.app, [&ran](const AppHandle&) -> ConsoleActionResult {
        ran = true;
        return {};
    });
    ASSERT_TRUE(posted(*h.shell));
    {
        std::lock_guard lock(h.shell->mutex);
        // Clearing the queue destroys the posted action without running it. The waiting side has
        // to notice that destruction, as no answer will ever be given by the body.
        h.shell->posted.clear();
    }
    EXPECT_EQ(outcome(reply), std::unexpected(std::string("the action stopped on the app's main thread")));
    EXPECT_FALSE(ran);
}

TEST(AppConsoleBridgeTest, AMainLoopThatIsGoneRefusesThePost) {
    Harness h;
    h.shell->loop_ended = true;
    auto reply = from_console(h.app, [](const AppHandle&) -> ConsoleActionResult { return {}; });
    // There is no wait for `posted` in this test: the post is refused, so the queue stays empty
    // and the error comes straight back.
    EXPECT_EQ(outcome(reply), std::unexpected(std::string("cannot reach the app's main thread: the main loop has ended")));
    EXPECT_TRUE(h.shell->posted.empty());
}

TEST(AppConsoleBridgeTest, OpeningAProjectRemembersItsPathAndPassesLoadErrorsOn) {
    Harness h;
    h.open().metadata.name = "Open one";
    const std::string missing = h.path("missing.vlm");
    const auto failed = open_project_on_main_thread(h.app, missing);
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    // The name set above is still there, so a failed load does not replace the open project, not
    // even in part of its metadata.
    EXPECT_EQ(h.open().metadata.name, "Open one");

    const std::string file = fixtures::fixture_path("documents/unknown_piece.vlm");
    EXPECT_TRUE(open_project_on_main_thread(h.app, file));
    EXPECT_EQ(h.open().file_path, file);
    // Only the file that opened is listed; the missing path tried before it has left no entry.
    EXPECT_EQ(h.recent->paths, std::vector<std::string>{file});
}

TEST(AppConsoleBridgeTest, OpeningRefusesWhileTheProjectHasUnsavedChanges) {
    Harness h;
    h.open().metadata.name = "Unsaved";
    // The flag alone decides. The test above also changes the name, but leaves the flag unset, and
    // its project is replaced without protest.
    h.open().dirty = true;
    const std::string file = fixtures::fixture_path("documents/unknown_piece.vlm");
    const auto refused = open_project_on_main_thread(h.app, file);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), unsaved_changes_console_error);
    EXPECT_NE(refused.error().find("save it first"), std::string::npos);
    EXPECT_EQ(h.open().metadata.name, "Unsaved");
    EXPECT_TRUE(h.open().dirty);
    // The refusal comes before the recent list is touched, so the refused file is not remembered
    // either.
    EXPECT_TRUE(h.recent->paths.empty());

    h.open().dirty = false;  // saved
    EXPECT_TRUE(open_project_on_main_thread(h.app, file));
    EXPECT_EQ(h.open().file_path, file);
}

TEST(AppConsoleBridgeTest, SwitchingATurnoutGoesThroughTheCommandBody) {
    Harness h;
    fixture::NetworkBuilder b;
    const TrackID points = b.turnout();
    const ActuatorID motor = b.actuator(points, "Motor", "Straight");
    h.open().infra = std::move(b.infra);
    // The network has been replaced as a whole, so it is rebuilt before a command works on it. The
    // id in `motor` still finds its actuator after the move.
    rebuild_infrastructure(h.open().infra);
    h.open().interaction_mode = InteractionMode::Manual;
    EXPECT_TRUE(set_turnout_on_main_thread(h.app, motor, "Thrown"));
    EXPECT_EQ(h.open().infra.actuators.find(motor)->state, "Thrown");

    // The same kind of call as above with only the mode changed: manual switching is refused in
    // automatic mode, and the state stays at the "Thrown" set before.
    h.open().interaction_mode = InteractionMode::Auto;
    const auto refused = set_turnout_on_main_thread(h.app, motor, "Straight");
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(h.open().infra.actuators.find(motor)->state, "Thrown");
}

TEST(AppConsoleBridgeTest, ModesAndFunctionsGoThroughTheCommandBodies) {
    Harness h;
    // The first locomotive added gets the id 0, which the calls below rely on; 9 belongs to none.
    h.open().locomotives.add(Locomotive{});
    EXPECT_TRUE(set_execution_mode_on_main_thread(h.app, false));
    EXPECT_FALSE(h.open().simulation);
    EXPECT_TRUE(set_execution_mode_on_main_thread(h.app, true));
    EXPECT_TRUE(h.open().simulation);
    // The mode travels as a number, and 2 stands for automatic.
    set_interaction_mode_on_main_thread(h.app, 2);
    EXPECT_EQ(h.open().interaction_mode, InteractionMode::Auto);
    // Arguments are the locomotive, the function number and whether it is on: function 3 of
    // locomotive 0 becomes active.
    EXPECT_TRUE(set_locomotive_function_on_main_thread(h.app, 0, 3, true));
    EXPECT_TRUE(h.open().locomotives.find(0)->active_functions.contains(3));
    EXPECT_FALSE(set_locomotive_function_on_main_thread(h.app, 9, 3, true));
}

TEST(AppConsoleBridgeTest, AnInteractionModeThatCannotBeSetIsLoggedForTheCommandLine) {
    Harness h;
    h.shell->loop_ended = true;
    // The log history is shared by the whole process, so entries of earlier tests are left out by
    // their id.
    const auto before = fixtures::last_log_id();
    // This call of the bridge returns nothing, so the log is the one place where its failure can
    // show. It may run on the test thread because the ended loop refuses the post at once; with a
    // live loop it would wait for an action that this same thread has to run.
    AppConsoleBridge(h.app).set_interaction_mode(1);
    std::vector<LogEntry> logged;
    for (const LogEntry& entry : log_history_snapshot()) {
        if (entry.id > before && entry.source == "Command line") logged.push_back(entry);
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].severity, Severity::Error);
    // An empty key with no parameters means that the message is the text itself and not a
    // translated entry.
    EXPECT_EQ(logged[0].key, "");
    EXPECT_TRUE(logged[0].params.empty());
    EXPECT_EQ(logged[0].message, "cannot reach the app's main thread: the main loop has ended");
}

TEST(AppConsoleBridgeTest, TheBridgeRunsEachActionOnTheMainThread) {
    Harness h;
    auto bridge = std::make_shared<AppConsoleBridge>(h.app);
    auto reply = std::async(std::launch::async, [bridge] { return bridge->set_execution_mode(false); });
    ASSERT_TRUE(posted(*h.shell));
    // Reading without the lock works here because the change can only happen in `run_posted`,
    // which this same thread calls afterwards.
    EXPECT_TRUE(h.open().simulation) << "nothing changes before the main thread runs the action";
    h.shell->run_posted();
    EXPECT_EQ(outcome(reply), ConsoleActionResult{});
    EXPECT_FALSE(h.open().simulation);
}

// A bridge that can be told apart through the interface alone: opening a project fails with the
// bridge's own name as the error, and the other actions do nothing.
class NamedBridge final : public ConsoleBridge {
public:
    explicit NamedBridge(std::string name) : name(std::move(name)) {}
    std::expected<void, std::string> open_project(std::string) override { return std::unexpected(name); }
    std::expected<void, std::string> set_execution_mode(bool) override { return {}; }
    void set_interaction_mode(std::uint8_t) override {}
    std::expected<void, std::string> set_turnout(ActuatorID, std::string) override { return {}; }
    std::expected<void, std::string> set_locomotive_function(LocomotiveID, std::uint8_t, bool) override { return {}; }
    std::string name;
};

// Brings both outcomes to one text: the lookup's error when there is no bridge, otherwise the name
// that the found bridge gives as its error.
std::string bridge_name(const std::expected<std::shared_ptr<ConsoleBridge>, std::string>& bridge) {
    if (!bridge) return bridge.error();
    return (*bridge)->open_project("").error();
}

TEST(ConsoleBridgeSlotTest, TheFirstInstallStaysAndTheContextsOwnBridgeWins) {
    // A slot of its own keeps the installs below out of the process-wide one.
    ConsoleBridgeSlot slot;
    ConsoleContext context;
    EXPECT_EQ(bridge_name(current_console_bridge(context, slot)), "the app is not started yet");
    install_console_bridge(std::make_shared<NamedBridge>("first"), slot);
    install_console_bridge(std::make_shared<NamedBridge>("second"), slot);
    EXPECT_EQ(bridge_name(current_console_bridge(context, slot)), "first");
    // The slot still holds "first", so this shows that the context's bridge is preferred and not
    // merely used when the slot is empty.
    context.bridge = std::make_shared<NamedBridge>("own");
    EXPECT_EQ(bridge_name(current_console_bridge(context, slot)), "own");
}

}  // namespace
}  // namespace velmora
