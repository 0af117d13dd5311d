/*
 * Drives LenzStation without a thread, against a line in memory and a clock that moves only when a
 * test says so, which makes waits of 50 ms or 15 s exact and instant. Bench holds that setup: a
 * pass advances the clock and runs the station's loop once, and the helpers built on it feed
 * answers back for the frames written. A typical test brings the station online, notes how many
 * frames were written, gives orders, runs passes and compares the later frames and log entries.
 * Orders are queued until a pass sends them, and the next frame waits for the answer to the one
 * before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/log_recorder.hpp"
#include "fixtures/scripted_lenz.hpp"
#include "stations/driver_support.hpp"
#include "stations/lenz/lenz_station.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using fixture::InMemoryLenzLine;
using fixture::LogRecorder;

HardwareEvent rs_event(std::uint8_t module, std::uint8_t input, bool active) {
    return {SensorAddress::rs(module, input), active, EventOrigin::Hardware};
}

// The check is computed over the bytes given and then appended, so callers leave it out.
ByteString with_check(std::initializer_list<std::uint8_t> bytes) {
    ByteString frame(bytes);
    frame.push_back(xpressnet_check(frame));
    return frame;
}

// A station without its thread against a line in memory; the test runs the loop pass by pass
// and moves the clock itself.
struct Bench {
    std::shared_ptr<InMemoryLenzLine> line = std::make_shared<InMemoryLenzLine>();
    LogRecorder log;
    Clock::time_point now = Clock::now();
    std::optional<HardwareEventReceiver> rx;
    // Declared after the line, the log and the clock because members are destroyed in reverse
    // order: the station goes first, while what its options refer to still exists.
    std::unique_ptr<LenzStation> station;
    // `run` moves this index too. A frame that `run` leaves without a reply is counted as well, so
    // a later `settle` does not answer it.
    std::size_t answered = 0;  // frames of the line answered by `settle`

    // `wanted` is the interface address to set; without it the station just asks for the address.
    // Without a sender `rx` stays empty, and the 256 feedback requests of the start are not made.
    explicit Bench(std::optional<std::uint8_t> wanted = std::nullopt, bool with_sender = true) {
        StationSetup setup;
        setup.id = "lenz";
        setup.kind = LenzEndpoint{"/dev/ttyUSB0", wanted};
        if (with_sender) {
            auto [tx, receiver] = make_channel<HardwareEvent>();
            setup.events = std::move(tx);
            rx.emplace(std::move(receiver));
        }
        setup.created = now;
        LenzOptions options;
        options.open = line->opener();
        options.log = log.sink();
        // The lambda holds a pointer to this Bench, so a Bench must stay where it was constructed.
        options.now = [this] { return now; };
        options.start_thread = false;
        station = std::make_unique<LenzStation>(setup, options);
    }

    // The clock moves before the loop runs, so the pass already sees the new time: a pass of 1 ms
    // after one of 199 ms acts at exactly 200 ms.
    void pass(std::chrono::milliseconds later = 0ms) {
        now += later;
        station->run_once();
    }
    std::vector<ByteString> written() const { return line->written(); }
    std::vector<ByteString> written_since(std::size_t from) const {
        const auto all = written();
        // Clamping `from` gives an empty list, not an invalid range, when it lies beyond the
        // frames written.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    // Answers every frame the driver writes as the scripted interface does, until it writes
    // nothing more.
    void settle() {
        // One idle pass does not prove the station is done, because an answer may be read in one
        // pass and the next frame written in a later one. Three idle passes in a row end the loop,
        // and a new frame starts the count again. They move the clock by just 3 ms, so a resend
        // that waits 50 ms is not covered here.
        for (int idle = 0; idle < 3;) {
            pass(1ms);
            const auto all = written();
            if (answered == all.size()) {
                ++idle;
                continue;
            }
            idle = 0;
            for (; answered < all.size(); ++answered) {
                line->put(fixture::lenz_answer_line(fixture::scripted_lenz_answer(all[answered])));
            }
        }
    }
    // Runs the loop for `duration` in passes of 10 ms, answering each new frame as `answer` says
    // (nothing when it gives none).
    void run(std::chrono::milliseconds duration,
             const std::function<std::optional<ByteString>(const ByteString&)>& answer) {
        // A reply put on the line in one pass is read in the next, so an answer to a frame of the
        // last pass is still unread when this returns. A duration that is not a multiple of 10 ms
        // is rounded up.
        for (auto t = 0ms; t < duration; t += 10ms) {
            pass(10ms);
            const auto all = written();
            for (; answered < all.size(); ++answered) {
                if (auto reply = answer(all[answered])) line->put(fixture::lenz_answer_line(*reply));
            }
        }
    }
    // Gives up after 200 steps of 10 ms, which is 2 s on the bench clock. On return the status
    // request has already been handled by `answer`, so the caller starts right behind it, at a
    // known point of the status period.
    void run_to_status_request(const std::function<std::optional<ByteString>(const ByteString&)>& answer) {
        for (int step = 0; step < 200; ++step) {
            const std::size_t seen = written().size();
            run(10ms, answer);
            const auto sent = written_since(seen);
            if (std::find(sent.begin(), sent.end(), xpressnet_status_request()) != sent.end()) return;
        }
        ADD_FAILURE() << "no status request";
    }
    // Opened, answered its first status request, and every start-up request answered.
    void online() {
        settle();
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with a station that is not online.
        ASSERT_EQ(station->station_statuses().at("lenz"), ConnectionState::Online);
    }
    // Takes the waiting events out of the channel, so a second call returns just those that came
    // since. It needs a Bench with a sender, as `rx` is dereferenced unchecked.
    std::vector<HardwareEvent> events() {
        std::vector<HardwareEvent> out;
        while (auto event = rx->try_recv()) out.push_back(*event);
        return out;
    }
};

TEST(LenzStation, GoingOnlineAsksForTheInterfaceAddressThenEveryFeedbackModule) {
    Bench bench;
    // A single pass opens the port and writes one status request. With no answer put on the line
    // the station has to stay in Connecting and may send nothing further.
    bench.pass();
    ASSERT_EQ(bench.written(), (std::vector<ByteString>{xpressnet_status_request()})) << "the first status request";
    EXPECT_EQ(bench.station->station_statuses().at("lenz"), ConnectionState::Connecting);
    bench.online();

    const auto sent = bench.written();
    // One status request, one question for the interface address, then two halves for each of 128
    // modules. The module byte counts from 0, so the requests run from 0x80 and 0x81 of byte 0 to
    // the upper half of byte 127.
    ASSERT_EQ(sent.size(), 1u + 1u + 256u);
    EXPECT_EQ(sent[1], xpressnet_interface_address(interface_address_query));
    EXPECT_EQ(sent[2], (ByteString{0x42, 0x00, 0x80, 0xC2}));
    EXPECT_EQ(sent[3], (ByteString{0x42, 0x00, 0x81, 0xC3}));
    EXPECT_EQ(sent[4], xpressnet_feedback_request(1, false));
    EXPECT_EQ(sent.back(), xpressnet_feedback_request(127, true));
    EXPECT_EQ(bench.log.with_key("log.lenz.online").size(), 1u);
    // Each of the 256 answers covers four inputs, which makes 1024 events. Inputs that are off are
    // reported too, because nothing was known about them before.
    EXPECT_EQ(bench.events().size(), 128u * 8u) << "every input reported once";

    const auto read = bench.log.with_key("log.lenz.interface_address_read");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].params, (LogParams{{"port", "/dev/ttyUSB0"}, {"address", "30"}}));
    EXPECT_EQ(bench.station->station_details(),
              (std::map<std::string, StationDetails>{{"lenz", StationDetails{30}}}));
    EXPECT_EQ(bench.station->track_powers(), (std::map<std::string, TrackPower>{{"lenz", TrackPower::On}}));
}

// Feedback has no receiver here, so asking for it would just fill the line.
TEST(LenzStation, WithoutASenderNoFeedbackIsAskedFor) {
    Bench bench(std::nullopt, false);
    bench.online();
    EXPECT_EQ(bench.written().size(), 2u) << "the status request and the interface address";
}

TEST(LenzStation, OrdersOnTheLine) {
    struct Case {
        const char* name;
        std::function<void(LenzStation&)> order;
        std::vector<ByteString> line;
        const char* key;
        LogParams params;
    };
    // A function order rewrites its whole group, so the state is asked for first. For F3 the
    // answer says nothing is on, and the group goes out as 0x04, the bit of F3 alone. F13 sits in
    // another group, 0x23, as bit 0x01, and toggling it from off sends it on. Accessory 1025 is
    // logged as an order although no frame is written, and outputs are logged counting from 1.
    const std::vector<Case> cases{
        {"track power", [](LenzStation& s) { s.set_track_power(true); }, {{0x21, 0x81, 0xA0}}, "log.lenz.track_power",
         {{"state", "ON"}}},
        {"drive, long address from 100", [](LenzStation& s) { s.set_loco_drive(100, 5, false, 28); },
         {xpressnet_loco_drive(100, 5, false, 28, lenz_long_address_from)}, "log.lenz.loco_drive",
         {{"address", "100"}, {"speed", "5"}, {"direction", "REV"}}},
        {"accessory 1", [](LenzStation& s) { s.set_turnout(1, 1, true); }, {{0x52, 0x00, 0x89, 0xDB}},
         "log.lenz.set_turnout", {{"address", "1"}, {"output", "2"}, {"activate", "ACTIVATE"}}},
        {"accessory 1025 is beyond the bus", [](LenzStation& s) { s.set_turnout(1025, 0, true); }, {},
         "log.lenz.set_turnout", {{"address", "1025"}, {"output", "1"}, {"activate", "ACTIVATE"}}},
        {"F3 with nothing known asks first", [](LenzStation& s) { s.set_loco_function(3, 3, LocoFunctionAction::On); },
         {{0xE3, 0x00, 0x00, 0x03, 0xE0}, {0xE4, 0x20, 0x00, 0x03, 0x04, 0xC3}}, "log.lenz.loco_function",
         {{"address", "3"}, {"index", "3"}, {"value", "On"}}},
        {"F13 asks for the high groups", [](LenzStation& s) { s.set_loco_function(3, 13, LocoFunctionAction::Toggle); },
         {xpressnet_function_state_request(3, true, 100), xpressnet_function_group(3, 0x23, 0x01, 100)},
         "log.lenz.loco_function", {{"address", "3"}, {"index", "13"}, {"value", "Toggle"}}},
        {"F29 has no group", [](LenzStation& s) { s.set_loco_function(3, 29, LocoFunctionAction::On); }, {},
         "log.lenz.function_unsupported", {{"address", "3"}, {"index", "29"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new station per row: function groups learned in one row would suppress the question
        // expected in another, and rows that share a log key would break the count of one entry.
        Bench bench(std::nullopt, false);
        bench.online();
        const std::size_t before = bench.written().size();
        c.order(*bench.station);
        bench.settle();
        EXPECT_EQ(bench.written_since(before), c.line);
        const auto lines = bench.log.with_key(c.key);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].params, c.params);
    }
}

// F0 to F4 share one byte, so counting the unknown ones as off means the frame 0x04 for F3 also
// switches the other four off. Passes are used instead of `settle`, which would answer the
// question.
TEST(LenzStation, AFunctionStateNeverAnsweredCountsAsAllOff) {
    Bench bench(std::nullopt, false);
    bench.online();
    const std::size_t before = bench.written().size();
    bench.station->set_loco_function(3, 3, LocoFunctionAction::On);
    bench.pass();
    EXPECT_EQ(bench.written_since(before), (std::vector<ByteString>{{0xE3, 0x00, 0x00, 0x03, 0xE0}}));
    // The limit is exactly 200 ms after the question: at 199 ms nothing more is written, and 1 ms
    // later the group goes out without an answer.
    bench.pass(199ms);
    EXPECT_EQ(bench.written().size(), before + 1) << "still waiting for the answer";
    bench.pass(1ms);
    EXPECT_EQ(bench.written().back(), (ByteString{0xE4, 0x20, 0x00, 0x03, 0x04, 0xC3}));
}

TEST(LenzStation, KnownGroupsAreKeptUntilTheLocomotiveIsTakenOver) {
    Bench bench(std::nullopt, false);
    bench.online();
    bench.station->set_loco_function(3, 1, LocoFunctionAction::On);
    bench.settle();
    std::size_t before = bench.written().size();
    bench.station->set_loco_function(3, 2, LocoFunctionAction::On);
    bench.settle();
    // 0x03 is the remembered bit of F1 (0x01) joined with the new bit of F2 (0x02).
    EXPECT_EQ(bench.written_since(before), (std::vector<ByteString>{xpressnet_function_group(3, 0x20, 0x03, 100)}))
        << "F1 still on, no new question";

    // The message names locomotive 3 in its last two bytes and says another device has taken it
    // over, so what was remembered about its functions no longer holds. The pass after it has to
    // read it before the next order is given, or the old group would still be used.
    bench.line->put(fixture::lenz_broadcast({0xE3, 0x40, 0x00, 0x03}));
    bench.pass(1ms);
    before = bench.written().size();
    bench.station->set_loco_function(3, 2, LocoFunctionAction::Off);
    bench.settle();
    // The fresh answer reports nothing on, so F1 is gone as well and the group is 0x00 rather than
    // 0x01.
    EXPECT_EQ(bench.written_since(before), (std::vector<ByteString>{xpressnet_function_state_request(3, false, 100),
                                                                    xpressnet_function_group(3, 0x20, 0x00, 100)}));
}

// A busy answer and a transient error are tried again, up to three sends, while another interface
// error ends the order after one. Busy leaves no interface_error entry, and the transient error
// leaves one for the order, not one per refusal.
TEST(LenzStation, BusyIsSentAgainAfterTheGateAtMostThreeTimes) {
    struct Case {
        const char* name;
        ByteString refusal;
        std::size_t sends;
        bool logged;
    };
    const std::vector<Case> cases{
        {"busy", with_check({0x61, 0x81}), 3, false},
        {"a transient interface error", with_check({0x01, 0x06}), 3, true},
        {"another interface error", with_check({0x01, 0x02}), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(std::nullopt, false);
        bench.online();
        const std::size_t before = bench.written().size();
        const ByteString drive = xpressnet_loco_drive(3, 10, true, 28, lenz_long_address_from);
        bench.station->set_loco_drive(3, 10, true, 28);
        std::vector<Clock::time_point> sent_at;
        // These 60 passes of 5 ms make 300 ms, which leaves room for a fourth send if the limit of
        // three were broken. The drive must be the sole frame written in that time, or the
        // assertion on the last frame fails.
        for (int step = 0; step < 60; ++step) {
            const std::size_t seen = bench.written().size();
            bench.pass(5ms);
            if (bench.written().size() == seen) continue;
            ASSERT_EQ(bench.written().back(), drive);
            sent_at.push_back(bench.now);
            bench.line->put(fixture::lenz_answer_line(c.refusal));
        }
        EXPECT_EQ(bench.written().size() - before, c.sends);
        // The gate is checked between neighbouring sends: one at 5 ms may be repeated at 55 ms at
        // the earliest.
        for (std::size_t i = 1; i < sent_at.size(); ++i) EXPECT_GE(sent_at[i] - sent_at[i - 1], 50ms);
        const auto refused = bench.log.with_key("log.lenz.interface_error");
        EXPECT_EQ(refused.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(refused[0].params.at("message"), packet_text(drive));
        }
    }
}

TEST(LenzStation, PowerFromAnswersAndBroadcasts) {
    Bench bench(std::nullopt, false);
    EXPECT_TRUE(bench.station->track_powers().empty()) << "nothing known while connecting";
    bench.online();
    const auto power = [&] { return bench.station->track_powers().at("lenz"); };
    EXPECT_EQ(power(), TrackPower::On);

    struct Case {
        ByteString bytes;
        TrackPower power;
    };
    // The rows run on one station, so each starts from the power the row before left behind. In a
    // status answer 0x02 alone is an emergency stop, but 0x03 counts as off, so off wins when both
    // bits are set.
    const std::vector<Case> cases{
        {fixture::lenz_broadcast({0x61, 0x00}), TrackPower::Off},
        {fixture::lenz_broadcast({0x61, 0x01}), TrackPower::On},
        {fixture::lenz_broadcast({0x81, 0x00}), TrackPower::EmergencyStop},
        {fixture::lenz_answer({0x62, 0x22, 0x08}), TrackPower::Off},
        {fixture::lenz_answer({0x62, 0x22, 0x02}), TrackPower::EmergencyStop},
        {fixture::lenz_answer({0x62, 0x22, 0x03}), TrackPower::Off},
        {fixture::lenz_broadcast({0x61, 0x02}), TrackPower::Off},
    };
    for (const Case& c : cases) {
        bench.line->put(c.bytes);
        bench.pass(1ms);
        EXPECT_EQ(power(), c.power);
    }
    // The station starts on and turns off in the first, fourth and sixth rows. The seventh says
    // off while it is already off and adds no entry.
    EXPECT_EQ(bench.log.with_key("log.lenz.power_off").size(), 3u) << "logged only when it changed";

    // A broadcast does not answer the message waiting for its answer.
    const std::size_t before = bench.written().size();
    bench.station->set_track_power(true);
    bench.pass(1ms);
    // This broadcast says just what the first order asked for, which makes it the easiest one to
    // take for its answer. Two passes follow, so a second order released one pass late would be
    // seen as well.
    bench.line->put(fixture::lenz_broadcast({0x61, 0x01}));
    bench.station->set_track_power(false);
    bench.pass(1ms);
    bench.pass(1ms);
    EXPECT_EQ(bench.written().size(), before + 1) << "the second order waits for the answer to the first";
}

TEST(LenzStation, RsFeedbackReportsFourInputsOfAModule) {
    Bench bench;
    bench.online();
    // Throws away the 1024 events of the start, so the comparisons below see just what the
    // broadcasts cause.
    bench.events();
    // Byte 0x02 is module 3, counting from 0. In 0x53 the bit 0x10 picks inputs 5 to 8, and the
    // low half, 0011, has inputs 5 and 6 on.
    bench.line->put(fixture::lenz_broadcast({0x42, 0x02, 0x53}));
    bench.pass(1ms);
    EXPECT_EQ(bench.events(), (std::vector<HardwareEvent>{rs_event(3, 5, true), rs_event(3, 6, true)}))
        << "inputs 7 and 8 were already known off";
    const auto last = bench.log.with_key("log.lenz.rs_sensor").back();
    EXPECT_EQ(last.params, (LogParams{{"module", "3"}, {"input", "6"}, {"state", "true"}}));

    // The 6 in 0x46 is the number of data bytes, so three pairs follow. The first repeats the
    // state just reported. The third, with 0x21, is of another type than 0x53 and must not be read
    // as inputs of a module.
    bench.line->put(fixture::lenz_broadcast({0x46, 0x02, 0x53, 0xFF, 0x5F, 0x04, 0x21}));
    bench.pass(1ms);
    EXPECT_TRUE(bench.events().empty()) << "unchanged, module FF and a turnout pair are skipped";
}

TEST(LenzStation, InterfaceAddressAnswers) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> wanted;
        std::optional<ByteString> answer;  // none: never answered
        const char* key;
        LogParams params;
    };
    // An answer counts with or without the prefix 0xFF 0xFE. What decides is the address inside
    // it: 5 confirms a wanted 5, but for a wanted 7 it means the interface kept its own. An
    // unrelated answer ends the question at once and leaves the address unknown.
    const std::vector<Case> cases{
        {"the wanted one", 5, ByteString{0xFF, 0xFE, 0xF2, 0x01, 0x05, 0xF6}, "log.lenz.interface_address_set",
         {{"port", "/dev/ttyUSB0"}, {"address", "5"}}},
        {"without a prefix", 5, ByteString{0xF2, 0x01, 0x05, 0xF6}, "log.lenz.interface_address_set",
         {{"port", "/dev/ttyUSB0"}, {"address", "5"}}},
        {"kept another", 7, ByteString{0xF2, 0x01, 0x05, 0xF6}, "log.lenz.interface_address_refused",
         {{"port", "/dev/ttyUSB0"}, {"address", "5"}, {"wanted", "7"}}},
        {"no answer", 5, std::nullopt, "log.lenz.interface_address_unknown", {{"port", "/dev/ttyUSB0"}}},
        {"another answer", 5, fixture::lenz_answer({0x01, 0x04}), "log.lenz.interface_address_unknown",
         {{"port", "/dev/ttyUSB0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(c.wanted, false);
        bench.pass();
        bench.line->put(fixture::lenz_answer({0x62, 0x22, 0x00}));
        // One pass reads the status answer, which brings the station online, and the next writes
        // the address request. `settle` would not do here, as it would put the scripted answer in
        // place of the row's own.
        bench.pass(1ms);
        bench.pass(1ms);
        ASSERT_EQ(bench.written().back(), xpressnet_interface_address(*c.wanted));
        if (c.answer) bench.line->put(*c.answer);
        // With no answer on the line, the 200 ms of waiting have to run out before the address is
        // given up as unknown.
        bench.pass(c.answer ? 1ms : 200ms);
        const auto lines = bench.log.with_key(c.key);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].params, c.params);
    }
}

TEST(LenzStation, OfflineForEachReasonDropsTheOrders) {
    struct Case {
        const char* name;
        std::function<void(Bench&)> script;
        const char* key;
    };
    // The reasons are told apart by what came in: nothing at all gives no_answer, and bytes that
    // form no message give unreadable. The last row is online first and then has its writes fail.
    const std::vector<Case> cases{
        {"the port never opens", [](Bench& b) { b.line->refuse_opening("No such file or directory"); },
         "log.lenz.offline"},
        {"the port opens, nothing comes", [](Bench&) {}, "log.lenz.no_answer"},
        {"bytes, but no message", [](Bench& b) { b.line->put({0x12, 0x34, 0x56, 0xFF, 0xFE, 0x61, 0x01, 0x00}); },
         "log.lenz.unreadable"},
        {"silence after being online",
         [](Bench& b) {
             b.online();
             b.line->fail_writes("Input/output error");
         },
         "log.lenz.offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(std::nullopt, false);
        c.script(bench);
        bench.station->set_loco_drive(3, 1, true, 128);
        bench.station->set_track_power(true);
        // Steps of 100 ms for at most 4 s, ending as soon as the reason is logged, so the checks
        // below see the station just after it went offline.
        for (int step = 0; step < 40 && bench.log.with_key(c.key).empty(); ++step) bench.pass(100ms);
        EXPECT_EQ(bench.station->station_statuses().at("lenz"), ConnectionState::Offline);
        const auto lines = bench.log.with_key(c.key);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, Severity::Warning);
        EXPECT_EQ(lines[0].params, (LogParams{{"port", "/dev/ttyUSB0"}}));
        EXPECT_FALSE(bench.line->is_open()) << "the port is closed";
        EXPECT_TRUE(bench.station->track_powers().empty());
        // The station keeps its entry with empty details, whereas its track power disappears from
        // the map altogether.
        EXPECT_EQ(bench.station->station_details(), (std::map<std::string, StationDetails>{{"lenz", {}}}));

        // Orders given while nothing can carry them are dropped, and said so.
        const std::size_t written = bench.written().size();
        bench.station->set_track_power(false);
        bench.pass(1ms);
        EXPECT_EQ(bench.written().size(), written);
        const auto dropped = bench.log.with_key("log.lenz.orders_discarded");
        ASSERT_FALSE(dropped.empty());
        // The last entry is compared because the two orders queued earlier can have left an entry
        // of their own before it.
        EXPECT_EQ(dropped.back().params, (LogParams{{"port", "/dev/ttyUSB0"}, {"count", "1"}}));
    }
}

TEST(LenzStation, OrdersQueuedWhenItGoesOfflineAreCounted) {
    Bench bench(std::nullopt, false);
    // The failure is set before the first pass, so the very first status request cannot be
    // written. Opening is refused from then on, and the two orders stay queued until the station
    // gives up.
    bench.line->fail_writes("Input/output error");
    bench.pass();
    EXPECT_EQ(bench.log.with_key("log.lenz.send_failed")[0].params,
              (LogParams{{"port", "/dev/ttyUSB0"}, {"error", "Input/output error"}}));
    bench.line->refuse_opening("Device or resource busy");
    bench.station->set_loco_drive(3, 1, true, 128);
    bench.station->set_track_power(true);
    for (int step = 0; step < 40; ++step) bench.pass(100ms);
    const auto dropped = bench.log.with_key("log.lenz.orders_discarded");
    // Orders waiting in the queue are dropped together, with one entry that carries their number.
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].params, (LogParams{{"port", "/dev/ttyUSB0"}, {"count", "2"}}));
    // The port is refused with the same text throughout the 4 s, so repeated tries must not fill
    // the log.
    EXPECT_EQ(bench.log.with_key("log.lenz.open_failed").size(), 1u) << "one entry per distinct error";
}

// Feedback modules that never answer must not starve the status request that keeps the
// station online: it goes ahead of them, so the station stays online instead of flapping.
TEST(LenzStation, FeedbackRequestsThatAreNeverAnsweredLeaveTheStationOnline) {
    Bench bench;
    std::size_t answered = 0;
    for (int step = 0; step < 1500; ++step) {  // 15 s
        bench.pass(10ms);
        const auto all = bench.written();
        for (; answered < all.size(); ++answered) {
            if (all[answered][0] == 0x42) continue;  // feedback: never answered
            bench.line->put(fixture::lenz_answer_line(fixture::scripted_lenz_answer(all[answered])));
        }
    }
    EXPECT_EQ(bench.station->station_statuses().at("lenz"), ConnectionState::Online);
    // The state at the end would not show a station that went offline and came back in between; a
    // second online entry would.
    EXPECT_EQ(bench.log.with_key("log.lenz.online").size(), 1u);
    EXPECT_TRUE(bench.log.with_key("log.lenz.no_answer").empty());
    EXPECT_TRUE(bench.log.with_key("log.lenz.offline").empty());
}

TEST(LenzStation, AnOrderAnsweredBusyThreeTimesIsAWarning) {
    Bench bench(std::nullopt, false);
    bench.online();
    const ByteString drive = xpressnet_loco_drive(3, 10, true, 28, lenz_long_address_from);
    bench.station->set_loco_drive(3, 10, true, 28);
    for (int step = 0; step < 60; ++step) {
        const std::size_t seen = bench.written().size();
        bench.pass(5ms);
        if (bench.written().size() != seen) bench.line->put(fixture::lenz_answer_line(with_check({0x61, 0x81})));
    }
    const auto busy = bench.log.with_key("log.lenz.busy");
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0].severity, Severity::Warning);
    // The warning comes once, after the third busy answer, and names the frame that was given up.
    EXPECT_EQ(busy[0].params, (LogParams{{"port", "/dev/ttyUSB0"}, {"message", packet_text(drive)}, {"attempts", "3"}}));
}

TEST(LenzStation, OrdersWhileOfflineAreDroppedAndTheLayoutSentAgainOnReturn) {
    Bench bench(std::nullopt, false);
    bench.online();
    bench.station->set_loco_drive(3, 40, false, 128);
    bench.station->set_loco_function(3, 2, LocoFunctionAction::On);
    bench.settle();
    // Nothing is answered in these passes, so the station goes offline by silence, with the drive
    // and F2 already carried out before it.
    for (int step = 0; step < 40 && bench.log.with_key("log.lenz.offline").empty(); ++step) bench.pass(100ms);
    ASSERT_EQ(bench.station->station_statuses().at("lenz"), ConnectionState::Offline);

    bench.station->set_loco_drive(4, 20, true, 128);
    bench.station->set_turnout(5, 1, true);
    // While offline, an order is dropped as it is given, so two orders make two entries. They are
    // still remembered as the wanted state of the layout, which is why both appear among the
    // frames sent on return.
    EXPECT_EQ(bench.log.with_key("log.lenz.orders_discarded").size(), 2u);
    EXPECT_EQ(bench.log.with_key("log.lenz.loco_drive").size(), 1u) << "nothing logged as sent while away";

    const std::size_t before = bench.written().size();
    // Frames written during the silence are marked as answered, or `settle` would now reply to
    // requests made before the port was closed.
    bench.answered = before;
    bench.pass(1s);  // the port opens again
    bench.online();
    const auto sent = bench.written_since(before);
    // The count of 4 logged below is in remembered states, not frames: two drives, one function
    // group and one turnout. The turnout takes two frames, on and off, so five are looked for.
    // Other start-up frames may lie between them.
    for (const ByteString& frame : {xpressnet_loco_drive(3, 40, false, 128, lenz_long_address_from),
                                    xpressnet_loco_drive(4, 20, true, 128, lenz_long_address_from),
                                    xpressnet_function_group(3, 0x20, 0x02, lenz_long_address_from),
                                    *xpressnet_accessory(5, 1, true), *xpressnet_accessory(5, 1, false)}) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), frame), sent.end()) << packet_text(frame);
    }
    const auto resent = bench.log.with_key("log.lenz.state_resent");
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].params, (LogParams{{"port", "/dev/ttyUSB0"}, {"count", "4"}}));
}

// Fits the `answer` parameter of `run`, which still moves past a frame that gets no reply.
std::optional<ByteString> never_answered(const ByteString&) { return std::nullopt; }
std::optional<ByteString> as_scripted(const ByteString& frame) { return fixture::scripted_lenz_answer(frame); }
// A live interface whose command station does not answer it.
std::optional<ByteString> station_unreachable(const ByteString&) { return with_check({0x01, 0x02}); }

// The layout must end up as last ordered whatever happened to the orders on the way: lost in a
// silence, forgotten by a station that restarted, cut off with the port, refused by an interface
// that lost its station. A stop by the program holds, unless the station itself says it runs.
TEST(LenzStation, OutagesRestartsAndReopenedPortsEndWithTheLayoutAsOrdered) {
    struct Case {
        const char* name;
        std::function<void(Bench&)> disrupt;
        bool power_off_again;
        const char* reported;  // a warning that says what happened, or none
    };
    const std::vector<Case> cases{
        {"a silence of 1 s", [](Bench& b) { b.run(1000ms, never_answered); }, true, "log.lenz.no_reply"},
        {"a restart under 1 s",
         [](Bench& b) {
             // Down over the time of a status request, which is all that shows it.
             b.run_to_status_request(as_scripted);
             // The orders are answered in this time, so the station has no reason to repeat them
             // yet. The silence that follows runs from 950 to 1850 ms after the status request, to
             // cover the next one.
             b.run(950ms, as_scripted);
             b.run(900ms, never_answered);
         },
         true, nullptr},
        {"a restart that says it runs again",
         [](Bench& b) {
             // The power order goes out and is answered before the broadcast, so the later "power
             // on" is news from the station and overrides the stop.
             b.run(100ms, as_scripted);
             b.line->put(fixture::lenz_broadcast({0x61, 0x01}));
         },
         false, nullptr},
        {"the port gone for 0.5 s",
         [](Bench& b) {
             b.run(100ms, as_scripted);
             b.line->unplug();
             b.run(500ms, never_answered);
             b.line->plug_in();
         },
         true, nullptr},
        {"only error answers for 6 s", [](Bench& b) { b.run(6000ms, station_unreachable); }, true,
         "log.lenz.error_answers"},
    };
    const ByteString drive = xpressnet_loco_drive(3, 40, false, 128, lenz_long_address_from);
    // Functions switched off have to be restored as well, as a station may still have F0 on from
    // the first order.
    const ByteString f0_off = xpressnet_function_group(3, 0x20, 0x00, lenz_long_address_from);
    const ByteString thrown = *xpressnet_accessory(5, 1, true);
    const ByteString power_off = xpressnet_track_power(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(std::nullopt, false);
        bench.online();
        // The layout is first brought to other values, so the frames looked for later cannot come
        // from this stage: 60 forward becomes 40 in reverse, and F0 goes from on to off.
        bench.station->set_loco_drive(3, 60, true, 128);
        bench.station->set_loco_function(3, 0, LocoFunctionAction::On);
        bench.settle();

        bench.station->set_loco_drive(3, 40, false, 128);
        bench.station->set_loco_function(3, 0, LocoFunctionAction::Off);
        bench.station->set_turnout(5, 1, true);
        bench.station->set_track_power(false);
        // No pass lies between the orders and the disruption, so they are still queued when it
        // begins and can be caught by it.
        c.disrupt(bench);
        // Counting starts after the disruption: a frame that went out during it does not show that
        // the layout was restored.
        const std::size_t after = bench.written().size();
        bench.run(2000ms, as_scripted);

        const auto sent = bench.written_since(after);
        const auto carried = [&](const ByteString& frame) { return std::find(sent.begin(), sent.end(), frame) != sent.end(); };
        EXPECT_TRUE(carried(drive));
        EXPECT_TRUE(carried(f0_off));
        EXPECT_TRUE(carried(thrown));
        // Compared both ways, so sending the stop again is a failure when the station itself has
        // said that it runs.
        EXPECT_EQ(carried(power_off), c.power_off_again);
        EXPECT_FALSE(bench.log.with_key("log.lenz.state_resent").empty());
        if (c.reported) {
            const auto lines = bench.log.with_key(c.reported);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].severity, Severity::Warning);
        }
        EXPECT_EQ(bench.station->station_statuses().at("lenz"), ConnectionState::Online);
    }
}

TEST(LenzStation, AnOrderNeverAnsweredIsSentThreeTimesThenReported) {
    Bench bench(std::nullopt, false);
    bench.online();
    const std::size_t before = bench.written().size();
    bench.station->set_loco_drive(3, 10, true, 28);
    // Long enough for three sends and the report, with the exact count below catching a fourth
    // send within it.
    bench.run(700ms, never_answered);
    const ByteString drive = xpressnet_loco_drive(3, 10, true, 28, lenz_long_address_from);
    const auto sent = bench.written_since(before);
    // Counts the drive frame itself, because other frames such as status requests may fall into
    // the same time.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), drive), 3);
    const auto lost = bench.log.with_key("log.lenz.no_reply");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].params, (LogParams{{"port", "/dev/ttyUSB0"}, {"message", packet_text(drive)}, {"attempts", "3"}}));
}

}  // namespace
}  // namespace velmora
