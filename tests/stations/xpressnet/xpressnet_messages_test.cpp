/*
 * Checks XpressNet frames in both directions against literal bytes: received frames are decoded
 * into typed messages or refused, and orders are built into frames. The last byte is the XOR of
 * those before it, and the low half of the first gives the number of data bytes between the two.
 * The address and function-group helpers are tested apart, at the values where their encoding
 * changes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stations/xpressnet/xpressnet_messages.hpp"

namespace velmora {
namespace {

using namespace xpressnet;

TEST(XpressNetDecoder, FramesAndWhatTheyMean) {
    struct Case {
        ByteString frame;
        // An empty optional means the frame is refused as damaged, while Unknown{} is a frame that
        // passes the checks but has no meaning to this decoder.
        std::optional<XpressNetMessage> message;
    };
    // Worked check byte: 0x62 ^ 0x22 ^ 0x04 = 0x44. The refused 0x63 frame carries a correct XOR,
    // 0x45, so it fails on length alone: its header announces three data bytes and two are there.
    const std::vector<Case> cases{
        {{0x61, 0x01, 0x60}, TrackPowerBroadcast{TrackPower::On}},
        {{0x61, 0x00, 0x61}, TrackPowerBroadcast{TrackPower::Off}},
        {{0x81, 0x00, 0x81}, TrackPowerBroadcast{TrackPower::EmergencyStop}},
        {{0x61, 0x02, 0x63}, ServiceMode{}},
        {{0x61, 0x81, 0xE0}, Busy{}},
        {{0x61, 0x82, 0xE3}, NotSupported{}},
        {{0x61, 0x08, 0x69}, Unknown{}},  // the Z21's short circuit is its own business
        {{0x62, 0x22, 0x04, 0x44}, StationStatus{0x04}},
        {{0x01, 0x04, 0x05}, Acknowledged{}},
        {{0x01, 0x06, 0x07}, InterfaceError{6}},
        {{0xF2, 0x01, 0x05, 0xF6}, InterfaceAddress{5}},
        {{0x42, 0x03, 0x45, 0x04}, Feedback{{{0x03, 0x45}}}},
        {{0x44, 0x01, 0x02, 0x03, 0x04, 0x40}, Feedback{{{0x01, 0x02}, {0x03, 0x04}}}},
        {{0x43, 0x01, 0x02, 0x03, 0x43}, Unknown{}},  // an odd length is no feedback
        {{0xE3, 0x52, 0x0F, 0xF0, 0x4E}, FunctionStatusHigh{0x0F, 0xF0}},
        {{0xE3, 0x40, 0xC0, 0x80, 0xE3}, LocoTaken{0xC0, 0x80}},
        {{0xE4, 0x12, 0x05, 0x1F, 0x0A, 0xE6}, LocoInfo{0x1F, 0x0A}},
        {{0x21, 0x24, 0x05}, Unknown{}},
        // Refused: a wrong check byte, a length the header does not announce, a lone byte.
        {{0x62, 0x22, 0x04, 0x45}, std::nullopt},
        {{0x63, 0x22, 0x04, 0x45}, std::nullopt},
        {{0x61}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.frame));
        EXPECT_EQ(decode_xpressnet_frame(c.frame), c.message);
    }
}

TEST(XpressNetBuilders, ExactBytes) {
    struct Case {
        const char* name;
        ByteString built;
        ByteString expected;
    };
    // In a drive order the step count picks the second byte (0x10, 0x12 or 0x13), and bit 0x80 of
    // the speed byte means forwards: step 0x85 is cut to 0x05, and forwards makes it 0x85 again. A
    // Z21 function byte joins the action (0x40 on, 0x80 toggle, 0 off) to the number, so F1 on is
    // 0x41. Z21 accessory addresses go out minus one, 2048 as 0x07FF.
    const std::vector<Case> cases{
        {"power on", xpressnet_track_power(true), {0x21, 0x81, 0xA0}},
        {"power off", xpressnet_track_power(false), {0x21, 0x80, 0xA1}},
        {"status request", xpressnet_status_request(), {0x21, 0x24, 0x05}},
        {"drive, 128 steps", xpressnet_loco_drive(3, 0, true, 128, z21_long_address_from),
         {0xE4, 0x13, 0x00, 0x03, 0x80, 0x74}},
        {"drive, 14 steps, backwards", xpressnet_loco_drive(3, 5, false, 14, z21_long_address_from),
         {0xE4, 0x10, 0x00, 0x03, 0x05, 0xF2}},
        {"drive, 28 steps, a step above 127 loses its high bit",
         xpressnet_loco_drive(3, 0x85, true, 28, z21_long_address_from), {0xE4, 0x12, 0x00, 0x03, 0x85, 0x70}},
        {"Z21 function on", xpressnet_z21_loco_function(3, 1, LocoFunctionAction::On),
         {0xE4, 0xF8, 0x00, 0x03, 0x41, 0x5E}},
        {"Z21 function off", xpressnet_z21_loco_function(3, 1, LocoFunctionAction::Off),
         {0xE4, 0xF8, 0x00, 0x03, 0x01, 0x1E}},
        {"Z21 function toggle", xpressnet_z21_loco_function(3, 1, LocoFunctionAction::Toggle),
         {0xE4, 0xF8, 0x00, 0x03, 0x81, 0x9E}},
        {"function group", xpressnet_function_group(3, 0x20, 0x10, lenz_long_address_from),
         {0xE4, 0x20, 0x00, 0x03, 0x10, 0xD7}},
        {"function states F0-F12", xpressnet_function_state_request(3, false, lenz_long_address_from),
         {0xE3, 0x00, 0x00, 0x03, 0xE0}},
        {"function states F13-F28", xpressnet_function_state_request(3, true, lenz_long_address_from),
         {0xE3, 0x09, 0x00, 0x03, 0xE9}},
        {"Z21 accessory 1, output 2, on", xpressnet_z21_accessory(1, 1, true), {0x53, 0x00, 0x00, 0x89, 0xDA}},
        {"Z21 accessory 0 is sent as 0", xpressnet_z21_accessory(0, 0, false), {0x53, 0x00, 0x00, 0x80, 0xD3}},
        {"Z21 accessory 2048", xpressnet_z21_accessory(2048, 0, true), {0x53, 0x07, 0xFF, 0x88, 0x23}},
        {"feedback 5-8 of module 3", xpressnet_feedback_request(3, true), {0x42, 0x03, 0x81, 0xC0}},
        {"interface address 5", xpressnet_interface_address(5), {0xF2, 0x01, 0x05, 0xF6}},
        {"interface address query", xpressnet_interface_address(interface_address_query), {0xF2, 0x01, 0x20, 0xD3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST(XpressNetBuilders, LongAddressesStartWhereTheStationSays) {
    // The second argument is the first address sent in the long form, so 99 and 100 differ for a
    // Lenz station, 127 and 128 for a Z21.
    EXPECT_EQ(loco_address_bytes(99, lenz_long_address_from), (LocoAddressBytes{0x00, 99}));
    EXPECT_EQ(loco_address_bytes(100, lenz_long_address_from), (LocoAddressBytes{0xC0, 100}));
    EXPECT_EQ(loco_address_bytes(127, z21_long_address_from), (LocoAddressBytes{0x00, 127}));
    EXPECT_EQ(loco_address_bytes(128, z21_long_address_from), (LocoAddressBytes{0xC0, 128}));
    // 1000 is 0x03E8: the high byte 0x03 gets the long-address mark 0xC0 and becomes 0xC3, the low
    // byte stays 0xE8.
    EXPECT_EQ(loco_address_bytes(1000, z21_long_address_from), (LocoAddressBytes{0xC3, 0xE8}));
}

TEST(XpressNetBuilders, BusAccessoriesReachOnlyTheFirst1024) {
    EXPECT_EQ(xpressnet_accessory(0, 0, true), std::nullopt);
    EXPECT_EQ(xpressnet_accessory(1025, 0, true), std::nullopt);
    // Address 1 is index 0 of group 0; address 1024 is index 3 of group 255.
    EXPECT_EQ(xpressnet_accessory(1, 1, true), (ByteString{0x52, 0x00, 0x89, 0xDB}));
    // The byte before the check byte is 0x80, plus 0x08 when switching on, plus twice the index,
    // plus the output: index 3 gives 0x86 here.
    EXPECT_EQ(xpressnet_accessory(1024, 0, false), (ByteString{0x52, 0xFF, 0x86, 0x2B}));
}

TEST(XpressNetBuilders, FunctionGroups) {
    // F0 shares a group with F1 to F4 but sits above them in bit 4, so F1 starts at bit 0.
    EXPECT_EQ(function_group_of(0), (FunctionGroup{0x20, 4}));
    EXPECT_EQ(function_group_of(1), (FunctionGroup{0x20, 0}));
    EXPECT_EQ(function_group_of(4), (FunctionGroup{0x20, 3}));
    EXPECT_EQ(function_group_of(5), (FunctionGroup{0x21, 0}));
    EXPECT_EQ(function_group_of(12), (FunctionGroup{0x22, 3}));
    EXPECT_EQ(function_group_of(13), (FunctionGroup{0x23, 0}));
    EXPECT_EQ(function_group_of(21), (FunctionGroup{0x28, 0}));
    EXPECT_EQ(function_group_of(28), (FunctionGroup{0x28, 7}));
    EXPECT_EQ(function_group_of(29), std::nullopt);
}

}  // namespace
}  // namespace velmora
