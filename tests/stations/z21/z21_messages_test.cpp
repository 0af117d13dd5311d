/*
 * Tests the Z21's LAN datagrams from both sides: orders built into exact bytes, and received
 * packets split, recognised by header and read for sensor or power state. A datagram starts with
 * its own total length and a header, two bytes each with the low byte first, and LAN-X ones
 * (header 0x40) wrap an XpressNet frame. The last test covers how the time of the last datagram
 * becomes a connection state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "fixtures/scripted_z21.hpp"
#include "stations/z21/z21_messages.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixture::concatenated;
using fixture::lan_x_datagram;

TEST(Z21Datagrams, ExactBytes) {
    struct Case {
        const char* name;
        ByteString built;
        ByteString expected;
    };
    // The length counts its own two bytes: the status request has 4 bytes of prefix and a 3-byte
    // frame, hence 0x07.
    const std::vector<Case> cases{
        {"serial number", z21_get_serial_number(), {0x04, 0x00, 0x10, 0x00}},
        {"status", z21_get_status(), {0x07, 0x00, 0x40, 0x00, 0x21, 0x24, 0x05}},
        {"flags without sensors", z21_set_broadcast_flags(z21_flags_basic), {0x08, 0x00, 0x50, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"flags with R-Bus", z21_set_broadcast_flags(z21_flags_with_rbus), {0x08, 0x00, 0x50, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"R-Bus group 1", z21_rmbus_getdata(1), {0x05, 0x00, 0x81, 0x00, 0x01}},
        {"logoff", z21_logoff(), {0x04, 0x00, 0x30, 0x00}},
        {"power on", z21_set_track_power(true), {0x07, 0x00, 0x40, 0x00, 0x21, 0x81, 0xA0}},
        {"power off", z21_set_track_power(false), {0x07, 0x00, 0x40, 0x00, 0x21, 0x80, 0xA1}},
        {"drive", z21_set_loco_drive(3, 0, true, 128), {0x0A, 0x00, 0x40, 0x00, 0xE4, 0x13, 0x00, 0x03, 0x80, 0x74}},
        {"function", z21_set_loco_function(3, 1, LocoFunctionAction::On),
         {0x0A, 0x00, 0x40, 0x00, 0xE4, 0xF8, 0x00, 0x03, 0x41, 0x5E}},
        {"turnout 1, second output, on", z21_set_turnout(1, 1, true),
         {0x09, 0x00, 0x40, 0x00, 0x53, 0x00, 0x00, 0x89, 0xDA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
    }
    // The station's log lines carry packets in this form, and its tests compare the text
    // literally.
    EXPECT_EQ(packet_text(z21_set_track_power(true)), "[07, 00, 40, 00, 21, 81, A0]");
    EXPECT_EQ(packet_text({}), "[]");
}

TEST(Z21Datagrams, SplittingStopsAtABadLength) {
    const ByteString a = z21_get_serial_number();
    const ByteString b = z21_get_status();
    struct Case {
        const char* name;
        ByteString packet;
        std::vector<ByteString> datagrams;
    };
    // Once a length is wrong the next boundary is unknown, so the intact datagram b after the
    // length of 3 is given up too. In the third case the length says 9 but 5 bytes are left.
    const std::vector<Case> cases{
        {"two datagrams", concatenated({a, b}), {a, b}},
        {"a length below 4 ends it", concatenated({a, {0x03, 0x00, 0x10, 0x00}, b}), {a}},
        {"a length beyond the packet ends it", concatenated({a, {0x09, 0x00, 0x40, 0x00, 0x21}}), {a}},
        {"fewer than 4 bytes left are dropped", concatenated({b, {0x04, 0x00}}), {b}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ByteString> split;
        for (auto d : split_z21_datagrams(c.packet)) split.emplace_back(d.begin(), d.end());
        EXPECT_EQ(split, c.datagrams);
    }
}

TEST(Z21Datagrams, RbusAndLanXAreRecognisedByTheirHeader) {
    const std::array<std::uint8_t, 10> modules{1, 2, 3, 4, 5, 6, 7, 8, 9, 0x80};
    EXPECT_EQ(parse_rbus_datachanged(fixture::rbus_datachanged(1, modules)), (RbusGroup{1, modules}));
    // The group number and ten modules after the 4-byte prefix make 15 bytes. Dropping one and
    // setting the length to 14 keeps the datagram consistent, so the refusal comes from the
    // missing module.
    ByteString short_one = fixture::rbus_datachanged(1, modules);
    short_one.pop_back();
    short_one[0] = 14;
    EXPECT_EQ(parse_rbus_datachanged(short_one), std::nullopt);
    EXPECT_EQ(parse_rbus_datachanged(z21_get_status()), std::nullopt);

    const ByteString status = z21_get_status();
    const auto payload = z21_lan_x_payload(status);
    ASSERT_TRUE(payload);
    // The payload keeps the check byte, which z21_power_from_lan_x needs in order to verify it.
    EXPECT_EQ(ByteString(payload->begin(), payload->end()), (ByteString{0x21, 0x24, 0x05}));
    EXPECT_EQ(z21_lan_x_payload(z21_logoff()), std::nullopt);
}

TEST(Z21Datagrams, PowerStateFromLanX) {
    struct Case {
        ByteString payload;
        std::optional<TrackPower> power;
    };
    // Status bits can be set together and are ranked: 0x04 short circuit, then 0x02 off, then 0x01
    // emergency stop. So 0x06 is a short circuit and 0x03 is off.
    const std::vector<Case> cases{
        {{0x61, 0x01, 0x60}, TrackPower::On},
        {{0x61, 0x00, 0x61}, TrackPower::Off},
        {{0x81, 0x00, 0x81}, TrackPower::EmergencyStop},
        {{0x61, 0x08, 0x69}, TrackPower::ShortCircuit},
        {{0x61, 0x08, 0x68}, std::nullopt},  // a bad check byte
        {{0x62, 0x22, 0x06, 0x46}, TrackPower::ShortCircuit},
        {{0x62, 0x22, 0x03, 0x43}, TrackPower::Off},
        {{0x62, 0x22, 0x01, 0x41}, TrackPower::EmergencyStop},
        {{0x62, 0x22, 0x00, 0x40}, TrackPower::On},
        {{0x61, 0x02, 0x63}, std::nullopt},
        {{0x01, 0x04, 0x05}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.payload));
        EXPECT_EQ(z21_power_from_lan_x(c.payload), c.power);
    }
}

TEST(Z21ConnectionState, FromTheLastDatagram) {
    // A fixed, made-up instant: the function takes the time as an argument, so nothing here waits
    // or reads a clock.
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    struct Case {
        const char* name;
        std::chrono::milliseconds now;  // after t0
        std::optional<std::chrono::milliseconds> last;
        ConnectionState state;
    };
    // Three seconds of silence already count as offline: 5000 - 2001 = 2999 ms is online, 5000 -
    // 2000 = 3000 ms is not. Before the first datagram the silence is measured from t0.
    const std::vector<Case> cases{
        {"nothing yet", 2999ms, std::nullopt, ConnectionState::Connecting},
        {"nothing for 3 s", 3000ms, std::nullopt, ConnectionState::Offline},
        {"heard lately", 5000ms, 2001ms, ConnectionState::Online},
        {"silent for 3 s", 5000ms, 2000ms, ConnectionState::Offline},
        {"a datagram stamped after now counts as just heard", 1000ms, 1500ms, ConnectionState::Online},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::chrono::steady_clock::time_point> last;
        if (c.last) last = t0 + *c.last;
        EXPECT_EQ(station_connection_state(t0 + c.now, t0, last, 3s), c.state);
    }
}

}  // namespace
}  // namespace velmora
