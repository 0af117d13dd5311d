/*
 * Pins down the answers of a station object that takes commands without acting on them, and the
 * exact words that connection states, track powers and function actions turn into.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "model/command_station.hpp"

namespace velmora {
namespace {

TEST(NullStation, DrivesNothingAndReportsNothing) {
    NullStation station;
    station.set_track_power(true);
    station.set_loco_drive(3, 60, true, 128);
    station.set_loco_function(3, 0, LocoFunctionAction::Toggle);
    station.set_turnout(1, 0, true);
    // The queries come after the four commands, so a station that had kept the power or an address
    // would show it here.
    EXPECT_TRUE(station.station_statuses().empty());
    EXPECT_TRUE(station.track_powers().empty());
    EXPECT_TRUE(station.station_details().empty());
    EXPECT_EQ(station.known_locomotive_addresses(), std::nullopt);
    EXPECT_EQ(station.max_accessory_address(), 2048);
}

// The texts the interface and the console receive.
TEST(StationStateTexts, OnePerValue) {
    // Only the first entry names std::pair: it fixes the element type for the bare braces after
    // it.
    for (const auto& [state, text] : {std::pair{ConnectionState::Connecting, "connecting"},
                                      {ConnectionState::Online, "online"}, {ConnectionState::Offline, "offline"}}) {
        // The string_view makes the comparison one of characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(connection_state_name(state), std::string_view(text));
    }
    for (const auto& [power, text] : {std::pair{TrackPower::On, "on"}, {TrackPower::Off, "off"},
                                      {TrackPower::ShortCircuit, "short-circuit"},
                                      {TrackPower::EmergencyStop, "emergency-stop"}}) {
        EXPECT_EQ(track_power_name(power), std::string_view(text));
    }
    for (const auto& [action, text] : {std::pair{LocoFunctionAction::On, "On"}, {LocoFunctionAction::Off, "Off"},
                                       {LocoFunctionAction::Toggle, "Toggle"}}) {
        EXPECT_EQ(loco_function_action_text(action), std::string_view(text));
    }
}

}  // namespace
}  // namespace velmora
