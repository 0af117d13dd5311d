/*
 * Runs the ECoS driver against a scripted station and checks the lines it writes, the events it
 * reports and what it logs. A Driver holds the fake station, a clock that the tests move by hand,
 * and a log recorder; `connection` waits for the start-up queries and `ready` also feeds the
 * locomotive list, after which orders go out. The driver reads and reconnects on its own thread,
 * so whatever follows from pushed text or moved time is awaited with `eventually`. Lines written
 * during an order call can be compared straight away.
 */
#include "stations/ecos/ecos_station.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/scripted_ecos.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixtures::eventually;
using fixtures::ScriptedEcosConnection;

// Each new connection begins with these four lines. The number 4 in Driver::connection and in the
// lines_after calls counts them, so a change here has to be carried there.
const std::vector<std::string> start_up_lines{"request(10, view)", "queryObjects(10, addr, protocol)",
                                              "queryObjects(26, ports)", "get(1, status)"};

// Address 3 is object 1005 (DCC28), address 4 object 1006 (DCC128), address 5 object 1007 (SX32).
const std::string standard_list =
    "<REPLY queryObjects(10, addr, protocol)>\n"
    "1005 addr[3] protocol[DCC28]\n"
    "1006 addr[4] protocol[DCC128]\n"
    "1007 addr[5] protocol[SX32]\n"
    "<END 0 (OK)>\n";

// All entries are DCC128, so orders in 128 steps need no conversion: speed byte 10 goes out as
// step 9. The pair {1009, 7} becomes the line `1009 addr[7] protocol[DCC128]`.
std::string locomotive_list(const std::vector<std::pair<std::uint32_t, std::uint16_t>>& objects_and_addresses) {
    std::string text = "<REPLY queryObjects(10, addr, protocol)>\n";
    for (const auto& [object, address] : objects_and_addresses) {
        text += std::to_string(object) + " addr[" + std::to_string(address) + "] protocol[DCC128]\n";
    }
    return text + "<END 0 (OK)>\n";
}

// A driver on a scripted ECoS, its clock and its log.
struct Driver {
    // The driver works through functions taken from these three. They are declared before the
    // station so that they are destroyed after it, and the destructor also waits for the driver's
    // thread.
    fixtures::ScriptedEcos ecos;
    fixtures::FakeMonotonicClock clock;
    fixtures::LogRecorder log;
    // Empty when the driver was made without an event sender; take_events must not be called then.
    std::optional<HardwareEventReceiver> events;
    std::unique_ptr<EcosStation> station;

    // `refusing`: the station refuses connections from the driver's first attempt on.
    explicit Driver(bool with_events = true, bool refusing = false) {
        // Has to be set before the station is built, because its thread may try to connect at
        // once.
        ecos.refuse_connections(refusing);
        StationSetup setup;
        setup.id = "ecos";
        setup.kind = EcosEndpoint{"192.0.2.1", 15471};  // never reached: the connector is scripted
        setup.created = clock.now();
        if (with_events) {
            auto [sender, receiver] = make_channel<HardwareEvent>();
            setup.events = std::move(sender);
            events.emplace(std::move(receiver));
        }
        // The last option stands in for a wait: whatever duration it is given, it sleeps 1 ms of
        // real time. Repeated attempts therefore come quickly, while timeouts follow the fake
        // clock.
        station = std::make_unique<EcosStation>(
            setup, EcosOptions{ecos.connector(), log.sink(), clock.function(), [](auto) { std::this_thread::sleep_for(1ms); }});
    }

    // The station's thread ends on its own once the station is dropped; waiting for it keeps
    // it from outliving the test.
    ~Driver() {
        station.reset();
        // The thread holds a copy of the log sink, so released sinks mean that it has ended.
        EXPECT_TRUE(eventually([&] { return log.sinks_released(); })) << "the driver's thread did not end";
    }

    std::shared_ptr<ScriptedEcosConnection> connection(std::size_t n = 0) {
        // More than n connections must exist, and number n must have written its four start-up
        // lines. Only then can a test count on skipping exactly four.
        EXPECT_TRUE(eventually([&] { return ecos.connection_count() > n && ecos.connection(n)->lines().size() >= 4; }))
            << "connection " << n;
        return ecos.connection(n);
    }
    // Connected, with the standard locomotive list read.
    std::shared_ptr<ScriptedEcosConnection> ready(std::size_t n = 0, const std::string& list = standard_list) {
        auto c = connection(n);
        c->push(list);
        // Until the list has been read, orders are held back instead of written, so tests that
        // compare lines right after an order need this wait.
        EXPECT_TRUE(eventually([&] { return station->known_locomotive_addresses().has_value(); }));
        return c;
    }
    std::vector<HardwareEvent> take_events(std::size_t expected) {
        std::vector<HardwareEvent> got;
        // Collects until the expected number is there or the wait runs out, and the outcome is not
        // checked here. Callers compare the size themselves; events that have already arrived
        // beyond that number are returned as well.
        eventually([&] {
            while (auto e = events->try_recv()) got.push_back(*e);
            return got.size() >= expected;
        });
        return got;
    }
};

