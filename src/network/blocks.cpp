/*
 * Finds ways through the track network by breadth-first search from port to port, and derives from
 * them the tracks, spans and directions of blocks. The search is a template over the lookup of a
 * track's definition: single calls read the tables directly, while a run over all blocks shares
 * one TrackPieces index. A found way is a list of steps without direction; walk_steps recovers it
 * by following the port links, so the steps must be walked from the port their search began at.
 * The searches report failure as an error text, the span and direction functions as an empty
 * optional.
 */
#include "network/blocks.hpp"

#include <algorithm>

#include <absl/container/flat_hash_set.h>

#include "platform/decimal_text.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

// A search keeps the chain of steps behind each queued entry as a link to its last step, so
// that an expansion costs one step, not a copy of the whole chain so far.
struct StepNode {
    // Index of an earlier node or no_step, so each chain ends. An index stays valid when the
    // vector grows, where a pointer would not.
    std::size_t parent;
    PathStep step;
};

constexpr std::size_t no_step = static_cast<std::size_t>(-1);

struct SearchItem {
    PortReference entry;
    std::size_t last_step;  // no_step before the first
};

// Collects the chain from its last step back to the first, then reverses it. If node 3 has parent
// 2 and node 2 has parent no_step, the result is the steps of 2, 3; no_step itself gives an empty
// list.
std::vector<PathStep> steps_to(const std::vector<StepNode>& nodes, std::size_t node) {
    std::vector<PathStep> steps;
    for (; node != no_step; node = nodes[node].parent) steps.push_back(nodes[node].step);
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// Accepts only a single path that joins the two ports, in either direction, and takes the first in
// the definition's order. A way that leaves the track and comes back is not looked for.
std::expected<std::vector<PathStep>, std::string> same_track_path(const Infrastructure& infra, PortReference from,
                                                                  PortReference to, const TrackFilter& filter) {
    // An empty filter admits every track. The filter is asked first, so a rejected track gives
    // this error even if it is not placed.
    if (filter && !filter(from.track)) return std::unexpected("No path found (track disallowed by validator)");
    const TrackInstance* track = infra.tracks.find(from.track);
    if (track == nullptr) return std::unexpected("Track not found");
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::unexpected("Definition not found");
    for (PathID id : definition->paths) {
        const TrackPath* path = find_path(infra.catalogue, id);
        if (path == nullptr) return std::unexpected("Path not found");
        if ((path->from_port == from.port && path->to_port == to.port) ||
            (path->from_port == to.port && path->to_port == from.port)) {
            return std::vector<PathStep>{PathStep{from.track, id}};
        }
    }
    return std::unexpected("No path found within single track");
}

// Null means an open end. The pointer leads into the link map, so it must not be kept across a
// change to that map.
const PortReference* linked_port(const Infrastructure& infra, PortReference port) {
    auto it = infra.network.port_links.find(port);
    return it == infra.network.port_links.end() ? nullptr : &it->second;
}

// Follows `steps` from the port `entry`, handing `visit` each step and whether it runs along its
// path from the path's from port, until `visit` returns false or a step's exit has no link.
// False when the path of a step is unknown.
template <class Visit>
bool walk_steps(const Infrastructure& infra, PortReference entry, const std::vector<PathStep>& steps, Visit&& visit) {
    for (const PathStep& step : steps) {
        const TrackPath* path = find_path(infra.catalogue, step.path_id);
        if (path == nullptr) return false;
        // An entry port that is not the path's from port is taken to be its to port, with no
        // check; the entry must therefore belong to the first step.
        const bool forward = entry.port == path->from_port;
        if (!visit(step, forward)) return true;
        const PortReference* next =
            linked_port(infra, PortReference{step.track_id, forward ? path->to_port : path->from_port});
        if (next == nullptr) return true;
        entry = *next;
    }
    return true;
}

// The piece of a placed track straight from the tables, for a search outside a rebuild.
struct DirectPieces {
    const Infrastructure& infra;
    TrackPieces::Found find(TrackID id) const {
        const TrackInstance* track = infra.tracks.find(id);
        if (track == nullptr) return {};
        return {true, find_definition(infra.catalogue, track->definition)};
    }
};

// First in, first out order makes the result the way with the fewest steps, which need not be the
// shortest in length. The required settings of a path are not consulted, so turnouts are passed
// whatever their state.
template <class Pieces>
std::expected<std::vector<PathStep>, std::string> search_port_path(const Infrastructure& infra, const Pieces& pieces,
                                                                   PortReference from, PortReference to,
                                                                   const TrackFilter& filter, PortGoal goal) {
    if (from.track == to.track) return same_track_path(infra, from, to, filter);

    std::vector<SearchItem> queue;  // first in, first out from `head`
    std::vector<StepNode> nodes;
    absl::flat_hash_set<PortReference, PortReferenceHash> visited;
    queue.push_back(SearchItem{from, no_step});
    visited.insert(from);
    for (std::size_t head = 0; head < queue.size();) {
        // Copied, because the push_back calls below may reallocate the queue and leave a reference
        // dangling.
        const SearchItem item = queue[head++];
        const TrackID track_id = item.entry.track;
        // A rejected track is dropped as it is met; it neither expands nor counts towards the bound.
        if (filter && !filter(track_id)) continue;
        const TrackPieces::Found piece = pieces.find(track_id);
        // A missing record ends the whole search with an error, even if another branch could still
        // reach the goal.
        if (!piece.placed) return std::unexpected("Track not found");
        if (piece.definition == nullptr) return std::unexpected("Definition not found");
        for (PathID path_id : piece.definition->paths) {
            const TrackPath* path = find_path(infra.catalogue, path_id);
            if (path == nullptr) return std::unexpected("Path not found");
            PortID exit = 0;
            // A path can be run both ways: entered at one end, it is left at the other. Paths that
            // do not touch the entry port are skipped.
            if (path->from_port == item.entry.port) {
                exit = path->to_port;
            } else if (path->to_port == item.entry.port) {
                exit = path->from_port;
            } else {
                continue;
            }
            const std::size_t node = nodes.size();
            nodes.push_back(StepNode{item.last_step, PathStep{track_id, path_id}});
            const PortReference exit_port{track_id, exit};
            // Tested before the link is looked up, so a goal at an open end of the network is
            // still found.
            if (exit_port == to) return steps_to(nodes, node);
            const PortReference* next = linked_port(infra, exit_port);
            if (next == nullptr) continue;  // dead end
            // Here `to` is the port of the next track that faces this exit. The steps end before
            // that track, which is why tracks_of_block adds it afterwards.
            if (goal == PortGoal::LeavingOrFacing && *next == to) return steps_to(nodes, node);
            // Each port is entered once at most, which ends the search on loops. A track may still
            // be met again through another of its ports.
            if (!visited.insert(*next).second) continue;
            queue.push_back(SearchItem{*next, node});
        }
        // Counts only the entries still waiting, not those already expanded, and is checked once
        // all paths of a piece are done.
        if (queue.size() - head > search_queue_limit) return std::unexpected("Search space too large");
    }
    return std::unexpected("No path found");
}

// Lists each track once, in order from the block's from port to its to port. A turnout among the
// steps fails the block as a whole instead of being left out.
template <class Pieces>
BlockTrackList tracks_of_block(const Infrastructure& infra, const Pieces& pieces, BlockID block_id) {
    const Block* block = infra.blocks.find(block_id);
    if (block == nullptr) return std::unexpected("Block not found");
    auto steps = search_port_path(infra, pieces, block->from, block->to, {}, PortGoal::LeavingOrFacing);
    if (!steps) return std::unexpected(std::move(steps.error()));

    std::vector<TrackID> tracks;
    auto append_once = [&tracks](TrackID id) {
        if (std::find(tracks.begin(), tracks.end(), id) == tracks.end()) tracks.push_back(id);
    };
    for (const PathStep& step : *steps) {
        const TrackPieces::Found piece = pieces.find(step.track_id);
        if (!piece.placed) return std::unexpected("Track not found");
        if (piece.definition == nullptr) return std::unexpected("Definition not found");
        if (piece.definition->track_type == TrackType::Turnout) {
            return std::unexpected("Block contains a turnout: TrackID(" + decimal_text(step.track_id) + ")");
        }
        append_once(step.track_id);
    }
    // With a `to` that faces the exit, the facing track is listed too.
    append_once(block->to.track);
    return tracks;
}

}  // namespace

