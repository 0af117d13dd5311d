/*
 * Sends window close requests through a recording shell and checks whether the program exits,
 * holds the window or asks the user. In most tests close() comes first, then an acknowledgement or
 * a change to the project, and run_watches() last, because the watch judges the state it finds
 * when it runs. The outcome is read from the shell's recorded messages, events and exit codes, and
 * from whether the autosaved copy is still on disk. Two tests skip the request and call
 * exit_after_cleanup directly, for a failing window state save and for the drop of the command
 * station.
 */
#include "app/close_protocol.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "base/translations.hpp"
#include "fixtures/command_harness.hpp"
#include "model/command_station.hpp"
#include "project/autosave.hpp"
#include "services/close_request.hpp"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// The close protocol on a fake clock: watches are kept until the test runs them, and their
// sleep only adds up the time asked for.
struct CloseHarness : fixtures::CommandHarness {
    std::shared_ptr<CloseRequests> requests = std::make_shared<CloseRequests>();
    std::shared_ptr<SharedLocale> locale = std::make_shared<SharedLocale>();
    std::vector<std::function<void()>> watches;
    std::chrono::milliseconds slept{0};

    // The services are managed as shared pointers, so a test that changes locale or reads requests
    // works on the very objects the commands see.
    CloseHarness() {
        app.state().manage(requests);
        app.state().manage(locale);
        shell->listen_event("request-close");
        // Both autosave files exist from the start, so finding them gone after a close proves that
        // the clean-up ran.
        fixtures::write_text_file(autosave->file("current.vlm"), "{}");
        fixtures::write_text_file(autosave->file("current.json"), "{}");
    }
    // Both functions capture this, so the harness has to stay in place for as long as a collected
    // watch may still run.
    CloseSeams seams() {
        return {[this](std::chrono::milliseconds d) { slept += d; },
                [this](std::function<void()> body) { watches.push_back(std::move(body)); }};
    }
    bool close() { return handle_close_requested(app, seams()); }
    void run_watches() {
        // The list is moved out before the loop, so a watch that starts another one appends to the
        // empty member and cannot invalidate the iteration. The clear() gives the moved-from
        // vector a definite state.
        auto pending = std::move(watches);
        watches.clear();
        for (auto& watch : pending) watch();
    }
    bool copy_kept() const { return fs::exists(autosave->file("current.vlm")); }
    std::vector<std::string> close_events() {
        std::vector<std::string> payloads;
        for (const auto& e : shell->emitted_snapshot()) {
            if (e.event == "request-close") payloads.push_back(e.payload);
        }
        return payloads;
    }
};

}  // namespace

TEST(CloseProtocol, ACleanProjectExitsAtOnceAfterTheCleanUp) {
    CloseHarness h;
    // The return value says whether the close is held back: false here, true in the tests with a
    // dirty project.
    EXPECT_FALSE(h.close());
    EXPECT_TRUE(h.watches.empty());
    EXPECT_TRUE(h.close_events().empty());
    EXPECT_FALSE(h.copy_kept());
    EXPECT_FALSE(fs::exists(h.autosave->file("current.json")));
    EXPECT_EQ(h.shell->window_state_saves, 1);
    EXPECT_EQ(h.shell->exit_codes, std::vector<int>{0});
}

TEST(CloseProtocol, ADirtyProjectIsHeldWhileThePageTakesTheRequest) {
    CloseHarness h;
    h.open().dirty = true;
    EXPECT_TRUE(h.close());
    EXPECT_EQ(h.close_events(), std::vector<std::string>{"1"});
    ASSERT_EQ(h.watches.size(), 1u);
    // The id matches the payload "1" of the event, which is how the page names the request it has
    // taken.
    ASSERT_TRUE(h.call("acknowledge_close_request", {{"id", 1}}).ok);
    h.run_watches();
    // The sleeps are summed, so this is the whole wait however it is divided. An acknowledgement
    // made beforehand does not shorten it.
    EXPECT_EQ(h.slept, std::chrono::milliseconds(2000));
    EXPECT_TRUE(h.shell->messages.empty());
    EXPECT_TRUE(h.shell->exit_codes.empty());
    EXPECT_TRUE(h.copy_kept());
}