// Lines written after the first `skip` ones.
std::vector<std::string> lines_after(const ScriptedEcosConnection& c, std::size_t skip) {
    // The skip is capped at the size, so a shorter list gives an empty result instead of an
    // iterator past the end.
    const auto all = c.lines();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end()};
}

bool has_line(const std::shared_ptr<ScriptedEcosConnection>& c, const std::string& line) {
    return eventually([&] { return c->saw(line); });
}

TEST(EcosSpeed, SpeedBytesAndStepConversions) {
    struct Step {
        std::uint8_t speed;
        std::uint16_t mode;
        std::optional<std::uint16_t> step;
    };
    // With 14 and 128 steps, byte 0 is stop, 1 is emergency stop (no step), and any other byte is
    // the step plus one: 64 gives 63. With 28 steps, bit 4 is the lowest bit of the step: 0x12
    // gives 2 * 2 + 1 - 3 = 2, and 0x1F gives 15 * 2 + 1 - 3 = 28.
    for (const Step& s : {Step{0, 14, 0}, Step{1, 14, std::nullopt}, Step{2, 14, 1}, Step{15, 14, 14}, Step{0x10, 28, 0},
                          Step{0x11, 28, std::nullopt}, Step{0x02, 28, 1}, Step{0x12, 28, 2}, Step{0x1F, 28, 28},
                          Step{0, 128, 0}, Step{1, 128, std::nullopt}, Step{2, 128, 1}, Step{255, 128, 254},
                          Step{64, 128, 63}}) {
        EXPECT_EQ(ecos_speed_step(s.speed, s.mode), s.step) << int(s.speed) << " in " << s.mode;
    }
    struct Conversion {
        std::uint16_t step, from, to, sent;
    };
    // Steps are scaled by to/from: 63 of 126 becomes 63 * 28 / 126 = 14. A moving locomotive must
    // not be rounded to a standstill, so 1 of 126 becomes 1 of 14, while 0 stays 0. Mode 128
    // counts 126 steps, since bytes 0 and 1 are stops.
    for (const Conversion& c : {Conversion{63, 126, 28, 14}, Conversion{1, 126, 14, 1}, Conversion{28, 28, 31, 31},
                                Conversion{1, 28, 31, 1}, Conversion{0, 126, 28, 0}, Conversion{126, 126, 27, 27},
                                Conversion{14, 14, 126, 126}}) {
        EXPECT_EQ(ecos_convert_step(c.step, c.from, c.to), c.sent) << c.step << " " << c.from << "->" << c.to;
    }
    // The step count comes from the protocol's name, which must match in case; an unknown name
    // gives nothing rather than a guess.
    EXPECT_EQ(ecos_protocol_steps("MMFKT"), 14);
    EXPECT_EQ(ecos_protocol_steps("MM27"), 27);
    EXPECT_EQ(ecos_protocol_steps("dcc28"), std::nullopt);
    EXPECT_EQ(ecos_protocol_steps(""), std::nullopt);
}

TEST(EcosStation, StartsWithItsQueriesAndDrivesOnceTheListIsKnown) {
    Driver d;
    auto c = d.connection();
    EXPECT_EQ(c->lines(), start_up_lines);
    // Nullopt says that no list has been read yet, which is not the same as a list without
    // locomotives.
    EXPECT_EQ(d.station->known_locomotive_addresses(), std::nullopt);
    EXPECT_EQ(d.station->station_statuses(), (std::map<std::string, ConnectionState>{{"ecos", ConnectionState::Connecting}}));

    d.station->set_loco_drive(3, 64, true, 128);  // waits for the list
    EXPECT_EQ(c->lines(), start_up_lines);
    c->push(standard_list);
    ASSERT_TRUE(has_line(c, "set(1005, speedstep[14])"));
    // Control is asked for first, then comes the direction, then the speed; forward is `dir[0]`.
    // Speed byte 64 is step 63 of 126, which is step 14 for this DCC28 locomotive.
    EXPECT_EQ(lines_after(*c, 4),
              (std::vector<std::string>{"request(1005, control, force)", "set(1005, dir[0])", "set(1005, speedstep[14])"}));
    EXPECT_EQ(d.station->known_locomotive_addresses(), (std::set<std::uint16_t>{3, 4, 5}));
    EXPECT_EQ(d.station->station_statuses().at("ecos"), ConnectionState::Online);
    ASSERT_EQ(d.log.count("log.ecos.loco_list"), 1u);
    EXPECT_EQ(d.log.with_key("log.ecos.loco_list")[0].params.at("count"), "3");
    // The driver's thread tells the new state once it sees it, which may come after the orders it sent.
    EXPECT_TRUE(eventually([&] { return d.log.count("log.ecos.online") == 1u; }));
    const auto drive = d.log.with_key("log.ecos.loco_drive");
    ASSERT_EQ(drive.size(), 1u);
    EXPECT_EQ(drive[0].params, (LogParams{{"address", "3"}, {"speed", "64"}, {"direction", "FWD"}}));

    // The mismatch of step ranges is told once per address, however often the locomotive runs.
    d.station->set_loco_drive(3, 64, true, 128);
    // An unchanged speed is written again at each order, while control and direction are not. The
    // mismatch entry stays single.
    ASSERT_TRUE(eventually([&] { return c->count("set(1005, speedstep[14])") == 2; }));
    const auto mismatch = d.log.with_key("log.ecos.speed_steps_mismatch");
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(mismatch[0].params, (LogParams{{"address", "3"}, {"protocol", "DCC28"}, {"steps", "128"}}));
}