// The index keeps pointers into the catalogue and a reference to the infrastructure, so it has to
// be built anew when tracks or definitions change.
TrackPieces::TrackPieces(const Infrastructure& infra) : infra_(infra) {
    TrackID highest = 0;
    for (const auto& [id, _] : infra.tracks.entities) highest = std::max(highest, id);
    // A plain array indexed by id is used only while ids are fairly dense: 100 tracks allow a
    // highest id of 1424. Beyond that, find falls back to the tables, so one huge id cannot claim
    // a huge array.
    dense_ = static_cast<std::size_t>(highest) <= 4 * infra.tracks.size() + 1024;
    if (!dense_) return;
    by_id_.assign(infra.tracks.empty() ? 0 : static_cast<std::size_t>(highest) + 1, nullptr);
    for (const auto& [id, track] : infra.tracks.entities) {
        const TrackDefinition* definition = find_definition(infra.catalogue, track.definition);
        // A null entry means no such track, so a placed track with an unknown definition needs a
        // mark of its own.
        by_id_[id] = definition != nullptr ? definition : no_piece();
    }
}

// Recognised by its address alone; its contents are never read.
const TrackDefinition* TrackPieces::no_piece() {
    static const TrackDefinition marker{};
    return &marker;
}

TrackPieces::Found TrackPieces::find(TrackID id) const {
    if (!dense_) return DirectPieces{infra_}.find(id);
    if (id >= by_id_.size() || by_id_[id] == nullptr) return {};
    if (by_id_[id] == no_piece()) return {true, nullptr};
    return {true, by_id_[id]};
}

