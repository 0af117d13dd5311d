/*
 * Pins the text of the console's listings against one small shared layout. The tests take a
 * freshly built project, change it where a rarer case is wanted, and pass it to a listing function
 * that returns the whole text, line ends included. Nothing is printed and the recorded station
 * calls are not looked at. A change to a space, a heading or a decimal therefore shows up here as
 * a failed comparison.
 */
#include "console/console_listings.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_fixture.hpp"
#include "fixtures/network_fixtures.hpp"

namespace velmora {
namespace {

using namespace console_fixture;

// GoogleTest builds a new object of this class for each test, so the edits some tests make to the
// project do not reach the others.
class ConsoleListingsTest : public ::testing::Test {
protected:
    // Must stay above project: members are initialised in declaration order, and
    // make_console_project is given this pointer.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    Project project = make_console_project(calls);
};

TEST_F(ConsoleListingsTest, Blocks) {
    EXPECT_EQ(list_console_blocks(project),
              "Blocks status:\n"
              "  Block 0: Empty - Free\n"
              "  Block 1: Occupied - Reserved by Loco 7\n"
              "  Block 2: Empty - Free\n"
              "  Block 3: Empty - Free\n");
}

TEST_F(ConsoleListingsTest, SensorsWithTheirAddressesAndStretchesRoundedHalfToEven) {
    EXPECT_EQ(list_console_sensors(project),
              "Sensors status:\n"
              "  Sensor 0: ACTIVE (Wio { node: 3, pin: 7 }) - Block: Block 0\n"
              "    From: T0 P103 @ 0.12mm\n"
              "    To:   T0 P103 @ 2.67mm\n"
              "  Sensor 1: inactive (RBus { address: 1, input: 2 }) - Block: N/A\n"
              "    From: T1 P103 @ 10.00mm\n"
              "    To:   T1 P103 @ 20.50mm\n");
    // The fixture has no sensor of these two kinds, so their text is checked directly. The second
    // field is named after the kind: port for S88, input for Rs.
    EXPECT_EQ(sensor_address_debug_text(SensorAddress::s88(4, 16)), "S88 { module: 4, port: 16 }");
    EXPECT_EQ(sensor_address_debug_text(SensorAddress::rs(0, 255)), "Rs { module: 0, input: 255 }");
}

TEST_F(ConsoleListingsTest, TracksWithTheirLinkedPortsAndAnUnknownPiece) {
    project.infra.catalogue.ports.erase(fixture::turnout_diverging);  // no name for a port: "?"
    // The link is entered in one direction only. Track 2 therefore lists T0 A(101), while track 0
    // gains no entry for its own port A: a row shows the links that start at its track.
    project.infra.network.port_links[PortReference{track_points, fixture::turnout_diverging}] =
        PortReference{track_yard, fixture::straight_a};
    // Track 3 has no links, so its row has no Connections line at all rather than an empty one.
    EXPECT_EQ(list_console_tracks(project),
              "Track Instances:\n"
              "  Track 0: S100 at (0.00, 0.00), rotation: 0.00\u00b0, active_path: 103\n"
              "    Connections: B(102) -> T1 A(101)\n"
              "  Track 1: S100 at (0.00, 0.00), rotation: 0.00\u00b0, active_path: 103\n"
              "    Connections: A(101) -> T0 B(102), B(102) -> T2 Common(301)\n"
              "  Track 2: WL at (250.00, 12.35), rotation: 2.67\u00b0, active_path: 304\n"
              "    Connections: Common(301) -> T1 B(102), ?(303) -> T0 A(101)\n"
              "  Track 3: Unknown Definition at (1.00, -2.50), rotation: 0.12\u00b0, active_path: 0\n");
}

// A locomotive stands at its middle: Local's front is 40 mm into the second straight, so the
// middle of its 229.9 mm locomotive lies 25.06 mm into the first; Express's locomotives would
// lie behind the end of the line and are held at its start.
TEST_F(ConsoleListingsTest, LocomotivesInTrainsOnly) {
    // Rows follow the locomotive id, not the train: loco 1 of Local stands between two locomotives
    // of Express. Loco 3 is in no train and is left out.
    EXPECT_EQ(list_console_locomotives(project),
              "Locomotives status:\n"
              "  Loco 0: BR 218 (Addr: 3) - Speed: 120.00/150.00 mm/s, Status: Running, Pos: T0 P103 @ 0.00mm, "
              "Fwd: true\n"
              "  Loco 1: 12 (Addr: 40) - Speed: 2.50/0.00 mm/s, Status: Derailed(\"off the \\\"points\\\"\"), "
              "Pos: T0 P103 @ 25.06mm, Fwd: true\n"
              "  Loco 2: Shunter (Addr: 12) - Speed: 120.00/150.00 mm/s, Status: Running, Pos: T0 P103 @ 0.00mm, "
              "Fwd: true\n");
}

TEST_F(ConsoleListingsTest, Routes) {
    EXPECT_EQ(list_console_routes(project),
              "--- Defined Routes ---\n"
              "  Route 1: Block 1 (End) -> Block 0 (Start)\n"
              "  Route 2: Block 0 (End) -> Block 1 (Start)\n");
}

TEST_F(ConsoleListingsTest, QueueInServingOrderNumberedInThreeColumns) {
    EXPECT_EQ(list_console_queue(project),
              "Queued travels:\n"
              "    1: Loco 2 -> BlockID(0) (side Some(Start), exit None)\n"
              "    2: Loco 0 -> BlockID(3) (side None, exit Some(End))\n");
    // Ten default requests are added behind the two of the fixture. Numbers are right-aligned to
    // three columns after an indent of two, so 12 has three spaces before it and 1 has four.
    project.supervisor.queue.resize(12);
    const std::string twelve = list_console_queue(project);
    EXPECT_NE(twelve.find("\n   12: Loco 0 -> BlockID(0) (side None, exit None)\n"), std::string::npos);
    project.supervisor.queue.clear();
    EXPECT_EQ(list_console_queue(project), "Queued travels:\n  (Empty)\n");
}

TEST_F(ConsoleListingsTest, History) {
    EXPECT_EQ(list_console_history({}), "Command history:\n");
    // Equal lines are listed as often as they occur; the listing drops no repeats. The eleventh
    // line makes the numbers reach two digits.
    std::vector<std::string> lines(10, "blocks");
    lines.push_back("power on");
    const std::string listed = list_console_history(lines);
    EXPECT_TRUE(listed.starts_with("Command history:\n    1: blocks\n    2: blocks\n"));
    EXPECT_TRUE(listed.ends_with("\n   10: blocks\n   11: power on\n"));
}

}  // namespace
}  // namespace velmora