TEST(EcosStation, DirectionIsSentWhenItChangesAndAgainOnANewConnection) {
    Driver d;
    auto c = d.ready();
    d.station->set_loco_drive(4, 10, true, 128);
    d.station->set_loco_drive(4, 20, true, 128);
    d.station->set_loco_drive(4, 20, false, 128);
    d.station->set_loco_drive(4, 0, false, 128);
    d.station->set_loco_drive(4, 1, false, 128);
    // Control is requested once for the whole run. `dir` appears with the first order and where
    // forward turns to reverse. Byte 0 is sent as step 0, but byte 1, the emergency stop, as
    // `stop`.
    EXPECT_EQ(lines_after(*c, 4), (std::vector<std::string>{"request(1006, control, force)", "set(1006, dir[0])",
                                                            "set(1006, speedstep[9])", "set(1006, speedstep[19])",
                                                            "set(1006, dir[1])", "set(1006, speedstep[19])",
                                                            "set(1006, speedstep[0])", "set(1006, stop)"}));
    EXPECT_EQ(d.log.count("log.ecos.speed_steps_mismatch"), 0u);

    c->close_from_station();
    auto again = d.ready(1);
    EXPECT_EQ(d.station->known_locomotive_addresses(), (std::set<std::uint16_t>{3, 4, 5}));
    ASSERT_TRUE(has_line(again, "set(1006, stop)")) << "the last order is sent again";
    d.station->set_loco_drive(4, 20, false, 128);
    // Control and direction do not outlast a connection, so the resent stop is preceded by both.
    // The order after that needs only its speed, 20 - 1 = 19.
    EXPECT_EQ(lines_after(*again, 4), (std::vector<std::string>{"request(1006, control, force)", "set(1006, dir[1])",
                                                                "set(1006, stop)", "set(1006, speedstep[19])"}));
}

TEST(EcosStation, StepRangesOfTheLocomotivesProtocol) {
    Driver d;
    auto c = d.ready();
    d.station->set_loco_drive(5, 0x1F, true, 28);  // step 28 for an SX32 locomotive
    d.station->set_loco_drive(5, 0x02, true, 28);  // step 1
    d.station->set_loco_drive(4, 0x1F, true, 28);  // a DCC128 locomotive in 28 steps
    // 28 of 28 steps is full speed and becomes 126 of 126. This is the last order, so once its
    // line is seen the earlier ones can be counted.
    EXPECT_TRUE(has_line(c, "set(1006, speedstep[126])"));
    // SX32 has 31 driving steps, so step 28 of 28 is sent as 31, and step 1 as 1.
    EXPECT_EQ(c->count("set(1007, speedstep[31])"), 1u);
    EXPECT_EQ(c->count("set(1007, speedstep[1])"), 1u);
    // One entry for address 5 and one for address 4; the second order to address 5 adds none.
    EXPECT_EQ(d.log.count("log.ecos.speed_steps_mismatch"), 2u);
}

TEST(EcosStation, FunctionsTurnoutsAndTrackPower) {
    Driver d;
    auto c = d.ready();
    // The station is sent a value, not a toggle, so the driver keeps the state of each function:
    // the first toggle sends 1 and the second 0.
    d.station->set_loco_function(3, 3, LocoFunctionAction::Toggle);
    d.station->set_loco_function(3, 3, LocoFunctionAction::Toggle);
    d.station->set_loco_function(3, 0, LocoFunctionAction::On);
    d.station->set_loco_function(3, 0, LocoFunctionAction::Off);
    // Switching an output off writes no line and no log entry, which is why three turnout orders
    // leave two of each.
    d.station->set_turnout(12, 0, false);
    d.station->set_turnout(12, 0, true);
    d.station->set_turnout(12, 1, true);
    d.station->set_track_power(true);
    d.station->set_track_power(false);
    // Output 0 is sent as `r` and output 1 as `g`. Only the locomotive needs control, asked for
    // once; the turnout and power lines go out without it.
    EXPECT_EQ(lines_after(*c, 4),
              (std::vector<std::string>{"request(1005, control, force)", "set(1005, func[3, 1])", "set(1005, func[3, 0])",
                                        "set(1005, func[0, 1])", "set(1005, func[0, 0])", "set(11, switch[DCC12r])",
                                        "set(11, switch[DCC12g])", "set(1, go)", "set(1, stop)"}));
    const auto turnouts = d.log.with_key("log.ecos.set_turnout");
    ASSERT_EQ(turnouts.size(), 2u);
    // The log counts outputs from 1, so output 0 is told as 1.
    EXPECT_EQ(turnouts[0].params, (LogParams{{"address", "12"}, {"output", "1"}}));
    EXPECT_EQ(turnouts[1].params.at("output"), "2");
    const auto functions = d.log.with_key("log.ecos.loco_function");
    ASSERT_EQ(functions.size(), 4u);
    // The log holds the order as it was given, Toggle, not the value that was sent.
    EXPECT_EQ(functions[0].params, (LogParams{{"address", "3"}, {"index", "3"}, {"value", "Toggle"}}));
    const auto power = d.log.with_key("log.ecos.track_power");
    ASSERT_EQ(power.size(), 2u);
    EXPECT_EQ(power[0].params.at("state"), "GO");
    EXPECT_EQ(power[1].params.at("state"), "STOP");
}

