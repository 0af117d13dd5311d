#include "stations/layout_orders.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// A stop keeps the direction the locomotive had, in every step mode and for an emergency stop;
// a speed sets the direction it is given.
TEST(LayoutOrders, AStopKeepsTheDirectionAndASpeedSetsIt) {
    struct Case {
        std::uint16_t steps;
        std::uint8_t stop;   // a speed byte that stops
        std::uint8_t speed;  // one that drives
    };
    for (const Case& c : {Case{14, 0, 5}, Case{14, 1, 5}, Case{28, 0x10, 0x12}, Case{28, 0x01, 0x02},
                          Case{128, 0, 64}, Case{128, 1, 64}}) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, stop " << int(c.stop));
        LayoutOrders orders;
        EXPECT_FALSE(orders.record_drive(3, c.speed, false, c.steps));
        EXPECT_FALSE(orders.record_drive(3, c.stop, true, c.steps)) << "stopped in reverse";
        EXPECT_EQ(orders.drives(), (std::vector<RememberedDrive>{{3, c.stop, false, c.steps}}));
        EXPECT_TRUE(orders.record_drive(3, c.speed, true, c.steps)) << "off forward again";
        EXPECT_TRUE(orders.record_drive(4, c.stop, true, c.steps)) << "a first order is taken as given";
    }
}

TEST(LayoutOrders, WhatIsSentAgainAndWhatIsStoppedOnLeaving) {
    LayoutOrders orders;
    orders.record_drive(3, 40, false, 128);
    orders.record_drive(5, 0, true, 128);
    orders.record_drive(7, 0x14, true, 28);
    orders.record_function(3, 0, LocoFunctionAction::On);
    orders.record_function(3, 0, LocoFunctionAction::Toggle);
    orders.record_function(3, 4, LocoFunctionAction::Toggle);  // its state is unknown: not resent
    orders.record_turnout(12, 1, true);
    orders.record_turnout(12, 1, false);  // the end of the pulse changes nothing
    orders.record_turnout(13, 0, false);

    EXPECT_EQ(orders.functions(), (std::vector<RememberedFunction>{{3, 0, false}}));
    EXPECT_EQ(orders.turnouts(), (std::vector<RememberedTurnout>{{12, 1}}));
    EXPECT_EQ(orders.stops_for_moving(), (std::vector<RememberedDrive>{{3, 0, false, 128}, {7, 0, true, 28}}));
    EXPECT_EQ(orders.size(), 5u);
}

TEST(LayoutOrders, AddressRangesOfTheStations) {
    EXPECT_EQ(locomotive_address_range(Z21Endpoint{}), (LocomotiveAddressRange{1, 16383}));
    EXPECT_EQ(locomotive_address_range(LenzEndpoint{}), (LocomotiveAddressRange{1, 16383}));
    EXPECT_EQ(locomotive_address_range(EcosEndpoint{}), (LocomotiveAddressRange{1, 65535}));
    EXPECT_FALSE(locomotive_address_range(Z21Endpoint{}).contains(0));
}

}  // namespace
}  // namespace velmora
