#pragma once

// Small layouts for the altitude, ramp and level tests: straights of 100 and 200 mm, a piece
// with no length, the fixture's turnout and crossing, and helpers to read and set altitudes.

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/geometry_queries.hpp"

namespace velmora::fixture {

inline constexpr DefinitionID long_def = 700;
inline constexpr PortID long_a = 701, long_b = 702;
inline constexpr PathID long_path = 703;

inline constexpr DefinitionID point_def = 800;
inline constexpr PortID point_a = 801, point_b = 802;
inline constexpr PathID point_path = 803;

class Layout : public NetworkBuilder {
public:
    Layout() {
        define(long_def, "S200", TrackType::Fixed, {long_a, long_b}, {{long_path, long_a, long_b, 200.0, {}}});
        define(point_def, "S0", TrackType::Fixed, {point_a, point_b}, {{point_path, point_a, point_b, 0.0, {}}});
    }

    TrackID long_straight() { return place(long_def, long_path); }
    TrackID point_piece() { return place(point_def, point_path); }

    // Builds the port links from the connections made so far.
    void links() { rebuild_port_links(infra); }

    void set(TrackID track, PortID port, double altitude) { infra.tracks.find(track)->port_altitudes[port] = altitude; }
    double get(TrackID track, PortID port) const { return port_altitude(infra, track, port); }
    bool stored(TrackID track, PortID port) const { return infra.tracks.find(track)->port_altitudes.contains(port); }
};

}  // namespace velmora::fixture
