/*
 * Finds the routes of a travel, checks that the train can stop in the blocks where it has to, and
 * words each refusal as a message key with parameters. The planning runs one route search up to
 * five times: the first run gives the travel, the later ones drop one constraint after another,
 * and the run that succeeds shows which constraint was the obstacle. The length check is separate
 * and takes the routes a planning found, because braking distance depends on how each block slopes
 * in the direction it is entered. Network and trains are only read here, so reserving blocks is
 * left to the caller. The label helpers at the end serve the messages.
 */
#include "supervisor/travel_planning.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "network/blocks.hpp"
#include "network/geometry_queries.hpp"
#include "network/settable_paths.hpp"
#include "network/train_extent.hpp"
#include "network/travel_route.hpp"
#include "platform/decimal_text.hpp"

namespace velmora {
namespace {

// Room left in a block beyond the train and its braking distance.
constexpr double block_margin_mm = 40.0;

I18nMessage message(std::string key, std::map<std::string, std::string> params = {}) {
    return I18nMessage{std::move(key), std::move(params)};
}

// Lengths in messages are whole millimetres.
std::string whole_mm(double value) {
    // Fixed notation writes every digit: the largest double has 309 before the point, so 400
    // characters also leave room for a sign. No terminator is written, hence the string is built
    // from the end pointer.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    if (result.ec != std::errc{}) return {};
    return std::string(buffer, result.ptr);
}

// Differs from block_label: a missing block gives "?" instead of its id, and a block with an empty
// name gives an empty text.
std::string name_or_unknown(const Infrastructure& infra, BlockID id) {
    const Block* block = infra.blocks.find(id);
    return block != nullptr ? block->name : unknown_block_label();
}

// The blocks that hold the travel back: those its routes enter that are occupied, or reserved by
// another train.
std::string blocking_details(const Infrastructure& infra, const Travel& travel, std::optional<TrainID> train) {
    // The start block is passed over, since the train itself stands there. Occupied is tested
    // before reserved, so a block that is both appears once, as occupied. Without a train, any
    // reservation counts as another's.
    std::vector<std::string> labels;
    for (std::uint32_t route_id : travel.routes) {
        auto route = infra.network.routes.find(route_id);
        if (route == infra.network.routes.end()) continue;
        const BlockID entered = route->second.to.block_id;
        const Block* block = infra.blocks.find(entered);
        if (entered == travel.from.block_id || block == nullptr) continue;
        if (block->occupied) {
            labels.push_back(block->name + " (occupé)");
        } else if (block->reserved_by && (!train || *block->reserved_by != *train)) {
            labels.push_back(block->name + " (réservé)");
        }
    }
    // Sorting has to come first, because dedup_labels removes only neighbours that are equal.
    // Entering B, A, B with B occupied and A reserved gives "A (réservé), B (occupé)".
    sort_labels(labels);
    dedup_labels(labels);
    std::string joined;
    for (const std::string& label : labels) {
        if (!joined.empty()) joined += ", ";
        joined += label;
    }
    return joined;
}

// The turnout a travel found over turnouts that cannot be set would need thrown.
std::optional<I18nMessage> unsettable_turnout_of(const Infrastructure& infra, const Travel& travel) {
    // Routes are tried in travel order, so the turnout named is the first one the train would
    // meet. Route ids absent from the table are skipped.
    const SettablePaths settable(infra);
    for (std::uint32_t route_id : travel.routes) {
        auto route = infra.network.routes.find(route_id);
        if (route == infra.network.routes.end()) continue;
        if (auto found = settable.first_unsettable(route->second)) return turnout_cannot_be_set_error(*found);
    }
    return std::nullopt;
}

// A NaN length counts as 0, which leaves the train's cached length to decide in the maximum taken
// by the callers.
double occupied_length(const Train& train) {
    const double covered = covered_length(train.extent);
    return std::isnan(covered) ? 0.0 : covered;
}

double block_length(const std::vector<BlockSpan>& spans) {
    double length = 0.0;
    for (const BlockSpan& span : spans) length += (span.end - span.start) * span.length_factor;
    return length;
}

}  // namespace

std::expected<Travel, I18nMessage> supervisor_plan_travel(const Infrastructure& infra, BlockID from_block,
                                                          std::optional<BlockSide> exit_side, BlockID target_block,
                                                          std::optional<BlockSide> target_side,
                                                          const TravelConstraints& constraints,
                                                          const EntityManager<Train>& trains) {
    // The table has no set order; sorting by id hands every search the same candidates in the same
    // order, whatever the table's layout.
    std::vector<Route> candidates = all_routes(infra.network.routes);
    std::sort(candidates.begin(), candidates.end(), [](const Route& a, const Route& b) { return a.id < b.id; });

    // Only occupancy, locked tracks and unsettable turnouts vary between runs. Sides, minimum
    // block length and the pinned paths under the train apply in every run, so no retry can
    // succeed by breaking those.
    auto search = [&](bool strict, bool with_locks, bool over_unsettable = false) {
        TravelRouteRequest request;
        request.start_block = from_block;
        request.start_side = exit_side;
        request.target_block = target_block;
        request.target_side = target_side;
        request.train = constraints.train;
        request.train_length = constraints.min_block_length;
        if (with_locks) request.avoided_tracks = constraints.locked_tracks;
        request.pinned_paths = constraints.train_track_paths;
        request.check_occupancy = strict;
        request.over_unsettable_turnouts = over_unsettable;
        request.routes = candidates;
        request.trains = &trains;
        return find_travel_route(infra, request);
    };

    // A way that only a turnout which cannot be set closes is refused naming that turnout.
    auto turnout_in_the_way = [&](bool strict, bool with_locks) -> std::optional<I18nMessage> {
        // Meant to follow a failed search with the same two flags: a success here then means that
        // allowing such turnouts made the difference. When this search fails too, the turnout is
        // not the cause and the caller goes on.
        auto over = search(strict, with_locks, true);
        return over ? unsettable_turnout_of(infra, *over) : std::nullopt;
    };

    if (!constraints.strict) {
        auto found = search(false, true);
        if (found) return found;
        if (auto turnout = turnout_in_the_way(false, true)) return std::unexpected(std::move(*turnout));
        return found;
    }

    auto strict = search(true, true);
    if (strict) return strict;
    // A held target is already the precise reason; further searches could only replace it with a
    // vaguer one.
    if (strict.error().key == "travel.error.target_occupied" || strict.error().key == "travel.error.target_reserved") {
        return strict;
    }
    if (auto turnout = turnout_in_the_way(true, true)) return std::unexpected(std::move(*turnout));
    // Occupancy is ignored but the locked tracks still hold, so a way found here is closed only by
    // blocks in use, and those are listed from its routes.
    auto relaxed = search(false, true);
    if (relaxed) {
        return std::unexpected(
            message("travel.error.path_blocked", {{"blocking_details", blocking_details(infra, *relaxed, constraints.train)}}));
    }
    if (search(false, false)) return std::unexpected(message("travel.error.track_locked"));
    if (auto turnout = turnout_in_the_way(false, false)) return std::unexpected(std::move(*turnout));
    // Even without locked tracks there is no way. These two reasons from the relaxed search are
    // kept as they are; any other becomes the general message naming both blocks.
    const std::string& key = relaxed.error().key;
    if (key == "travel.error.wrong_side" || key == "travel.error.no_reachable_blocks") return relaxed;
    return std::unexpected(message("travel.error.no_physical_path", {{"from_block", name_or_unknown(infra, from_block)},
                                                                     {"to_block", name_or_unknown(infra, target_block)}}));
}

// Example: a 300 mm train at 200 mm/s with an acceleration of 100 brakes over 40000 / 200 = 200
// mm; a grade factor of 1.5 makes that 300, and with the 40 mm margin the block needs 640 mm. An
// acceleration of zero or less adds no braking distance, which also avoids the division by zero.
double needed_block_length(const Train& train, double cruise_speed, double grade_factor) {
    const double a = train.acceleration;
    const double braking = a > 0.0 ? cruise_speed * cruise_speed / (2.0 * a) : 0.0;
    return std::max(train.cached_length, occupied_length(train)) + braking * grade_factor + block_margin_mm;
}

namespace {

// How much faster than its speed a train runs in the block, crossed from its `entered` end: the
// largest grade factor of its paths taken that way, at least 1 (the train brakes for its stop
// over that much more track on a descent).
double block_grade_factor(const std::vector<BlockSpan>& spans, BlockSide entered, double sensitivity,
                          const Infrastructure& infra) {
    // Starting at 1 means a climb never shortens the braking distance.
    double worst = 1.0;
    for (const BlockSpan& span : spans) {
        // The train follows the path's own direction when it enters a forward span from Start, or
        // a backward span from End. In the other two cases it meets the slope reversed, so a grade
        // of 0.02 counts as -0.02.
        const bool along_path = span.forward == (entered == BlockSide::Start);
        const double grade = path_grade(infra, span.track_id, span.path_id);
        worst = std::max(worst, grade_factor_for(sensitivity, along_path ? grade : -grade));
    }
    return worst;
}

}  // namespace

std::optional<I18nMessage> supervisor_check_train_length(const std::vector<std::uint32_t>& routes, const Train& train,
                                                         double cruise_speed, const Infrastructure& infra,
                                                         double grade_sensitivity) {
    const auto& table = infra.network.routes;
    if (routes.empty() || table.empty()) return std::nullopt;
    std::vector<const Route*> held;
    for (std::uint32_t id : routes) {
        if (auto it = table.find(id); it != table.end()) held.push_back(&it->second);
    }
    if (held.empty()) return std::nullopt;

    struct Check {
        BlockEnd entered;
        bool turn_back;
    };
    std::vector<Check> checks;
    // The next route leaving from the very block end this one entered means the train stops there
    // and reverses, so the block must hold it like a target.
    for (std::size_t i = 0; i + 1 < held.size(); ++i) {
        if (held[i + 1]->from == held[i]->to) checks.push_back({held[i]->to, true});
    }
    // The target is checked last: a turning block that is too short is reported before it.
    checks.push_back({held.back()->to, false});

    const double train_length = std::max(train.cached_length, occupied_length(train));
    for (const Check& check : checks) {
        const auto spans = block_spans(infra, check.entered.block_id);
        if (!spans) continue;
        const double needed = needed_block_length(
            train, cruise_speed, block_grade_factor(*spans, check.entered.side, grade_sensitivity, infra));
        const double length = block_length(*spans);
        // A block exactly as long as needed is accepted. The message rounds its lengths, so a
        // block of 639.8 mm refused for a need of 640.2 shows 640 for both.
        if (!(length < needed)) continue;
        std::map<std::string, std::string> params{{"block_name", block_label(infra, check.entered.block_id)},
                                                  {"block_length", whole_mm(length)},
                                                  {"train_length", whole_mm(train_length)},
                                                  {"needed_length", whole_mm(needed)}};
        if (!check.turn_back) return message("travel.error.train_too_long", std::move(params));
        // The block at fault is not the one asked for, so this message names the target as well.
        auto last = table.find(routes.back());
        params["target_name"] = last != table.end() ? block_label(infra, last->second.to.block_id) : std::string{};
        return message("travel.error.train_too_long_to_reverse", std::move(params));
    }
    return std::nullopt;
}

std::vector<Route> all_routes(const RouteTable& routes) {
    std::vector<Route> list;
    list.reserve(routes.size());
    for (const auto& [_, route] : routes) list.push_back(route);
    return list;
}

const Block* find_block(const EntityManager<Block>& blocks, BlockID id) { return blocks.find(id); }

std::string block_id_label(BlockID id) {
    // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on "#" + text.
    std::string label = "#";
    label += decimal_text(id);
    return label;
}

std::string block_label(const Infrastructure& infra, BlockID id) {
    const Block* block = infra.blocks.find(id);
    if (block == nullptr || block->name.empty()) return block_id_label(id);
    return block->name;
}

std::string unknown_block_label() { return "?"; }

void sort_labels(std::vector<std::string>& labels) { std::stable_sort(labels.begin(), labels.end()); }

void dedup_labels(std::vector<std::string>& labels) {
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
}

I18nMessage internal_travel_error() { return message("travel.error.internal"); }

std::string track_label(TrackID track) {
    std::string label = "T:";
    label += decimal_text(track);
    return label;
}

I18nMessage turnout_cannot_be_set_error(const UnsettablePath& path) {
    return message("travel.error.turnout_cannot_be_set", {{"turnout", track_label(path.track_id)}, {"role", path.role}});
}

}  // namespace velmora