TEST(CloseProtocol, WithoutAnAcknowledgementTheProgramAsksItself) {
    struct Case {
        const char* name;
        std::deque<bool> answers;
        bool dropped;  // the dialog goes away without an answer
        bool exits;
    };
    // Only OK ends the program. Cancel and a dialog that vanishes without an answer both leave it
    // running with the autosaved copy in place, so a lost dialog never costs the user any work.
    for (const auto& c : {Case{"ok", {true}, false, true}, Case{"cancel", {false}, false, false},
                          Case{"no answer", {}, true, false}}) {
        CloseHarness h;
        h.shell->drop_message_dialogs = c.dropped;
        // A locale other than English shows that the dialog's texts follow the shared locale.
        h.locale->set(Locale::French);
        h.open().dirty = true;
        h.shell->message_answers = c.answers;
        ASSERT_TRUE(h.close());
        h.run_watches();
        ASSERT_EQ(h.shell->messages.size(), 1u) << c.name;
        const MessageDialog& dialog = h.shell->messages.front();
        EXPECT_EQ(dialog.kind, MessageKind::Warning);
        EXPECT_EQ(dialog.title, translate(Locale::French, "window.title"));
        EXPECT_EQ(dialog.message, translate(Locale::French, "dialog.unsaved_changes"));
        EXPECT_TRUE(dialog.with_cancel);
        EXPECT_EQ(h.shell->exit_codes, c.exits ? std::vector<int>{0} : std::vector<int>{}) << c.name;
        EXPECT_EQ(h.copy_kept(), !c.exits) << c.name;
        // Choosing OK does not mark the project as saved; it stays dirty on the way out.
        EXPECT_TRUE(h.open().dirty) << c.name;
    }
}

TEST(CloseProtocol, AProjectSavedMeanwhileExitsWithoutAsking) {
    CloseHarness h;
    h.open().dirty = true;
    ASSERT_TRUE(h.close());
    // The flag changes between the request and the watch, and nothing acknowledges the request. A
    // watch that relied on the state at close time would ask here.
    h.open().dirty = false;
    h.run_watches();
    EXPECT_TRUE(h.shell->messages.empty());
    EXPECT_EQ(h.shell->exit_codes, std::vector<int>{0});
}

TEST(CloseProtocol, WithoutAWindowTheWatchExitsWithoutAsking) {
    CloseHarness h;
    h.open().dirty = true;
    // The project stays dirty and the request unacknowledged, so the missing window is the only
    // reason left for not asking.
    h.shell->metrics.reset();
    ASSERT_TRUE(h.close());
    h.run_watches();
    EXPECT_TRUE(h.shell->messages.empty());
    EXPECT_EQ(h.shell->exit_codes, std::vector<int>{0});
}

TEST(CloseProtocol, AcknowledgementsCoverEveryLowerNumberAndNeverGoBack) {
    struct Case {
        std::vector<std::uint64_t> acknowledged;
        std::size_t dialogs;  // of the two watches
    };
    const std::vector<Case> cases = {
        {{2}, 0},        // the later number covers the first
        {{1}, 1},        // only the first
        {{0}, 2},        // zero changes nothing
        {{2, 1}, 0},     // a lower number does not lower it
        {{7}, 0},        // above the requests sent so far
    };
    for (const auto& c : cases) {
        CloseHarness h;
        h.open().dirty = true;
        ASSERT_TRUE(h.close());
        // Two requests leave two watches with the numbers 1 and 2, and each compares its own
        // number with the highest one acknowledged. After {1} the first watch stays quiet and the
        // second asks, which gives one dialog; after {2, 1} the mark stays at 2 and neither asks.
        ASSERT_TRUE(h.close());
        EXPECT_EQ(h.close_events(), (std::vector<std::string>{"1", "2"}));
        for (auto id : c.acknowledged) ASSERT_TRUE(h.call("acknowledge_close_request", {{"id", id}}).ok);
        h.run_watches();
        EXPECT_EQ(h.shell->messages.size(), c.dialogs) << c.acknowledged.front();
    }
    // The counter of requests and the acknowledged mark are independent. With 5 acknowledged after
    // request 1, the next request is still number 2, and its watch stays quiet because 2 is not
    // above 5.
    CloseHarness h;
    h.open().dirty = true;
    ASSERT_TRUE(h.close());
    ASSERT_TRUE(h.call("acknowledge_close_request", {{"id", 5}}).ok);
    ASSERT_TRUE(h.close());
    EXPECT_EQ(h.close_events(), (std::vector<std::string>{"1", "2"})) << "the numbers go on";
    h.run_watches();
    EXPECT_TRUE(h.shell->messages.empty()) << "request 2 was covered in advance";
}

