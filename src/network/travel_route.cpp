/*
 * Searches for the cheapest chain of routes between two blocks, with real length as the cost, in
 * the manner of Dijkstra's algorithm. The nodes are block ends in one of three situations, seeded
 * by run with the departure ends. Expanding a node goes through leave, which drops held blocks and
 * unusable routes, and relax, which records better costs and queues them. Reaching the target
 * hands over to success, which follows the predecessors back. An exhausted queue hands over to
 * failure, which words its message from what the search noted on the way.
 */
#include "network/travel_route.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "network/blocks.hpp"
#include "network/settable_paths.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

// The kinds keep apart nodes that share a block and side but allow different moves. Arrival at the
// end side means the train came in there and has the block ahead of it, while Crossed at the end
// side means the block already lies behind it.
enum class StateKind : std::uint8_t {
    Departure,  // the start block, about to leave through `side`
    Arrival,    // the block was just entered through its `side` end
    Crossed,    // the block was crossed; the train stands at its `side` end, about to leave by it
};

struct State {
    BlockID block = 0;
    BlockSide side = BlockSide::Start;
    StateKind kind = StateKind::Departure;
    bool operator==(const State&) const = default;
};

// Packs the kind into the lowest four bits, the side into the next four and the block above them,
// so block 5 contributes 1280. Equality compares the fields themselves.
struct StateHash {
    std::size_t operator()(const State& s) const noexcept {
        const std::uint64_t key = (static_cast<std::uint64_t>(s.block) << 8) |
                                  (static_cast<std::uint64_t>(s.side) << 4) | static_cast<std::uint64_t>(s.kind);
        return std::hash<std::uint64_t>{}(key);
    }
};

// How a state was reached. Crossing a block uses no route, so only previous is set, and a
// departure has neither, which is where success stops.
struct Predecessor {
    std::optional<std::uint32_t> route;
    std::optional<State> previous;
};

BlockSide other_side(BlockSide side) { return side == BlockSide::Start ? BlockSide::End : BlockSide::Start; }

// Gives each block end its own number: block 7 has 14 for its start and 15 for its end.
std::uint64_t end_key(BlockID block, BlockSide side) {
    return (static_cast<std::uint64_t>(block) << 1) | (side == BlockSide::End ? 1u : 0u);
}

// Costs are queued by the thousandth of a millimetre, rounding halves away from zero; a negative
// (or undefined) cost queues as 0 and one beyond the range as the largest priority.
std::uint64_t priority_of(double cost) {
    // Costs that differ by less than the rounding share a priority: 10.0001 and 10.0004 both queue
    // as 10000, and the push order then decides.
    const double scaled = std::round(cost * 1000.0);
    // The negated test catches NaN as well as zero and negative values.
    if (!(scaled > 0.0)) return 0;
    // The bound is two to the power 64. Converting a value that large to the integer type would be
    // undefined.
    if (scaled >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(scaled);
}

// An unknown length adds nothing to a cost.
double finite_or_zero(double length) { return std::isinf(length) ? 0.0 : length; }

// The names come from unordered sets, so sorting keeps the text the same for the same blocks.
std::string join(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ", ";
        out += texts[i];
    }
    return out;
}

// Holds the state of one search and is meant for a single run. It refers to the infrastructure and
// the request without copying them, so both must outlive it and stay unchanged meanwhile.
class TravelSearch {
public:
    TravelSearch(const Infrastructure& infra, const TravelRouteRequest& request) : infra_(infra), request_(request) {
        // Left empty when routes over unsettable turnouts are accepted, which makes usable skip
        // that test.
        if (!request.over_unsettable_turnouts) settable_.emplace(infra);
        for (const Route& route : request.routes) {
            // Stores pointers into the request's routes, indexed by the block end each one leaves
            // from.
            routes_from_[end_key(route.from.block_id, route.from.side)].push_back(&route);
        }
    }

