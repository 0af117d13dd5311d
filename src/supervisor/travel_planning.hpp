#pragma once

#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/i18n_message.hpp"
#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "model/travel_records.hpp"

namespace velmora {

// The limits of one planning.
struct TravelConstraints {
    std::optional<double> min_block_length;  // mm the train needs in a block
    std::optional<TrainID> train;            // its own reservations do not hold it back
    std::unordered_set<TrackID> locked_tracks;
    std::unordered_map<TrackID, PathID> train_track_paths;  // the path the train stands on, per track
    bool strict = false;  // blocks held by other trains refuse the travel
};

// The routes from the start block to the target. A strict planning that fails is tried again with
// fewer constraints, so that the error says what stands in the way: another train on the way, a
// train in transit over the tracks, the wrong side, or no physical path at all.
std::expected<Travel, I18nMessage> supervisor_plan_travel(const Infrastructure& infra, BlockID from_block,
                                                          std::optional<BlockSide> exit_side, BlockID target_block,
                                                          std::optional<BlockSide> target_side,
                                                          const TravelConstraints& constraints,
                                                          const EntityManager<Train>& trains);

// The length a train needs in a block to stop there: its length (or what it covers, when more),
// its braking distance from `cruise_speed` (stretched by the grade factor of a descent), and a
// margin.
double needed_block_length(const Train& train, double cruise_speed, double grade_factor = 1.0);

// Whether the train, braking from its cruise speed, fits into the target block and into every
// block where the travel turns back, a descent there counted with the train's grade sensitivity;
// the refusal names the first block too short.
std::optional<I18nMessage> supervisor_check_train_length(const std::vector<std::uint32_t>& routes, const Train& train,
                                                         double cruise_speed, const Infrastructure& infra,
                                                         double grade_sensitivity = 0.0);

// Every route of the table, in no set order.
std::vector<Route> all_routes(const RouteTable& routes);

const Block* find_block(const EntityManager<Block>& blocks, BlockID id);

// The block's name, or "#" and its id when it has none or does not exist.
std::string block_label(const Infrastructure& infra, BlockID block);
// "#" and the block's id.
std::string block_id_label(BlockID block);
std::string unknown_block_label();
// A track as the window names it: "T:" and its id.
std::string track_label(TrackID track);

// Byte order, a shorter text first on a common prefix; equal texts keep their order.
void sort_labels(std::vector<std::string>& labels);
// Removes each text equal to the one before it.
void dedup_labels(std::vector<std::string>& labels);

I18nMessage internal_travel_error();

struct UnsettablePath;
// The refusal of a travel over a turnout that stands the wrong way and cannot be set: the
// turnout's track label and the role no actuator plays.
I18nMessage turnout_cannot_be_set_error(const UnsettablePath& path);

}  // namespace velmora