TEST(CloseProtocol, AcknowledgementRefusesAnIdThatIsNotAnUnsignedInteger) {
    // The cases are a missing id, a negative one, a fraction and a string. A -1 converted to
    // unsigned would become the largest value and silence every later watch, so it has to be
    // refused before the mark is touched.
    for (const nlohmann::json& args : {nlohmann::json::object(), nlohmann::json{{"id", -1}},
                                       nlohmann::json{{"id", 1.5}}, nlohmann::json{{"id", "1"}}}) {
        CloseHarness h;
        auto answer = h.call("acknowledge_close_request", args);
        EXPECT_FALSE(answer.ok) << args.dump();
        EXPECT_EQ(h.requests->acknowledged.load(), 0u);
    }
}

TEST(CloseProtocol, AFailedWindowStateSaveStillExits) {
    CloseHarness h;
    h.shell->window_state_failure = "disk full";
    // The capture has to begin before the exit, as the failure is reported on stderr while the
    // clean-up runs.
    testing::internal::CaptureStderr();
    exit_after_cleanup(h.app);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[Window State] Failed to save window state: disk full\n");
    EXPECT_EQ(h.shell->exit_codes, std::vector<int>{0});
    EXPECT_FALSE(h.copy_kept());
}

namespace {

// Stands for a driver: its drop is where it stops its locomotives and says goodbye.
class DroppedStation final : public CommandStation {
public:
    explicit DroppedStation(bool& dropped) : dropped_(dropped) {}
    ~DroppedStation() override { dropped_ = true; }
    // The overrides from here on do nothing, since the test only looks at the object's lifetime.
    void set_track_power(bool) override {}
    void set_loco_drive(std::uint16_t, std::uint8_t, bool, std::uint16_t) override {}
    void set_loco_function(std::uint16_t, std::uint8_t, LocoFunctionAction) override {}
    void set_turnout(std::uint16_t, std::uint8_t, bool) override {}
    std::map<std::string, ConnectionState> station_statuses() const override { return {}; }
    std::map<std::string, TrackPower> track_powers() const override { return {}; }
    std::map<std::string, StationDetails> station_details() const override { return {}; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return std::nullopt; }
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    // A reference, because the flag is read after this object is gone.
    bool& dropped_;
};

}  // namespace

// Leaving the program leaves the real layout: the station is dropped before the program ends,
// so that the locomotives it drives stop and a Z21 gets its logoff.
TEST(CloseProtocol, ExitingDropsTheStationOfTheRealLayout) {
    CloseHarness h;
    bool dropped = false;
    h.open().simulation = false;
    h.open().command_station = std::make_unique<DroppedStation>(dropped);
    exit_after_cleanup(h.app);
    EXPECT_TRUE(dropped);
    // The project is left with a NullStation and not with a null pointer, so code that still
    // reaches for the station finds an object to call.
    EXPECT_NE(dynamic_cast<NullStation*>(h.open().command_station.get()), nullptr);
    EXPECT_EQ(h.shell->exit_codes, std::vector<int>{0});
}