std::expected<std::vector<PathStep>, std::string> find_port_path(const Infrastructure& infra, PortReference from,
                                                                 PortReference to, const TrackFilter& filter,
                                                                 PortGoal goal) {
    return search_port_path(infra, DirectPieces{infra}, from, to, filter, goal);
}

std::expected<std::vector<TrackID>, std::string> block_tracks(const Infrastructure& infra, BlockID block_id) {
    return tracks_of_block(infra, DirectPieces{infra}, block_id);
}

BlockTrackLists all_block_tracks(const Infrastructure& infra) { return all_block_tracks(infra, TrackPieces(infra)); }

BlockTrackLists all_block_tracks(const Infrastructure& infra, const TrackPieces& pieces) {
    BlockTrackLists lists;
    lists.reserve(infra.blocks.size());
    // Ascending ids are what the binary search of find_block_tracks relies on. A block that fails
    // keeps its entry, holding the error.
    for (BlockID id : infra.blocks.sorted_ids()) lists.emplace_back(id, tracks_of_block(infra, pieces, id));
    return lists;
}

// lower_bound stops at the first id not below the wanted one, so the id must be compared again:
// among 2, 5, 9, a search for 6 lands on 9 and gives null. Null means not listed, which differs
// from an entry holding an error.
const BlockTrackList* find_block_tracks(const BlockTrackLists& lists, BlockID block) {
    auto it = std::lower_bound(lists.begin(), lists.end(), block, [](const auto& entry, BlockID id) { return entry.first < id; });
    return it == lists.end() || it->first != block ? nullptr : &it->second;
}

std::optional<std::vector<BlockSpan>> spans_along_steps(const Infrastructure& infra, PortReference entry,
                                                        const std::vector<PathStep>& steps) {
    std::vector<BlockSpan> spans;
    spans.reserve(steps.size());
    // Needed beside `known`, because walk_steps also returns true when the visitor stops it early.
    bool laid = true;
    const bool known = walk_steps(infra, entry, steps, [&](const PathStep& step, bool forward) {
        const auto extent = path_extent(infra, step.track_id, step.path_id);
        if (!extent) {
            laid = false;
            return false;
        }
        // The extent is passed on as it comes for either direction of travel; only `forward` tells
        // which way the span is run.
        spans.push_back(BlockSpan{step.track_id, step.path_id, extent->first, extent->second, forward,
                                  real_length_factor(infra, step.track_id, step.path_id)});
        return true;
    });
    if (!known || !laid) return std::nullopt;
    return spans;
}

std::optional<std::vector<BlockSpan>> block_spans(const Infrastructure& infra, BlockID block_id) {
    const Block* block = infra.blocks.find(block_id);
    if (block == nullptr) return std::nullopt;
    auto steps = find_port_path(infra, block->from, block->to);
    if (!steps) return std::nullopt;
    return spans_along_steps(infra, block->from, *steps);
}

// Gives 1.0 when the block, run from its from port to its to port, takes the path from its from
// port, else -1.0. The first matching step decides; a track and path outside the block give an
// empty result.
std::optional<double> direction_in_block(const Infrastructure& infra, BlockID block_id, TrackID track_id,
                                         PathID path_id) {
    const Block* block = infra.blocks.find(block_id);
    if (block == nullptr) return std::nullopt;
    auto steps = find_port_path(infra, block->from, block->to);
    if (!steps) return std::nullopt;
    std::optional<double> direction;
    const bool known = walk_steps(infra, block->from, *steps, [&](const PathStep& step, bool forward) {
        if (step.track_id != track_id || step.path_id != path_id) return true;
        direction = forward ? 1.0 : -1.0;
        return false;
    });
    if (!known) return std::nullopt;
    return direction;
}

// Runs a path search for block after block, so it is costly on large layouts. Blocks whose search
// fails are passed over, and if several hold the track, the first in table order wins.
std::optional<BlockID> block_of_track(const Infrastructure& infra, TrackID track_id) {
    for (const auto& [id, _] : infra.blocks.entities) {
        auto tracks = block_tracks(infra, id);
        if (tracks && std::find(tracks->begin(), tracks->end(), track_id) != tracks->end()) return id;
    }
    return std::nullopt;
}

// Reads the stored map instead of searching, so its answer is only as current as that map.
std::optional<BlockID> mapped_block_of_track(const Infrastructure& infra, TrackID track) {
    auto it = infra.network.track_to_block.find(track);
    if (it == infra.network.track_to_block.end()) return std::nullopt;
    return it->second;
}

}  // namespace velmora