TEST(EcosStation, WaitingOrdersKeepTheLastDrivePerAddressAndAtMost256) {
    {
        Driver d;
        auto c = d.connection();
        // All 300 orders are for one address and so take one place in the queue. The byte wraps on
        // the way: speed 256 is sent as 0 and 257 as 1.
        for (int speed = 2; speed < 302; ++speed) d.station->set_loco_drive(4, static_cast<std::uint8_t>(speed % 256), true, 128);
        c->push(standard_list);
        ASSERT_TRUE(has_line(c, "set(1006, speedstep[44])"));  // the last one: speed byte 301 % 256 = 45
        EXPECT_EQ(lines_after(*c, 4),
                  (std::vector<std::string>{"request(1006, control, force)", "set(1006, dir[0])", "set(1006, speedstep[44])"}));
    }
    {
        Driver d;
        auto c = d.connection();
        std::vector<std::pair<std::uint32_t, std::uint16_t>> locomotives;
        // Now 300 addresses wait for 256 places. The oldest 300 - 256 = 44 are dropped, so address
        // 44 (object 2044) is never driven and 45 is the first that is.
        for (std::uint16_t address = 1; address <= 300; ++address) {
            locomotives.emplace_back(2000 + address, address);
            d.station->set_loco_drive(address, 10, true, 128);
        }
        c->push(locomotive_list(locomotives));
        // Waiting orders go out in the order they were given, so the line for the last address
        // means that the others have been written and can be counted.
        ASSERT_TRUE(has_line(c, "set(2300, speedstep[9])"));
        const auto sent = lines_after(*c, 4);
        const auto controls = std::count_if(sent.begin(), sent.end(), [](const std::string& l) { return l.starts_with("request("); });
        EXPECT_EQ(controls, 256);
        EXPECT_FALSE(c->saw("request(2044, control, force)"));
        EXPECT_TRUE(c->saw("request(2045, control, force)"));
    }
}

TEST(EcosStation, GoingOfflineDropsTheWaitingOrdersAndCountsThem) {
    Driver d;
    auto c = d.connection();
    d.station->set_loco_drive(3, 10, true, 128);
    d.station->set_turnout(7, 1, true);
    // Nothing has come from the station so far, so three seconds on the clock are enough to count
    // it as offline. Both waiting orders, the drive and the turnout, are dropped and logged
    // together as 2.
    d.clock.advance(3s);
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.orders_dropped") == 1; }));
    EXPECT_EQ(d.log.with_key("log.ecos.orders_dropped")[0].params.at("count"), "2");
    EXPECT_EQ(d.log.with_key("log.ecos.offline")[0].params, (LogParams{{"host", "192.0.2.1"}, {"port", "15471"}}));
    EXPECT_EQ(d.station->station_statuses().at("ecos"), ConnectionState::Offline);
    // Silent for 3 s: the connection was closed and a new one made; nothing waits any more.
    auto again = d.connection(1);
    EXPECT_TRUE(c->is_shut_down());
    again->push(standard_list);
    ASSERT_TRUE(eventually([&] { return d.station->known_locomotive_addresses().has_value(); }));
    // What was ordered is sent again from what the program last ordered, not from the queue.
    ASSERT_TRUE(has_line(again, "set(11, switch[DCC7g])"));
    // Speed byte 10 is step 9 of 126, sent as 9 * 28 / 126 = 2. Dropping the queue does not forget
    // what was last ordered, so drive and turnout both come back.
    EXPECT_EQ(lines_after(*again, 4), (std::vector<std::string>{"request(1005, control, force)", "set(1005, dir[0])",
                                                                "set(1005, speedstep[2])", "set(11, switch[DCC7g])"}));
    EXPECT_TRUE(eventually([&] { return d.log.count("log.ecos.online") == 1u; }));

    // With no order waiting, going offline must not log a count of zero.
    Driver quiet;
    quiet.connection();
    quiet.clock.advance(3s);
    ASSERT_TRUE(eventually([&] { return quiet.log.count("log.ecos.offline") == 1; }));
    EXPECT_EQ(quiet.log.count("log.ecos.orders_dropped"), 0u);
}