    std::expected<Travel, I18nMessage> run() {
        // Without a given side both ends start at cost 0, and success reports which of them the
        // travel used.
        if (request_.start_side) {
            relax(State{request_.start_block, *request_.start_side, StateKind::Departure}, 0.0, {});
        } else {
            relax(State{request_.start_block, BlockSide::Start, StateKind::Departure}, 0.0, {});
            relax(State{request_.start_block, BlockSide::End, StateKind::Departure}, 0.0, {});
        }

        while (!open_.empty()) {
            const std::uint64_t index = open_.top().second;
            open_.pop();
            const auto [state, cost] = pushed_[index];
            // A state that was improved while waiting has several queue entries. The first one
            // popped expands it, and the others are dropped here.
            if (!closed_.insert(state).second) continue;

            switch (state.kind) {
                case StateKind::Departure:
                    leave(state, state.block, state.side, cost, 0.0);
                    break;
                case StateKind::Arrival: {
                    reached_.insert(state.block);
                    // Tested on expansion, not when the state is queued, because a cheaper way in
                    // may still be found until then.
                    if (state.block == request_.target_block &&
                        (!request_.target_side || *request_.target_side == state.side)) {
                        return success(state);
                    }
                    const double length = block_length(state.block);
                    // Also done for a target entered from the wrong side. The crossed state cannot
                    // go on from there, but failure looks for it to name the wrong side.
                    relax(State{state.block, other_side(state.side), StateKind::Crossed},
                          cost + finite_or_zero(length), Predecessor{std::nullopt, state});
                    // Turning back needs room for the whole train, and never happens where the
                    // travel starts or ends.
                    if (state.block != request_.target_block && state.block != request_.start_block &&
                        (!request_.train_length || length >= *request_.train_length)) {
                        // Goes back out by the end it came in through, paying for the block twice.
                        // A block of length 100 entered at cost 50 is crossed at 150 and left
                        // backwards at 250, provided the train is no longer than 100. A block
                        // whose length is unknown counts as long enough and adds nothing.
                        leave(state, state.block, state.side, cost, 2.0 * finite_or_zero(length));
                    }
                    break;
                }
                case StateKind::Crossed:
                    reached_.insert(state.block);
                    // The travel does not run on through its target or back through its starting
                    // block.
                    if (state.block != request_.target_block && state.block != request_.start_block) {
                        leave(state, state.block, state.side, cost, 0.0);
                    }
                    break;
            }
        }
        return std::unexpected(failure());
    }

private:
    using Entry = std::pair<std::uint64_t, std::uint64_t>;  // (priority, push index)

    void relax(State state, double cost, Predecessor predecessor) {
        auto [it, inserted] = best_.try_emplace(state, cost);
        if (!inserted) {
            // Only a strictly lower cost replaces an entry, so among equals the first way found
            // stays.
            if (!(cost < it->second)) return;
            it->second = cost;
        }
        // Has to change together with the best cost, or success would follow a dearer way than the
        // one queued.
        predecessors_.insert_or_assign(state, std::move(predecessor));
        const std::uint64_t index = pushed_.size();
        pushed_.emplace_back(state, cost);
        open_.emplace(priority_of(cost), index);
    }

    // Leaves `block` through `side` along every usable route, from the expanded state `from`.
    void leave(const State& from, BlockID block, BlockSide side, double cost, double extra) {
        auto it = routes_from_.find(end_key(block, side));
        if (it == routes_from_.end()) return;
        for (const Route* route : it->second) {
            const BlockID target = route->to.block_id;
            if (request_.check_occupancy) {
                const Block* entered = infra_.blocks.find(target);
                if (entered == nullptr) continue;
                // Tested before the route itself, so a held target is noted for the failure
                // message even when the route to it could not be used. Other held blocks are
                // passed over without a note.
                if (held_by_another_train(*entered)) {
                    if (target == request_.target_block) blocked_targets_.insert(target);
                    continue;
                }
            }
            if (!usable(*route)) continue;
            relax(State{target, route->to.side, StateKind::Arrival}, cost + extra + route_length(*route),
                  Predecessor{route->id, from});
        }
    }

