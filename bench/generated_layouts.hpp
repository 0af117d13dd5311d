#pragma once

#include <cstdint>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/project.hpp"

// Catalogue and building blocks of the layouts the network benchmarks generate: a straight, a
// curve and a turnout with one motor, and the calls that place and join them.
namespace velmora::bench {

inline constexpr DefinitionID straight_def = 1, curve_def = 2, turnout_def = 3;
inline constexpr PortID straight_a = 11, straight_b = 12, curve_a = 21, curve_b = 22;
inline constexpr PortID turnout_common = 31, turnout_straight = 32, turnout_diverging = 33;
inline constexpr PathID straight_path = 13, curve_path = 23, turnout_straight_path = 34, turnout_diverging_path = 35;

// The catalogue entries; a layout adds those it uses.
void define_straight(Infrastructure& infra);
void define_curve(Infrastructure& infra);
void define_turnout(Infrastructure& infra);

TrackID place(Infrastructure& infra, DefinitionID definition, PathID active);
void connect(Infrastructure& infra, PortReference a, PortReference b);

// A ring of units of five tracks: a turnout with a spur on its diverging leg, then a block of a
// straight, a curve and a straight with one sensor across its first two tracks. Every block and
// every fourth straight has a speed limit. Not yet rebuilt.
struct SensorRing {
    Infrastructure infra;
    std::vector<TrackID> block_starts;  // the first track of each block
    std::vector<BlockID> blocks;
    std::vector<SensorID> sensors;
};
SensorRing make_sensor_ring(int tracks);

// A large project with every member kind: 5,000 tracks in a chain, 500 blocks, 1,000 sensors,
// 100 locomotives and trains, 200 scenery objects and, when asked, a 1000 x 1000 terrain.
Project make_large_project(bool with_terrain);

// A layout on pieces of the built-in catalogue: chains of 1,000 plain pieces with a turnout and its
// motor every 20 pieces, a block of 10 tracks with a sensor every 10 tracks, 300 locomotives and
// trains, 400 houses and a 400 x 300 terrain. Pretty text of 11,000 tracks is about 10 MB.
Project make_catalogue_layout(std::uint32_t tracks);

}  // namespace velmora::bench