TEST(EcosStation, KeepAliveAndAConnectionWithoutAListIsMadeAgain) {
    Driver d;
    auto c = d.connection();
    d.clock.advance(1s);
    // The start-up queries hold the first status request; one silent second brings the second as a
    // keep-alive.
    ASSERT_TRUE(eventually([&] { return c->count("get(1, status)") == 2; }));
    // Replies keep it from falling silent, but without a locomotive list the connection is
    // made again 3 s after it was made.
    d.clock.advance(1900ms);
    c->push("<REPLY get(1, status)>\n1 status[GO]\n<END 0 (OK)>\n");
    ASSERT_TRUE(eventually([&] { return d.station->station_statuses().at("ecos") == ConnectionState::Online; }));
    // The clock stands at 2.9 s. The reply has made the station Online, but a list is still
    // missing, and the 100 ms below complete the 3 s after which the connection is given up.
    EXPECT_EQ(d.ecos.connection_count(), 1u);
    d.clock.advance(100ms);
    d.connection(1);
    EXPECT_TRUE(c->is_shut_down());
}

TEST(EcosStation, FailedAttemptsAreRepeatedAndTheirFailureLoggedOnce) {
    Driver d(true, true);
    ASSERT_TRUE(eventually([&] { return d.ecos.attempts() >= 3; }));
    const auto failed = d.log.with_key("log.ecos.connect_failed");
    // Three or more attempts have failed, yet the log holds one entry; after the connection
    // succeeds below, the count is still 1.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].params, (LogParams{{"host", "192.0.2.1"}, {"port", "15471"}, {"error", "Connection refused"}}));
    d.ecos.refuse_connections(false);
    d.ready();
    EXPECT_EQ(d.log.count("log.ecos.connect_failed"), 1u);
}

TEST(EcosStation, S88ModulesAreWatchedAndPortChangesReported) {
    Driver d;
    auto c = d.ready();
    // Object 26 appears in its own reply and is not a module, so three remain. They are numbered
    // by their place in the list: object 100 is module 1, 101 is module 2 and 102 is module 3.
    c->push("<REPLY queryObjects(26, ports)>\n100 ports[16]\n101\n102 ports[40]\n26 ports[8]\n<END 0 (OK)>\n");
    ASSERT_TRUE(has_line(c, "get(102, state)"));
    EXPECT_EQ(lines_after(*c, 4), (std::vector<std::string>{"request(100, view)", "get(100, state)", "request(101, view)",
                                                            "get(101, state)", "request(102, view)", "get(102, state)"}));
    EXPECT_EQ(d.log.with_key("log.ecos.s88_modules")[0].params.at("count"), "3");

    c->push("<REPLY get(100, state)>\n100 state[0x0005]\n<END 0 (OK)>\n");
    // The first state of a module reports each port, set or not. 0x0005 is binary 101, so ports 1
    // and 3 are on and the other 14 are off, in port order.
    auto events = d.take_events(16);
    ASSERT_EQ(events.size(), 16u);
    for (std::uint8_t port = 1; port <= 16; ++port) {
        EXPECT_EQ(events[port - 1], (HardwareEvent{SensorAddress::s88(1, port), port == 1 || port == 3, EventOrigin::Hardware}));
    }
    // Going from 0x0005 to 0x0004 changes the lowest bit alone, so one event comes, for port 1.
    c->push("<EVENT 100>\n100 state[0x0004]\n<END 0>\n");
    events = d.take_events(1);
    EXPECT_EQ(events, (std::vector<HardwareEvent>{{SensorAddress::s88(1, 1), false, EventOrigin::Hardware}}));
    const auto sensor_logs = d.log.with_key("log.ecos.sensor");
    // 16 entries for the first state and 1 for the change.
    ASSERT_EQ(sensor_logs.size(), 17u);
    EXPECT_EQ(sensor_logs.back().params, (LogParams{{"module", "1"}, {"port", "1"}, {"state", "false"}}));

    // No ports option: 16 ports; ports[40]: 32.
    c->push("<EVENT 101>\n101 state[0xFFFFFFFF]\n<END 0>\n<EVENT 102>\n102 state[0x80000000]\n<END 0>\n");
    // 16 events from module 2, whose upper 16 bits are ignored, and 32 from module 3. Bit 31 of
    // 0x80000000 is port 32, the last of the 48.
    events = d.take_events(48);
    ASSERT_EQ(events.size(), 48u);
    EXPECT_EQ(events[15], (HardwareEvent{SensorAddress::s88(2, 16), true, EventOrigin::Hardware}));
    EXPECT_EQ(events[47], (HardwareEvent{SensorAddress::s88(3, 32), true, EventOrigin::Hardware}));
}

TEST(EcosStation, WithoutAnEventSenderS88StatesAreKeptButNotReported) {
    Driver d(false);
    auto c = d.ready();
    c->push("<REPLY queryObjects(26, ports)>\n100 ports[16]\n<END 0 (OK)>\n<EVENT 100>\n100 state[0x0001]\n<END 0>\n");
    c->push("<EVENT 10>\n<END 0>\n");  // something to wait for behind the state
    // Event 10 makes the driver ask for the locomotive list again. Lines are read in order, so the
    // second query shows that the state before it has been dealt with, and a missing sensor entry
    // then means something.
    ASSERT_TRUE(eventually([&] { return c->count("queryObjects(10, addr, protocol)") == 2; }));
    EXPECT_EQ(d.log.count("log.ecos.sensor"), 0u);
}

