#pragma once

#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "base/i18n_message.hpp"
#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "model/travel_records.hpp"

namespace velmora {

// One request of the travel route search.
struct TravelRouteRequest {
    BlockID start_block = 0;
    std::optional<BlockSide> start_side;   // the end the train leaves by; none: either end
    BlockID target_block = 0;
    std::optional<BlockSide> target_side;  // the end the train arrives by; none: either end
    std::optional<TrainID> train;          // the travelling train; its own reservations are free
    std::optional<double> train_length;    // mm; the train turns back only in blocks this long
    std::unordered_set<TrackID> avoided_tracks;            // routes over these are not used
    std::unordered_map<TrackID, PathID> pinned_paths;      // routes over these on another path are not used
    bool check_occupancy = false;  // refuse routes into blocks held by another train
    // Also routes over a turnout that stands the wrong way and cannot be set (to tell why a
    // travel cannot go); never for a travel that is to run.
    bool over_unsettable_turnouts = false;
    std::span<const Route> routes;  // the route table, ascending by route id
    const EntityManager<Train>* trains = nullptr;  // only used to name the train holding the target
};

// The cheapest chain of routes from the start block to the target block; unless the request
// allows them, routes over a turnout that cannot be set to the path they need are not used. On success the travel
// holds the route ids in travel order, `from` (start block, the side left by) and `to` (target
// block, the side entered by), and nothing else. On failure, a message with one of the keys
// "travel.error.target_occupied", "travel.error.target_reserved", "travel.error.wrong_side",
// "travel.error.no_path", "travel.error.no_reachable_blocks" and always the six parameters
// "from_block", "from_side", "wrong_side_blocks", "occupied_blocks", "reachable_blocks", "loco".
std::expected<Travel, I18nMessage> find_travel_route(const Infrastructure& infra, const TravelRouteRequest& request);

// The train with that id, or nothing.
const Train* find_train(const EntityManager<Train>& trains, TrainID id);

}  // namespace velmora
