#pragma once

#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "network/blocks.hpp"

namespace velmora {

struct Project;

// Rebuilds the sensor address index and each sensor's track segments, and warns about track
// paths that more than one sensor segment covers.
void assign_sensors(Infrastructure& infra);
// The same on the block track lists of a rebuild (all_block_tracks).
void assign_sensors(Infrastructure& infra, const BlockTrackLists& block_track_lists);

// Publishes a sensor with the stretches it covers now (none when it has no entry).
void publish_sensor_with_segments(Infrastructure& infra, SensorID sensor);

// Rebuilds the point-mode records of the blocks and the roles of their sensors.
void compute_blocks(Infrastructure& infra);
// The same on the block track lists of a rebuild (all_block_tracks).
void compute_blocks(Infrastructure& infra, const BlockTrackLists& block_track_lists);

// Rebuilds the map from each track to its block and publishes it as "infra.trackToBlock".
void rebuild_track_to_block(Infrastructure& infra);
// The same on the block track lists of a rebuild (all_block_tracks).
void rebuild_track_to_block(Infrastructure& infra, const BlockTrackLists& block_track_lists);

// Puts a block's point-mode record in place, returning the one it replaced.
std::optional<BlockPointSensors> insert_block_point_sensors(NetworkTables& tables, BlockID block,
                                                            BlockPointSensors record);

// The sensor's stretches with the real-length factor of each; empty without segments.
std::vector<TrackSpan> sensor_spans(const Infrastructure& infra, SensorID sensor);

// The way the train that reserved the sensor's block is heading through that block: +1 from the
// block's start end towards its end end, -1 the other way; nothing when the sensor has no block,
// the block no reserving train, the train no target speed, or its path is not in the block.
std::optional<double> travel_direction_hint(const Project& project, SensorID sensor);

// Stores a sensor's reported state (inverted for an inverted sensor), logs a change, publishes
// the sensor on every report and re-derives the occupancy of the blocks it belongs to. Only the
// sign of `direction` counts: positive from the block's start end towards its end end.
void set_sensor_state(Infrastructure& infra, SensorID sensor, bool raw_active, std::optional<double> direction);

// Sets a block's occupied flag; when it changed, logs and publishes the block.
void set_block_occupied(Infrastructure& infra, BlockID block, bool occupied);

// Whether a block is occupied by what its sensors last said or by a train covering it.
bool block_occupancy(const Infrastructure& infra, BlockID block);

// Stores the blocks that trains cover now and sets the occupied flag of every block that entered
// or left that set (those that left first): occupied while a train covers it or its own sensors
// report it. Blocks that stayed on either side are not touched.
void update_train_block_occupancy(Infrastructure& infra, const std::unordered_set<BlockID>& covered);

// The blocks under the trains' covered spans (each train's cached extent, or its front position
// when none is cached); nothing for a train off the network.
std::unordered_set<BlockID> blocks_covered_by_trains(const Infrastructure& infra, const EntityManager<Train>& trains);

// The same with the blocks covered by trains found from each train's covered spans (its cached
// extent, or its front position when none is cached).
void update_train_occupied_blocks(Infrastructure& infra, const EntityManager<Train>& trains);

// Debug forms of identifiers in log parameters: "SensorID(7)", "[SensorID(3), SensorID(7)]",
// "Some(SensorID(7))", "TrackID(12)", "PathID(5)", "Wio { node: 3, pin: 5 }".
std::string sensor_id_text(SensorID id);
std::string sensor_id_list_text(std::span<const SensorID> ids);
std::string optional_sensor_id_text(std::optional<SensorID> id);
std::string track_id_text(TrackID id);
std::string path_id_text(PathID id);
std::string sensor_address_text(const SensorAddress& address);

}  // namespace velmora