TEST(EcosStation, ARefusedControlRequestIsAskedForAgain) {
    Driver d;
    auto c = d.ready();
    // Control, direction and speed are written together, without waiting for the grant, so a
    // refusal arrives after the orders have gone.
    d.station->set_loco_drive(3, 10, true, 28);
    c->push("<REPLY request(1005, control, force)>\n<END 25 (busy)>\n");
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.command_failed") == 1; }));
    EXPECT_EQ(d.log.with_key("log.ecos.command_failed")[0].params,
              (LogParams{{"command", "request(1005, control, force)"}, {"code", "25"}, {"text", "busy"}}));
    d.station->set_loco_drive(3, 10, true, 28);
    // The refusal cleared the driver's belief that it has control; otherwise the second order
    // would send only a speed and the count would stay at 1.
    EXPECT_EQ(c->count("request(1005, control, force)"), 2u);

    // An event block that ends with a code other than 0 is logged as well. It has no command, so
    // the entry names the event and its object.
    c->push("<EVENT 100>\n<END 7 (gone)>\n");
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.command_failed") == 2; }));
    EXPECT_EQ(d.log.with_key("log.ecos.command_failed")[1].params.at("command"), "event 100");
}

TEST(EcosStation, ALocomotiveMissingFromTheListIsToldOnceUntilAListHoldsIt) {
    Driver d;
    auto c = d.ready();
    d.station->set_loco_drive(7, 10, true, 128);
    d.station->set_loco_function(7, 1, LocoFunctionAction::On);
    // Both orders are for an address that is not in the list: neither writes a line, and one log
    // entry covers the two.
    EXPECT_EQ(lines_after(*c, 4), std::vector<std::string>{});
    ASSERT_EQ(d.log.count("log.ecos.loco_missing"), 1u);
    EXPECT_EQ(d.log.with_key("log.ecos.loco_missing")[0].params.at("address"), "7");

    // The locomotive manager's event asks for the list again; its reply replaces the list.
    c->push("<EVENT 10>\n<END 0>\n");
    ASSERT_TRUE(eventually([&] { return c->count("queryObjects(10, addr, protocol)") == 2; }));
    c->push(locomotive_list({{1009, 7}}));
    ASSERT_TRUE(eventually([&] { return d.station->known_locomotive_addresses() == std::set<std::uint16_t>{7}; }));
    d.station->set_loco_drive(7, 10, true, 128);
    EXPECT_TRUE(c->saw("set(1009, speedstep[9])"));
    c->push(locomotive_list({{1005, 3}}));
    ASSERT_TRUE(eventually([&] { return d.station->known_locomotive_addresses() == std::set<std::uint16_t>{3}; }));
    d.station->set_loco_drive(7, 10, true, 128);
    // The list that held address 7 reset the notice, so after a list without it the next order
    // logs once more.
    EXPECT_EQ(d.log.count("log.ecos.loco_missing"), 2u);
}