    bool held_by_another_train(const Block& block) const {
        // A reservation decides alone: a block reserved by the requesting train may be entered
        // even while occupied, since that can be the train itself. A request without a train is
        // stopped by any reservation.
        if (block.reserved_by) return !request_.train || *block.reserved_by != *request_.train;
        return block.occupied;
    }

    bool usable(const Route& route) const {
        for (const RouteStep& step : route.path) {
            if (request_.avoided_tracks.contains(step.track_id)) return false;
            // A pin fixes the path over one track. If a track is pinned to path 4, a route taking
            // path 5 over it is refused, while tracks without a pin are free.
            auto pinned = request_.pinned_paths.find(step.track_id);
            if (pinned != request_.pinned_paths.end() && pinned->second != step.path_id) return false;
        }
        return !settable_ || !settable_->first_unsettable(route);
    }

    double route_length(const Route& route) const {
        double length = 0.0;
        for (const RouteStep& step : route.path) {
            const auto extent = path_extent(infra_, step.track_id, step.path_id);
            // A step that cannot be measured adds nothing, so the route stays usable.
            if (!extent) continue;
            // Offsets larger than the path would give a negative length, which is raised to 0 so
            // that no route lowers the cost.
            const double drawn = std::max(extent->second - extent->first, 0.0);
            length += drawn * real_length_factor(infra_, step.track_id, step.path_id);
        }
        return length;
    }

    // Real length of a block, positive infinity when its spans cannot be laid.
    double block_length(BlockID block) {
        // Infinity is stored first, so a block that cannot be laid is remembered too and its spans
        // are not worked out again.
        auto [it, inserted] = block_lengths_.try_emplace(block, std::numeric_limits<double>::infinity());
        if (!inserted) return it->second;
        const auto spans = block_spans(infra_, block);
        if (spans && !spans->empty()) {
            double length = 0.0;
            for (const BlockSpan& span : *spans) length += (span.end - span.start) * span.length_factor;
            it->second = length;
        }
        return it->second;
    }

    // Collects the route ids backwards from the arrival and then reverses them. Crossings have no
    // id to add, and a turn back shows only as the next route leaving by the end the last one
    // entered.
    std::expected<Travel, I18nMessage> success(const State& arrival) const {
        std::vector<std::uint32_t> ids;
        State current = arrival;
        // Every predecessor was set while expanding a state of no greater cost, so the chain ends
        // at a departure; the bound only guards against a cycle made by negative block lengths.
        for (std::size_t steps = 0; steps <= predecessors_.size(); ++steps) {
            auto it = predecessors_.find(current);
            if (it == predecessors_.end()) break;
            if (it->second.route) ids.push_back(*it->second.route);
            if (!it->second.previous) break;
            current = *it->second.previous;
        }
        std::reverse(ids.begin(), ids.end());
        Travel travel;
        travel.routes = std::move(ids);
        // The walk back has stopped at the departure, so current.side is the end the travel leaves
        // by, even when the request named none.
        travel.from = BlockEnd{request_.start_block, current.side};
        travel.to = BlockEnd{request_.target_block, arrival.side};
        return travel;
    }

    std::optional<std::string> block_name(BlockID id) const {
        const Block* block = infra_.blocks.find(id);
        if (block == nullptr) return std::nullopt;
        return block->name;
    }

    std::vector<std::string> names_of(const std::unordered_set<BlockID>& blocks) const {
        std::vector<std::string> names;
        names.reserve(blocks.size());
        for (BlockID id : blocks) {
            if (auto name = block_name(id)) names.push_back(std::move(*name));
        }
        return names;
    }

