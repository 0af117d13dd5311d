/*
 * Runs a Z21Station, thread included, against a scripted Z21 in memory. Tests give orders or
 * inject datagrams, then look at what was sent, at the sensor events and at the recorded log
 * lines. Since the station works on its own thread, a check usually follows a wait for a datagram,
 * event or log line that must come after the thing checked. Bench uses real time with short
 * periods; ClockedBench moves a clock by hand for outages shorter than the offline limit. Stations
 * must be dropped and their threads seen to end before a test is over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/hardware_event_wait.hpp"
#include "fixtures/log_recorder.hpp"
#include "fixtures/scripted_z21.hpp"
#include "stations/lenz/lenz_station.hpp"
#include "stations/station_drivers.hpp"
#include "stations/z21/z21_messages.hpp"
#include "stations/z21/z21_station.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixture::LogRecorder;
using fixture::next_event;
using fixture::InMemoryZ21;

constexpr auto deadline = 10s;
using Clock = std::chrono::steady_clock;

HardwareEvent rbus_event(std::uint8_t module, std::uint8_t input, bool active) {
    return {SensorAddress::rbus(module, input), active, EventOrigin::Hardware};
}

// A station against the scripted Z21 in memory, on short timings: keep-alive every 30 ms,
// offline after 300 ms of silence.
struct Bench {
    std::shared_ptr<InMemoryZ21> z21 = std::make_shared<InMemoryZ21>();
    LogRecorder log;
    // Filled by start() when there is a sender; dereferencing it in a test without one is
    // undefined.
    std::optional<HardwareEventReceiver> rx;
    std::unique_ptr<Z21Station> station;
    // Copied into the setup by start(), so a test that wants another value builds the bench with
    // start = false and sets it first.
    std::chrono::milliseconds offline_after = 300ms;

    // With start = false nothing runs yet, which lets a test script the Z21 before the station's
    // first datagram. The parameter hides the method of the same name, hence this->.
    explicit Bench(bool with_sender = true, bool start = true) {
        if (start) this->start(with_sender);
    }
    // Dropping the station does not join its thread, so the bench waits until the log sink is let
    // go, the sign that the thread has ended. A test may have dropped the station already; reset()
    // then does nothing.
    ~Bench() {
        station.reset();
        EXPECT_TRUE(log.wait_until_released()) << "the station's thread did not end";
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
    void start(bool with_sender) {
        StationSetup setup;
        setup.id = "z21";
        setup.kind = Z21Endpoint{"127.0.0.1", default_z21_port};
        if (with_sender) {
            auto [tx, receiver] = make_channel<HardwareEvent>();
            setup.events = std::move(tx);
            rx.emplace(std::move(receiver));
        }
        setup.status_period = 30ms;
        setup.offline_after = offline_after;
        setup.created = std::chrono::steady_clock::now();
        station = std::make_unique<Z21Station>(setup, Z21Options{z21->connector(), log.sink(), {}});
    }
    // ASSERT_TRUE needs a function returning void and on a timeout leaves only this helper, so the
    // calling test runs on.
    void wait_online() { ASSERT_TRUE(log.wait_for("log.z21.online")); }
};

TEST(Z21Station, SubscribesToRbusOnlyWithASender) {
    for (bool with_sender : {false, true}) {
        SCOPED_TRACE(with_sender);
        Bench bench(with_sender);
        // Byte 2 is the low byte of the header; the size check comes first so that a shorter
        // datagram is not read past its end.
        const auto flags = bench.z21->wait_for_sent(
            [](const ByteString& d) { return d.size() > 2 && d[2] == z21_set_broadcast_flags_id; });
        ASSERT_TRUE(flags);
        EXPECT_EQ(bench.z21->sent()[*flags],
                  z21_set_broadcast_flags(with_sender ? z21_flags_with_rbus : z21_flags_basic));
        const auto sent = bench.z21->sent();
        EXPECT_EQ(std::vector<ByteString>(sent.begin(), sent.begin() + 4),
                  (std::vector<ByteString>{z21_get_serial_number(), z21_get_status(), z21_get_broadcast_flags(),
                                           sent[*flags]}))
            << "the keep-alive order: the flags are asked for before they are set again";

        bench.wait_online();
        const std::size_t after_online = bench.z21->sent().size();
        // A full keep-alive round after going online: the R-Bus re-read would be sent by now.
        ASSERT_TRUE(bench.z21->wait_for_sent(z21_get_serial_number(), after_online));
        const auto all = bench.z21->sent();
        const bool read_rbus = std::find(all.begin(), all.end(), z21_rmbus_getdata(0)) != all.end();
        EXPECT_EQ(read_rbus, with_sender);
    }
}

TEST(Z21Station, RbusReportsEveryInputFirstThenOnlyChanges) {
    Bench bench(true, false);
    std::array<std::uint8_t, 10> group0{};
    group0[0] = 0x01;  // module 1, input 1
    bench.z21->set_rbus(0, group0);
    bench.start(true);
    bench.wait_online();

    // The re-read on going online: group 0 then group 1, every input of each, in order.
    for (std::uint8_t module = 1; module <= 20; ++module) {
        // 20 modules of 8 inputs make 160 reports, inactive inputs included, because nothing is
        // known before the first read.
        for (std::uint8_t input = 1; input <= 8; ++input) {
            const bool active = module == 1 && input == 1;
            ASSERT_EQ(next_event(*bench.rx), rbus_event(module, input, active)) << int(module) << "/" << int(input);
        }
    }
    EXPECT_EQ(bench.log.with_key("log.z21.rbus_sensor").size(), 160u);

    // The same group again reports nothing; a flipped bit reports just that input.
    bench.z21->inject(fixture::rbus_datachanged(0, group0));
    std::array<std::uint8_t, 10> group1{};
    // Group 1 starts at module 11, so index 9 is module 20, and bit 7 is input 8.
    group1[9] = 0x80;
    bench.z21->inject(fixture::rbus_datachanged(1, group1));
    // Events come in order, so getting this one next also shows that the repeated group 0 gave
    // none.
    EXPECT_EQ(next_event(*bench.rx), rbus_event(20, 8, true));
    const auto last = bench.log.with_key("log.z21.rbus_sensor").back();
    EXPECT_EQ(last.params, (LogParams{{"module", "20"}, {"input", "8"}, {"state", "true"}}));
    EXPECT_EQ(last.severity, Severity::Debug);

    // Groups beyond 1 are not R-Bus groups of a Z21.
    bench.z21->inject(fixture::rbus_datachanged(2, {0xFF}));
    // Index 0 is module 11 and 0x02 is input 2. The 0x80 of module 20 is still set, so 11/2 is the
    // one change, and its arrival next shows that group 2 was dropped.
    group1[0] = 0x02;
    bench.z21->inject(fixture::rbus_datachanged(1, group1));
    EXPECT_EQ(next_event(*bench.rx), rbus_event(11, 2, true));
}

TEST(Z21Station, WithoutASenderRbusIsIgnored) {
    Bench bench(false);
    bench.wait_online();
    bench.z21->inject(fixture::rbus_datachanged(0, {0xFF}));
    bench.z21->inject(fixture::lan_x_datagram({0x81, 0x00, 0x81}));  // what must come next
    // Datagrams are handled in order, so once this line appears the R-Bus one has been dealt with,
    // and an empty sensor log means it was ignored.
    ASSERT_TRUE(bench.log.wait_for("log.z21.emergency_stop"));
    EXPECT_TRUE(bench.log.with_key("log.z21.rbus_sensor").empty());
}

TEST(Z21Station, OnePacketOfTwoDatagramsIsHandledInOrder) {
    Bench bench;
    bench.wait_online();
    // Takes out the reports of the first read, so that the next event comes from the packet below.
    for (int i = 0; i < 160; ++i) ASSERT_TRUE(next_event(*bench.rx));
    ASSERT_TRUE(bench.log.wait_for("log.z21.power_on"));

    bench.z21->inject(fixture::concatenated(
        {fixture::lan_x_datagram({0x81, 0x00, 0x81}), fixture::rbus_datachanged(0, {0x01})}));
    EXPECT_EQ(next_event(*bench.rx), rbus_event(1, 1, true));
    const auto keys = bench.log.keys();
    const auto stop = std::find(keys.begin(), keys.end(), "log.z21.emergency_stop");
    ASSERT_NE(stop, keys.end());
    // The search starts at the stop, past the 160 sensor lines of the first read; a distance of 1
    // means nothing was logged in between.
    EXPECT_EQ(std::find(stop, keys.end(), "log.z21.rbus_sensor") - stop, 1) << "power, then the sensor";
}

TEST(Z21Station, APowerStateIsLoggedWhenItChanges) {
    // Silent at first, so that the station cannot have answered before the test looks.
    Bench bench(true, false);
    bench.z21->set_answering(false);
    bench.start(true);
    ASSERT_TRUE(bench.z21->wait_for_sent(z21_get_status()));
    EXPECT_TRUE(bench.station->track_powers().empty()) << "nothing known while connecting";
    bench.z21->set_answering(true);
    bench.wait_online();
    ASSERT_TRUE(bench.log.wait_for("log.z21.power_on"));
    EXPECT_EQ(bench.station->track_powers(), (std::map<std::string, TrackPower>{{"z21", TrackPower::On}}));
    EXPECT_EQ(bench.station->station_statuses(),
              (std::map<std::string, ConnectionState>{{"z21", ConnectionState::Online}}));

    // The station's status agrees with the broadcasts from here on, so only they change it.
    bench.z21->set_status(0x04);
    // Two equal broadcasts and one with a wrong check byte must together give a single log line.
    bench.z21->inject(fixture::lan_x_datagram({0x61, 0x08, 0x69}));
    bench.z21->inject(fixture::lan_x_datagram({0x61, 0x08, 0x69}));
    bench.z21->inject(fixture::lan_x_datagram({0x61, 0x08, 0x68}));  // a bad check byte
    ASSERT_TRUE(bench.log.wait_for("log.z21.short_circuit"));
    bench.z21->set_status(0x01);
    bench.z21->inject(fixture::lan_x_datagram({0x81, 0x00, 0x81}));
    // Waiting for the later broadcast ensures the repeats before it were handled by the time the
    // lines are counted.
    ASSERT_TRUE(bench.log.wait_for("log.z21.emergency_stop"));
    const auto shorts = bench.log.with_key("log.z21.short_circuit");
    ASSERT_EQ(shorts.size(), 1u);
    EXPECT_EQ(shorts[0].severity, Severity::Error);
    EXPECT_EQ(shorts[0].params, (LogParams{{"host", "127.0.0.1"}, {"port", "21105"}}));
    EXPECT_EQ(bench.log.with_key("log.z21.power_on").size(), 1u);
}

TEST(Z21Station, OrdersGoOutAsExactDatagramsAndAreLogged) {
    // The test does not wait for the station to be online: orders go out while it is still
    // connecting too.
    Bench bench;
    struct Case {
        const char* key;
        std::function<void(Z21Station&)> order;
        ByteString datagram;
        LogParams params;
    };
    // The log counts outputs from 1, so output 1 of the call appears as 2 in the text.
    const std::vector<Case> cases{
        {"log.z21.track_power", [](Z21Station& s) { s.set_track_power(true); }, z21_set_track_power(true),
         {{"state", "ON"}, {"packet", "[07, 00, 40, 00, 21, 81, A0]"}}},
        {"log.z21.loco_drive", [](Z21Station& s) { s.set_loco_drive(3, 0, true, 128); },
         {0x0A, 0x00, 0x40, 0x00, 0xE4, 0x13, 0x00, 0x03, 0x80, 0x74},
         {{"address", "3"}, {"speed", "0"}, {"direction", "FWD"}, {"packet", "[0A, 00, 40, 00, E4, 13, 00, 03, 80, 74]"}}},
        {"log.z21.loco_function", [](Z21Station& s) { s.set_loco_function(200, 5, LocoFunctionAction::Toggle); },
         z21_set_loco_function(200, 5, LocoFunctionAction::Toggle),
         {{"address", "200"}, {"index", "5"}, {"value", "Toggle"},
          {"packet", packet_text(z21_set_loco_function(200, 5, LocoFunctionAction::Toggle))}}},
        {"log.z21.set_turnout", [](Z21Station& s) { s.set_turnout(1, 1, true); },
         {0x09, 0x00, 0x40, 0x00, 0x53, 0x00, 0x00, 0x89, 0xDA},
         {{"address", "1"}, {"output", "2"}, {"activate", "ACTIVATE"}, {"packet", "[09, 00, 40, 00, 53, 00, 00, 89, DA]"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::size_t before = bench.z21->sent().size();
        c.order(*bench.station);
        EXPECT_TRUE(bench.z21->wait_for_sent(c.datagram, before));
        const auto lines = bench.log.with_key(c.key);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, Severity::Info);
        EXPECT_EQ(lines[0].params, c.params);
    }
    // One line per order, so the keep-alives running meanwhile must not be logged under this key.
    EXPECT_EQ(bench.log.with_key("log.z21.packet_sent").size(), cases.size());
    EXPECT_EQ(bench.z21->connections(), 1u) << "one socket shared by the thread and the orders";
}

TEST(Z21Station, SilenceMakesItOfflineAndAnAnswerOnlineWithAReread) {
    Bench bench;
    bench.wait_online();
    for (int i = 0; i < 160; ++i) ASSERT_TRUE(next_event(*bench.rx));

    bench.z21->set_answering(false);
    ASSERT_TRUE(bench.log.wait_for("log.z21.offline"));
    EXPECT_EQ(bench.log.with_key("log.z21.offline")[0].severity, Severity::Warning);
    EXPECT_EQ(bench.station->station_statuses().at("z21"), ConnectionState::Offline);
    EXPECT_TRUE(bench.station->track_powers().empty()) << "the power state is forgotten";

    const std::size_t before = bench.z21->sent().size();
    bench.z21->set_answering(true);
    // The 2 asks for the second such line, as the first dates from the start.
    ASSERT_TRUE(bench.log.wait_for("log.z21.online", 2));
    const auto group0 = bench.z21->wait_for_sent(z21_rmbus_getdata(0), before);
    ASSERT_TRUE(group0);
    // Searched from group 0's position, which pins the order of the two requests.
    EXPECT_TRUE(bench.z21->wait_for_sent(z21_rmbus_getdata(1), *group0));
    // The snapshots were forgotten too: every input is reported again.
    for (int i = 0; i < 160; ++i) ASSERT_TRUE(next_event(*bench.rx)) << i;
    // Power counts as changed because the offline spell erased it, though the Z21 reported on
    // before and after.
    EXPECT_EQ(bench.log.wait_for("log.z21.power_on", 2), true) << "power is known again";
}

TEST(Z21Station, NeverHearingFromTheStationIsOffline) {
    Bench bench(true, false);
    bench.z21->set_answering(false);
    // Long enough for the test to look before the silence counts on a busy machine.
    bench.offline_after = 2s;
    bench.start(true);
    EXPECT_EQ(bench.station->station_statuses().at("z21"), ConnectionState::Connecting);
    ASSERT_TRUE(bench.log.wait_for("log.z21.offline"));
    EXPECT_TRUE(bench.log.with_key("log.z21.online").empty());
}

TEST(Z21Station, DroppingLogsOffWhenASocketExists) {
    Bench bench;
    ASSERT_TRUE(bench.z21->wait_for_sent(z21_get_serial_number()));
    const std::size_t before = bench.z21->sent().size();
    // The thread may send more keep-alives meanwhile, so the logoff is searched for and not
    // expected as the very next datagram.
    bench.station.reset();
    EXPECT_TRUE(bench.z21->wait_for_sent(z21_logoff(), before));

    Bench unreachable(true, false);
    unreachable.z21->refuse_connections("Network is unreachable");
    unreachable.start(true);
    unreachable.station->set_track_power(false);
    // Read without a wait, so the failure must be logged by the time set_track_power returns.
    const auto failures = unreachable.log.with_key("log.z21.bind_failed");
    ASSERT_EQ(failures.size(), 1u) << "the order is lost and said so";
    EXPECT_EQ(failures[0].params, (LogParams{{"error", "Network is unreachable"}}));
    unreachable.station.reset();
    EXPECT_TRUE(unreachable.z21->sent().empty()) << "no socket, no logoff";
}

// Masking would drive another locomotive (20000 as 3616) or every locomotive (0), wrapping
// another function (F64 as F0): such orders are refused with a warning and nothing is sent.
TEST(Z21Station, OrdersTheMessageCannotCarryAreRefusedNotWrapped) {
    Bench bench;
    bench.wait_online();
    struct Case {
        const char* key;
        std::function<void(Z21Station&)> order;
        LogParams params;
    };
    // A locomotive address has 14 bits and a function number 6. 20000 & 0x3FFF is 3616, 16384 is
    // the first address to wrap to 0, and 64 & 0x3F is 0.
    const std::vector<Case> cases{
        {"log.z21.address_unsupported", [](Z21Station& s) { s.set_loco_drive(20000, 40, true, 128); },
         {{"address", "20000"}}},
        {"log.z21.address_unsupported", [](Z21Station& s) { s.set_loco_drive(0, 40, true, 128); }, {{"address", "0"}}},
        {"log.z21.address_unsupported", [](Z21Station& s) { s.set_loco_function(16384, 1, LocoFunctionAction::On); },
         {{"address", "16384"}}},
        {"log.z21.function_unsupported", [](Z21Station& s) { s.set_loco_function(3, 64, LocoFunctionAction::On); },
         {{"address", "3"}, {"index", "64"}}},
    };
    const auto is_order = [](const ByteString& d) { return d.size() == 10 && d[4] == 0xE4; };
    for (const Case& c : cases) c.order(*bench.station);
    // 63 is the highest function that fits. It is sent last, so its arrival means a refused order
    // would have been seen before it.
    bench.station->set_loco_function(3, 63, LocoFunctionAction::On);
    ASSERT_TRUE(bench.z21->wait_for_sent(z21_set_loco_function(3, 63, LocoFunctionAction::On)));
    const auto sent = bench.z21->sent();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), is_order), 1) << "only F63 went out";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto lines = bench.log.with_key(cases[i].key);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const fixture::LogLine& l) {
            return l.severity == Severity::Warning && l.params == cases[i].params;
        });
        EXPECT_TRUE(found) << i;
    }
    EXPECT_TRUE(bench.log.with_key("log.z21.loco_drive").empty());
}

// Today's decoders swap lights and sound at every stop that says "forward".
TEST(Z21Station, StoppingALocomotiveThatRanInReverseKeepsItsDirection) {
    Bench bench;
    bench.station->set_loco_drive(3, 40, false, 128);
    // Asks for speed 0 forwards; the station must replace the direction with that of the last
    // movement, here reverse.
    bench.station->set_loco_drive(3, 0, true, 128);
    ASSERT_TRUE(bench.z21->wait_for_sent(z21_set_loco_drive(3, 0, false, 128)));
    EXPECT_EQ(bench.log.with_key("log.z21.loco_drive").back().params.at("direction"), "REV");
}

TEST(Z21Station, OrdersWhileOfflineAreDroppedAndTheLayoutIsSentAgainOnReturn) {
    Bench bench;
    bench.wait_online();
    // Speed 20 forwards is replaced while offline, so the return must bring 40 in reverse, the
    // latest order.
    bench.station->set_loco_drive(3, 20, true, 128);
    bench.z21->set_answering(false);
    ASSERT_TRUE(bench.log.wait_for("log.z21.offline"));

    const std::size_t before = bench.z21->sent().size();
    bench.station->set_loco_drive(3, 40, false, 128);
    bench.station->set_loco_function(3, 5, LocoFunctionAction::On);
    bench.station->set_turnout(7, 1, true);
    bench.station->set_turnout(7, 1, false);
    bench.station->set_track_power(false);
    const auto dropped = bench.log.with_key("log.z21.orders_discarded");
    // Five orders give five lines of count 1; they are not gathered into one.
    ASSERT_EQ(dropped.size(), 5u);
    EXPECT_EQ(dropped[0].severity, Severity::Warning);
    EXPECT_EQ(dropped[0].params, (LogParams{{"host", "127.0.0.1"}, {"port", "21105"}, {"count", "1"}}));
    EXPECT_EQ(bench.log.with_key("log.z21.loco_drive").size(), 1u) << "nothing logged as sent while away";
    const auto sent = bench.z21->sent();
    // 0xE4 starts locomotive orders and 0x53 turnout orders; keep-alives may still go out and are
    // let through.
    EXPECT_TRUE(std::none_of(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end(),
                             [](const ByteString& d) { return d.size() > 4 && (d[4] == 0xE4 || d[4] == 0x53); }));

    bench.z21->set_answering(true);
    ASSERT_TRUE(bench.log.wait_for("log.z21.state_resent"));
    // Each search below starts at the previous hit, so drive, function and turnout must come in
    // this order.
    const auto drive = bench.z21->wait_for_sent(z21_set_loco_drive(3, 40, false, 128), before);
    ASSERT_TRUE(drive);
    const auto function = bench.z21->wait_for_sent(z21_set_loco_function(3, 5, LocoFunctionAction::On), *drive);
    ASSERT_TRUE(function);
    const auto thrown = bench.z21->wait_for_sent(z21_set_turnout(7, 1, true), *function);
    ASSERT_TRUE(thrown);
    EXPECT_TRUE(bench.z21->wait_for_sent(z21_set_turnout(7, 1, false), *thrown)) << "released as a pulse";
    // Four: power, drive, function and turnout. The turnout's release belongs to its pulse and
    // adds nothing to the count, although it is a datagram of its own.
    EXPECT_EQ(bench.log.with_key("log.z21.state_resent")[0].params,
              (LogParams{{"host", "127.0.0.1"}, {"port", "21105"}, {"count", "4"}}))
        << "the power off ordered while it was away, then the layout";
    // Searched from before, not from the drive, because the power order goes ahead of the layout.
    EXPECT_TRUE(bench.z21->wait_for_sent(z21_set_track_power(false), before));
}

TEST(Z21Station, LeavingTheLayoutStopsTheMovingLocomotivesThenLogsOff) {
    Bench bench;
    bench.wait_online();
    bench.station->set_loco_drive(3, 40, false, 128);
    bench.station->set_loco_drive(4, 30, true, 128);
    bench.station->set_loco_drive(4, 0, true, 128);
    const std::size_t before = bench.z21->sent().size();
    bench.station.reset();
    // Read straight after reset() without waiting: the stop and the logoff must be out by the time
    // the destructor returns.
    const auto sent = bench.z21->sent();
    const std::vector<ByteString> after(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end());
    const std::vector<ByteString> expected{z21_set_loco_drive(3, 0, false, 128), z21_logoff()};
    std::vector<ByteString> orders;
    for (const ByteString& d : after) {
        // Keep-alives that slip in are skipped, but locomotive orders of whatever kind are kept,
        // so a needless stop for locomotive 4 would show.
        if (d == expected[0] || d == expected[1] || (d.size() > 4 && d[4] == 0xE4)) orders.push_back(d);
    }
    EXPECT_EQ(orders, expected) << "locomotive 4 stands already";
}

// A station on the real timings (keep-alive every second, offline after 3 s) and a clock the
// test moves; each move lets the thread handle everything before the test goes on.
struct ClockedBench {
    std::shared_ptr<InMemoryZ21> z21 = std::make_shared<InMemoryZ21>();
    LogRecorder log;
    // Written by the test and read by the station's thread through the clock function, hence
    // atomic.
    std::atomic<std::int64_t> elapsed_ns{0};
    Clock::time_point start = Clock::now();
    std::unique_ptr<Z21Station> station;

    ClockedBench() {
        // No events sender is set, so these tests run without R-Bus. The periods keep
        // StationSetup's defaults.
        StationSetup setup;
        setup.id = "z21";
        setup.kind = Z21Endpoint{"127.0.0.1", default_z21_port};
        setup.created = start;
        station = std::make_unique<Z21Station>(
            setup, Z21Options{z21->connector(), log.sink(), [this] { return start + std::chrono::nanoseconds(elapsed_ns.load()); }});
        // Moves no time; it lets the thread finish its first round before the test begins.
        advance(0ms);
    }
    ~ClockedBench() {
        // The clock function reads members of this bench through its pointer, so the thread must
        // end before they are destroyed.
        station.reset();
        EXPECT_TRUE(log.wait_until_released()) << "the station's thread did not end";
    }
    ClockedBench(const ClockedBench&) = delete;
    ClockedBench& operator=(const ClockedBench&) = delete;

    void advance(std::chrono::milliseconds by) {
        // The time moves before the thread is woken; the other way round it would still see the
        // old time and find nothing due.
        elapsed_ns += std::chrono::nanoseconds(by).count();
        z21->wake_and_wait_idle();
    }
    // In steps of 100 ms, as the thread would wake.
    void run(std::chrono::milliseconds duration) {
        // Steps well below the one-second keep-alive let each round fall due in its turn instead
        // of several at once. A remainder is rounded up: 250 ms runs three steps.
        for (auto t = 0ms; t < duration; t += 100ms) advance(100ms);
    }
};

fixture::Z21ScriptedLoco driven(std::uint8_t speed, bool forward, std::uint32_t functions) {
    // The high bit of the speed byte means forwards: 61 (0x3D) forwards is 0xBD, and in reverse
    // 0x3D. Bit n of functions stands for Fn.
    return {4, static_cast<std::uint8_t>((forward ? 0x80 : 0x00) | speed), functions};
}

// Whatever happened to the station or the orders on the way, it ends up driving the layout as
// last ordered, a stop by the program included.
TEST(Z21Station, ShortOutagesAndFastRestartsEndWithTheLayoutAsOrdered) {
    struct Case {
        const char* name;
        std::function<void(ClockedBench&)> disrupt;
    };
    // Each case must end with locomotive 3 at 41 in reverse and F0 off. None of them orders F5 or
    // the power again, so where the Z21 forgets those the station has to supply them from memory.
    const std::vector<Case> cases{
        {"a silence of 1 s, with orders given in it",
         [](ClockedBench& b) {
             // One second is below the 3 s limit, so these orders are sent into the silence rather
             // than discarded as they would be offline.
             b.z21->set_answering(false);
             b.station->set_loco_drive(3, 41, false, 128);
             b.station->set_loco_function(3, 0, LocoFunctionAction::Off);
             b.run(1000ms);
             b.z21->set_answering(true);
         }},
        {"a restart in 0.5 s",
         [](ClockedBench& b) {
             b.z21->set_answering(false);
             b.z21->restart();
             b.run(500ms);
             b.z21->set_answering(true);
             b.station->set_loco_drive(3, 41, false, 128);
             b.station->set_loco_function(3, 0, LocoFunctionAction::Off);
         }},
        {"a restart between two keep-alives",
         [](ClockedBench& b) {
             b.station->set_loco_drive(3, 41, false, 128);
             b.station->set_loco_function(3, 0, LocoFunctionAction::Off);
             b.run(300ms);
             b.z21->restart();
         }},
        {"a station that forgot its locomotives but not its clients",
         [](ClockedBench& b) {
             b.station->set_loco_drive(3, 41, false, 128);
             b.run(300ms);
             b.z21->forget_locomotives();
             // This order goes to a Z21 that no longer knows the speed or F5; it must not pass for
             // a complete state.
             b.station->set_loco_function(3, 0, LocoFunctionAction::Off);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockedBench bench;
        bench.station->set_loco_drive(3, 61, true, 128);
        bench.station->set_loco_function(3, 0, LocoFunctionAction::On);
        bench.station->set_loco_function(3, 5, LocoFunctionAction::On);
        bench.station->set_track_power(false);
        bench.run(2000ms);
        // 0x21 is F0 (bit 0) plus F5 (bit 5).
        ASSERT_EQ(bench.z21->loco(3), driven(61, true, 0x21));
        ASSERT_TRUE(bench.log.with_key("log.z21.state_resent").empty()) << "nothing lost yet";

        c.disrupt(bench);
        // Counted after the disruption, so the power off given at the start cannot satisfy the
        // search below.
        const std::size_t after = bench.z21->sent().size();
        bench.run(3000ms);
        EXPECT_EQ(bench.z21->loco(3), driven(41, false, 0x20));
        EXPECT_FALSE(bench.log.with_key("log.z21.state_resent").empty());
        const auto sent = bench.z21->sent();
        EXPECT_NE(std::find(sent.begin() + static_cast<std::ptrdiff_t>(after), sent.end(), z21_set_track_power(false)),
                  sent.end())
            << "the program's power off holds";
        EXPECT_TRUE(bench.log.with_key("log.z21.offline").empty()) << "never long enough to be offline";
    }
}

TEST(Z21Station, AnOrderTheStationNeverShowsDoneIsSentThreeTimesThenReported) {
    ClockedBench bench;
    bench.run(1000ms);
    bench.z21->set_answering(false);
    const std::size_t before = bench.z21->sent().size();
    bench.station->set_loco_drive(3, 61, true, 128);
    // Two seconds suffice for the first sending, two repeats and the report, and stay under the 3
    // s after which the station would be offline.
    bench.run(2000ms);
    const auto sent = bench.z21->sent();
    EXPECT_EQ(std::count(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end(), z21_set_loco_drive(3, 61, true, 128)), 3);
    const auto unconfirmed = bench.log.with_key("log.z21.order_unconfirmed");
    ASSERT_EQ(unconfirmed.size(), 1u);
    EXPECT_EQ(unconfirmed[0].severity, Severity::Warning);
    EXPECT_EQ(unconfirmed[0].params.at("packet"), packet_text(z21_set_loco_drive(3, 61, true, 128)));
}

// The names of this process's threads.
std::vector<std::string> thread_names() {
    std::vector<std::string> names;
    // Linux lists a process's threads here as directories, with the name in comm.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread may end between the listing and the read; it is then left out.
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

TEST(Z21Station, TheThreadIsNamedAfterTheStationWithinLinuxLimit) {
    auto z21 = std::make_shared<InMemoryZ21>();
    StationSetup setup;
    setup.id = "a-very-long-station-id";
    setup.kind = Z21Endpoint{"127.0.0.1", default_z21_port};
    setup.created = std::chrono::steady_clock::now();
    LogRecorder log;
    auto station = std::make_unique<Z21Station>(setup, Z21Options{z21->connector(), log.sink(), {}});
    ASSERT_TRUE(z21->wait_for_sent(z21_get_serial_number())) << "the thread runs";
    const auto names = thread_names();
    // Linux allows 15 characters and a closing zero byte: the prefix z21- takes 4, which leaves 11
    // of the id.
    EXPECT_NE(std::find(names.begin(), names.end(), "z21-a-very-long"), names.end());
    station.reset();
    EXPECT_TRUE(log.wait_until_released()) << "the station's thread did not end";
}

TEST(Z21Station, TheBuiltInDriversMakeAZ21ForAZ21Entry) {
    StationSetup setup;
    setup.id = "z21";
    // Nothing listens there; the station only ever sends to loopback.
    setup.kind = Z21Endpoint{"127.0.0.1", 9};
    setup.created = std::chrono::steady_clock::now();
    const StationDriverMaker make = built_in_station_drivers();
    auto station = make(setup);
    EXPECT_NE(dynamic_cast<Z21Station*>(station.get()), nullptr);
    // The same id with another kind: the maker goes by the kind, and the thread names below differ
    // by it too.
    setup.kind = LenzEndpoint{"", std::nullopt};
    auto lenz = make(setup);
    EXPECT_NE(dynamic_cast<LenzStation*>(lenz.get()), nullptr) << "on a serial port that does not open";

    // Their threads must be gone before the process ends and takes the libraries' state with it.
    // Both are seen running first: a thread not started yet would pass for one that has ended.
    const auto seen = [](const char* name) {
        const auto names = thread_names();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const auto both = [&] { return seen("z21-z21") && seen("lenz-z21"); };
    const auto started_until = std::chrono::steady_clock::now() + deadline;
    while (!both() && std::chrono::steady_clock::now() < started_until) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(both());
    station.reset();
    lenz.reset();
    const auto until = std::chrono::steady_clock::now() + deadline;
    // Not the opposite of both(): it stays true until the second thread has gone as well.
    const auto running = [&] { return seen("z21-z21") || seen("lenz-z21"); };
    while (running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(running());
}

}  // namespace
}  // namespace velmora