TEST(EcosStation, AFailedSendClosesTheConnectionAndTheStationReconnects) {
    Driver d;
    auto c = d.ready();
    c->refuse_sends(true);
    d.station->set_track_power(true);
    // The order is sent on the calling thread, so the failure, the closed connection and the
    // forgotten list can be checked without waiting.
    const auto failed = d.log.with_key("log.ecos.send_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].params, (LogParams{{"command", "set(1, go)"}, {"error", "send timed out"}}));
    EXPECT_TRUE(c->is_shut_down());
    EXPECT_EQ(d.station->known_locomotive_addresses(), std::nullopt);
    d.ready(1);
}

TEST(EcosStation, OutsideInputLeavesTheDriverRunning) {
    Driver d;
    auto c = d.ready();
    c->push("<REPLY get(999, state)>\n999 state[1]\n<END 0>\n");  // never asked for
    // The id is too large for a signed 32-bit number but fits an unsigned one, so the block reads
    // well; the driver just has no such object.
    c->push("<EVENT 4000000000>\n1 x\n<END 0>\n");
    c->push("garbage outside any block\n");
    const std::string megabyte(1024 * 1024, 'z');
    for (int i = 0; i < 10; ++i) c->push(megabyte);  // 10 MB without a line feed
    // The leading line feed ends the ten-megabyte line. The event behind it brings a second list
    // query, which shows that everything before it has been read.
    c->push("\n<EVENT 10>\n<END 0>\n");
    ASSERT_TRUE(eventually([&] { return c->count("queryObjects(10, addr, protocol)") == 2; }));
    // The reply and the event about unknown objects are well formed and leave no entry here.
    EXPECT_EQ(d.log.count("log.ecos.ignored"), 2u);  // the line outside a block and the long line
    // A station that closes in the middle of a line: the part is lost, the station reconnects.
    c->push("<REPLY queryObjects(10, addr, protocol)>\n1005 ad");
    c->close_from_station();
    // The new connection must start with an empty line buffer: with `1005 ad` still held, the
    // first line of this list would be spoiled.
    d.ready(1);
    EXPECT_EQ(d.station->known_locomotive_addresses(), (std::set<std::uint16_t>{3, 4, 5}));
}

TEST(EcosStation, DroppingGivesBackControlInAscendingOrder) {
    auto d = std::make_unique<Driver>();
    auto c = d->ready();
    // Address 5 is ordered before address 3, so the order of the releases below cannot come from
    // the order of use.
    d->station->set_loco_drive(5, 10, true, 128);
    d->station->set_loco_drive(3, 10, true, 128);
    d->station.reset();
    const auto lines = lines_after(*c, 4);
    ASSERT_GE(lines.size(), 2u);
    // Only the end is compared, because stopping the moving locomotives writes lines before the
    // releases.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"release(1005, control)", "release(1007, control)"}));
    EXPECT_TRUE(c->is_shut_down());
    // The thread ends on its own and makes no new connection.
    const std::size_t attempts = d->ecos.attempts();
    // Fake time passes any retry delay up to 10 s, and the real 200 ms give a thread that still
    // ran the chance to try again. The Driver itself is alive here, so an attempt would be
    // counted.
    d->clock.advance(10s);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(d->ecos.attempts(), attempts);
}

// The direction that followed a refused control request was refused too: it is not taken for
// sent, so the next order sends it again instead of only the speed.
TEST(EcosStation, ARefusedControlRequestForgetsTheDirectionSentWithIt) {
    Driver d;
    auto c = d.ready();
    // Byte 0x12 in 28 steps is step 2, and 0x13 below is 3 * 2 + 1 - 3 = 4.
    d.station->set_loco_drive(3, 0x12, false, 28);
    c->push("<REPLY request(1005, control, force)>\n<END 25 (busy)>\n<REPLY set(1005, dir[1])>\n<END 15 (no control)>\n");
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.command_failed") == 2; }));
    d.station->set_loco_drive(3, 0x13, false, 28);
    // Without forgetting the direction the second group would lack its `dir[1]`, and the
    // locomotive would run on in whatever direction it had.
    EXPECT_EQ(lines_after(*c, 4),
              (std::vector<std::string>{"request(1005, control, force)", "set(1005, dir[1])", "set(1005, speedstep[2])",
                                        "request(1005, control, force)", "set(1005, dir[1])", "set(1005, speedstep[4])"}));
}

// Another throttle took the locomotive: its refusal of an order, or the station's word that
// control is lost, makes the next order ask for control again rather than fail until a
// reconnection.
TEST(EcosStation, AnotherThrottleTakingTheLocomotiveMakesTheNextOrderAskForControl) {
    for (const std::string taken : {"<REPLY set(1005, speedstep[2])>\n<END 15 (no control)>\n",
                                    "<EVENT 1005>\n1005 msg[LOST_CONTROL]\n<END 0 (OK)>\n"}) {
        SCOPED_TRACE(taken);
        Driver d;
        auto c = d.ready();
        d.station->set_loco_drive(3, 0x12, true, 28);
        ASSERT_EQ(c->count("request(1005, control, force)"), 1u);
        c->push(taken);
        // The order is repeated inside the wait, because nothing visible tells when the driver has
        // read the pushed text. Until then a repeat writes only the speed; the first one after it
        // asks for control.
        ASSERT_TRUE(eventually([&] {
            d.station->set_loco_drive(3, 0x12, true, 28);
            return c->count("request(1005, control, force)") == 2;
        }));
    }
}

TEST(EcosStation, OrdersWhileOfflineAreDroppedAndTheLayoutSentAgainOnReconnection) {
    Driver d;
    auto c = d.ready();
    d.station->set_loco_drive(3, 0x12, false, 28);
    d.clock.advance(3s);
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.offline") == 1; }));
    // The new connection is up but has no list and has sent nothing, so the station still counts
    // as offline for the orders that follow.
    auto again = d.connection(1);

    d.station->set_loco_drive(4, 20, true, 128);
    d.station->set_loco_function(4, 2, LocoFunctionAction::On);
    const auto dropped = d.log.with_key("log.ecos.orders_dropped");
    // While offline each order is dropped at once and logged by itself with count 1, instead of
    // being queued and counted later.
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].severity, Severity::Warning);
    EXPECT_EQ(dropped[0].params, (LogParams{{"count", "1"}}));
    EXPECT_EQ(d.log.count("log.ecos.loco_drive"), 1u) << "nothing logged as sent while away";

    again->push(standard_list);
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.state_resent") == 1; }));
    // The dropped orders were still remembered as wanted. Locomotive 3 returns with the drive from
    // before the outage, locomotive 4 with the drive and function given during it.
    EXPECT_EQ(lines_after(*again, 4),
              (std::vector<std::string>{"request(1005, control, force)", "set(1005, dir[1])", "set(1005, speedstep[2])",
                                        "request(1006, control, force)", "set(1006, dir[0])", "set(1006, speedstep[19])",
                                        "set(1006, func[2, 1])"}));
    // Counts orders, not lines: two drives and one function make 3, although seven lines were
    // written.
    EXPECT_EQ(d.log.with_key("log.ecos.state_resent")[0].params, (LogParams{{"count", "3"}}));
}