    // The keys go from the most telling cause to the least: a held target, a target reached only
    // from the wrong side, other blocks reached, nothing reached. The parameters are filled in
    // whichever key is chosen.
    I18nMessage failure() const {
        const BlockID target = request_.target_block;
        const Block* target_block = infra_.blocks.find(target);

        std::vector<std::string> wrong_side;
        std::vector<BlockSide> sides;
        if (request_.target_side) {
            sides.push_back(*request_.target_side);
        } else {
            sides = {BlockSide::Start, BlockSide::End};
        }
        for (BlockSide side : sides) {
            // A crossed state stands at the end opposite the entry. If arrival at the start is
            // wanted and the train came in at the end, the state found here is the one at the
            // start.
            if (!best_.contains(State{target, side, StateKind::Crossed})) continue;
            wrong_side.push_back(block_name(target).value_or("?") + " (" + std::string(block_side_name(side)) + ")");
        }
        std::string wrong_side_text = join(std::move(wrong_side));
        // The placeholder stands for an empty set; blocks whose names are empty still count.
        std::string reachable = reached_.empty() ? std::string("$t(common.none)") : join(names_of(reached_));

        I18nMessage message;
        if (!blocked_targets_.empty()) {
            // Occupied takes precedence when the target is both occupied and reserved.
            const bool occupied = target_block != nullptr && target_block->occupied;
            message.key = occupied ? "travel.error.target_occupied" : "travel.error.target_reserved";
        } else if (!wrong_side_text.empty()) {
            message.key = "travel.error.wrong_side";
        } else if (!reached_.empty()) {
            message.key = "travel.error.no_path";
        } else {
            message.key = "travel.error.no_reachable_blocks";
        }

        std::string from_side = "None";
        if (request_.start_side) from_side = "Some(" + std::string(block_side_name(*request_.start_side)) + ")";

        message.params.emplace("from_block", block_name(request_.start_block).value_or("?"));
        message.params.emplace("from_side", std::move(from_side));
        message.params.emplace("wrong_side_blocks", std::move(wrong_side_text));
        message.params.emplace("occupied_blocks", join(names_of(blocked_targets_)));
        message.params.emplace("reachable_blocks", std::move(reachable));
        message.params.emplace("loco", blocked_targets_.empty() ? std::string() : holder_of(target_block));
        return message;
    }

    // The train that holds the target: the one reserving it, else one standing in it.
    std::string holder_of(const Block* target) const {
        std::string another = "$t(travel.error.another_train)";
        if (request_.trains == nullptr || target == nullptr) return another;
        // If the reserving train is not in the list, the search goes on to the trains' positions.
        if (target->reserved_by) {
            if (const Train* train = find_train(*request_.trains, *target->reserved_by)) return train->name;
        }
        for (const auto& [_, train] : request_.trains->entities) {
            // Compares only the block under the train's front position, not its whole extent.
            if (block_of_track(infra_, train.position.track_id) == target->id) return train.name;
        }
        return another;
    }

    const Infrastructure& infra_;
    const TravelRouteRequest& request_;
    std::optional<SettablePaths> settable_;
    std::unordered_map<std::uint64_t, std::vector<const Route*>> routes_from_;
    // std::greater puts the smallest priority on top, and among equal priorities the smallest push
    // index, so the order of expansion is repeatable for the same pushes.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open_;
    // Only grows, so the indices held in the queue stay valid. Each entry keeps the cost it was
    // pushed with.
    std::vector<std::pair<State, double>> pushed_;
    std::unordered_map<State, double, StateHash> best_;
    std::unordered_map<State, Predecessor, StateHash> predecessors_;
    std::unordered_set<State, StateHash> closed_;
    std::unordered_set<BlockID> reached_;
    std::unordered_set<BlockID> blocked_targets_;
    std::unordered_map<BlockID, double> block_lengths_;
};

}  // namespace

std::expected<Travel, I18nMessage> find_travel_route(const Infrastructure& infra, const TravelRouteRequest& request) {
    // A fresh search for each call, so no costs or block lengths carry over after the layout
    // changes.
    return TravelSearch(infra, request).run();
}

const Train* find_train(const EntityManager<Train>& trains, TrainID id) { return trains.find(id); }

}  // namespace velmora