// Another throttle took a locomotive: until the program has control again it says so, and the
// control it gets back at the next order brings the locomotive back to what was ordered.
TEST(EcosStation, ALocomotiveTakenByAnotherThrottleGetsItsSpeedAndDirectionBackWithControl) {
    struct Case {
        const char* name;
        // Brings about the loss of control. The second case needs the driver as well, since a
        // refusal has to answer an order that was really sent.
        std::function<void(Driver&, ScriptedEcosConnection&)> take;
    };
    const std::vector<Case> cases{
        {"the station says control is lost",
         [](Driver&, ScriptedEcosConnection& c) { c.push("<EVENT 1006>\n1006 msg[LOST_CONTROL]\n<END 0 (OK)>\n"); }},
        {"the next order is refused",
         [](Driver& d, ScriptedEcosConnection& c) {
             d.station->set_loco_function(4, 3, LocoFunctionAction::On);
             c.push("<REPLY set(1006, func[3, 1])>\n<END 15 (no control)>\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d;
        auto connection = d.ready();
        d.station->set_loco_drive(4, 61, true, 128);
        d.station->set_loco_function(4, 1, LocoFunctionAction::On);
        // This grants the first request. It is no regained control, which is why the entry awaited
        // further down is the first of its kind.
        connection->push("<REPLY request(1006, control, force)>\n<END 0 (OK)>\n");
        EXPECT_TRUE(d.station->uncontrolled_locomotive_addresses().empty());

        c.take(d, *connection);
        // The address stays in this set until the station confirms control; asking for it is not
        // enough.
        ASSERT_TRUE(eventually([&] { return d.station->uncontrolled_locomotive_addresses() == std::set<std::uint16_t>{4}; }));
        d.station->set_loco_function(4, 2, LocoFunctionAction::On);
        ASSERT_TRUE(eventually([&] { return connection->count("request(1006, control, force)") == 2; }));
        // Taken after the new request and its order were written, so what follows is what the
        // grant alone brings about.
        const std::size_t before = connection->lines().size();
        connection->push("<REPLY request(1006, control, force)>\n<END 0 (OK)>\n");
        ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.control_regained") == 1; }));
        const auto sent = lines_after(*connection, before);
        // Direction comes first, then the speed (61 - 1 = 60), then the functions. Function 3 was
        // ordered in the second case only, so just the first three lines, the same in both cases,
        // are compared.
        EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
                  (std::vector<std::string>{"set(1006, dir[0])", "set(1006, speedstep[60])", "set(1006, func[1, 1])"}));
        EXPECT_TRUE(d.station->uncontrolled_locomotive_addresses().empty());
        EXPECT_EQ(d.log.with_key("log.ecos.control_regained")[0].params, (LogParams{{"address", "4"}}));
    }
}

TEST(EcosStation, TrackPowerIsReadFromTheStatusAndAStopHoldsThroughAnOutage) {
    Driver d;
    auto c = d.ready();
    EXPECT_TRUE(d.station->track_powers().empty()) << "not known before the status says";
    c->push("<REPLY get(1, status)>\n1 status[GO]\n<END 0 (OK)>\n");
    ASSERT_TRUE(eventually([&] { return d.station->track_powers() == std::map<std::string, TrackPower>{{"ecos", TrackPower::On}}; }));
    c->push("<REPLY get(1, status)>\n1 status[STOP]\n<END 0 (OK)>\n");
    ASSERT_TRUE(eventually([&] { return d.station->track_powers() == std::map<std::string, TrackPower>{{"ecos", TrackPower::Off}}; }));

    d.clock.advance(3s);
    ASSERT_TRUE(eventually([&] { return d.log.count("log.ecos.offline") == 1; }));
    // An empty map means unknown, as before the first status; an old Off or On must not be shown
    // while the station cannot be asked.
    EXPECT_TRUE(d.station->track_powers().empty()) << "forgotten while away";
    // Given while offline, this order is not sent now, but it is remembered and written once the
    // new connection has its list.
    d.station->set_track_power(false);
    auto again = d.connection(1);
    again->push(standard_list);
    ASSERT_TRUE(eventually([&] { return again->saw("set(1, stop)"); })) << "the stop ordered while away holds";
}

TEST(EcosStation, LeavingTheLayoutStopsTheMovingLocomotivesBeforeGivingBackControl) {
    auto d = std::make_unique<Driver>();
    auto c = d->ready();
    d->station->set_loco_drive(3, 64, false, 128);
    d->station->set_loco_drive(4, 20, true, 128);
    d->station->set_loco_drive(4, 0, true, 128);
    const std::size_t before = c->lines().size();
    d->station.reset();
    // Locomotive 3 is still running and gets step 0 before its release. Locomotive 4 was already
    // ordered to 0, so it is released without another stop.
    EXPECT_EQ(lines_after(*c, before), (std::vector<std::string>{"set(1005, speedstep[0])", "release(1005, control)",
                                                                 "release(1006, control)"}));
}

}  // namespace
}  // namespace velmora
