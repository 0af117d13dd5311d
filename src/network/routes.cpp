#include "network/routes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "network/blocks.hpp"

namespace velmora {
namespace {

// The route table is 2N(2N-1) breadth-first searches, one per ordered pair of block ends, and it
// is recomputed after every edit. The searches from one source end differ only in the target
// they stop at and in the target's own tracks, which they never enter. So one search per source
// end runs on behalf of every target at once: it records, per target, the first success that the
// target's own search would have met. The target's own search would not queue states on the
// target's tracks; the shared search does queue them (and drops them when popped, as they belong
// to another block), so its queue is larger by exactly the states it holds on each target's
// tracks. Those are counted per block, and the queue bound is applied per target on the count
// the target's own search would have seen. A search from a block to its own other end is the
// one case that also keeps out of the source block's tracks; it runs on its own.

constexpr std::size_t no_node = std::numeric_limits<std::size_t>::max();
constexpr std::uint32_t no_block = std::numeric_limits<std::uint32_t>::max();

// Everything that does not change between the searches of one computation.
struct Network {
    const Infrastructure& infra;
    const TrackPieces& pieces;
    std::vector<BlockID> block_ids;  // ascending; a block's index is its place here
    // track -> index of the block whose track list holds it; a later block in table order wins
    absl::flat_hash_map<TrackID, std::uint32_t> membership;
    // boundary port -> the block ends (2 * block index + side) bounded there
    absl::flat_hash_map<PortReference, std::vector<std::uint32_t>, PortReferenceHash> ends_at;
    std::vector<PortReference> boundary;  // per block end

    Network(const Infrastructure& in, const BlockTrackLists& lists, const TrackPieces& track_pieces)
        : infra(in), pieces(track_pieces) {
        block_ids = infra.blocks.sorted_ids();
        absl::flat_hash_map<BlockID, std::uint32_t> index;
        index.reserve(block_ids.size());
        boundary.reserve(block_ids.size() * 2);
        for (std::uint32_t i = 0; i < block_ids.size(); ++i) {
            index.emplace(block_ids[i], i);
            const Block& block = *infra.blocks.find(block_ids[i]);
            boundary.push_back(block.from);
            boundary.push_back(block.to);
            ends_at[block.from].push_back(2 * i);
            ends_at[block.to].push_back(2 * i + 1);
        }
        // In block table order.
        for (const auto& [id, _] : infra.blocks.entities) {
            const BlockTrackList* tracks = find_block_tracks(lists, id);
            // e.g. a block over a turnout: its tracks count as free track
            if (tracks == nullptr || !*tracks) continue;
            const std::uint32_t i = index.at(id);
            for (TrackID track : **tracks) membership.insert_or_assign(track, i);
        }
    }

    std::uint32_t block_of(TrackID track) const {
        auto it = membership.find(track);
        return it == membership.end() ? no_block : it->second;
    }
    const PortReference* partner(PortReference port) const {
        auto it = infra.network.port_links.find(port);
        return it == infra.network.port_links.end() ? nullptr : &it->second;
    }
    const std::vector<std::uint32_t>* ends_bounded_at(PortReference port) const {
        auto it = ends_at.find(port);
        return it == ends_at.end() ? nullptr : &it->second;
    }
    std::size_t end_count() const { return boundary.size(); }
};

// The path so far of a queued state is a chain of parent links: node i is its parent's path
// followed by one step.
struct PathNode {
    std::size_t parent;
    RouteStep step;
};

struct QueuedState {
    PortReference entry;
    std::size_t path;  // node of the steps taken before `entry` was entered; no_node when none
    std::uint32_t block;  // block whose track list holds the entry's track, or no_block
};

// The working tables of a search, kept between searches so their storage is reused. A target is
// settled, found or failed, once its stamp holds the search's serial number; the few found ones
// are listed, so that no step of a search costs time in proportion to the number of block ends.
struct Search {
    std::uint32_t source = 0;
    bool own_other_end = false;
    std::uint32_t serial = 0;
    std::vector<std::uint32_t> settled;  // per block end: serial of the search that settled it
    std::vector<std::pair<std::uint32_t, std::size_t>> found;  // (block end, path node or no_node)
    std::size_t open = 0;
    std::vector<PathNode> nodes;
    std::vector<QueuedState> queue;  // first in, first out from `head`
    absl::flat_hash_set<PortReference, PortReferenceHash> visited;
    std::vector<std::size_t> pending;  // per block: queued states on its tracks, start state aside
    std::vector<std::uint32_t> pending_blocks;  // the blocks whose count was raised in this search

    bool target(std::uint32_t end) const { return own_other_end ? end == (source ^ 1u) : end / 2 != source / 2; }
    bool is_open(std::uint32_t end) const { return open > 0 && settled[end] != serial && target(end); }
    void settle(std::uint32_t end) {
        settled[end] = serial;
        --open;
    }
    // Resolves every open end bounded at `port` with the route whose steps end at `node`.
    void found_at(const Network& net, PortReference port, std::size_t node) {
        const std::vector<std::uint32_t>* ends = net.ends_bounded_at(port);
        if (ends == nullptr) return;
        for (std::uint32_t end : *ends) {
            if (!is_open(end)) continue;
            settle(end);
            found.emplace_back(end, node);
        }
    }

    std::vector<RouteStep> steps_of(std::size_t node) const {
        std::vector<RouteStep> steps;
        for (; node != no_node; node = nodes[node].parent) steps.push_back(nodes[node].step);
        std::reverse(steps.begin(), steps.end());
        return steps;
    }
};

// Runs the search from block end `source`. With `own_other_end`, its only target is the other end
// of the same block and the source block's tracks are never entered; otherwise every end of
// every other block is a target. Leaves the targets found, with their paths, in `search.found`;
// every other target failed.
void search_from(const Network& net, std::uint32_t source, bool own_other_end, Search& search) {
    const std::uint32_t source_block = source / 2;
    const std::size_t ends = net.end_count();
    search.source = source;
    search.own_other_end = own_other_end;
    ++search.serial;
    search.settled.resize(ends, 0);
    search.found.clear();
    search.open = own_other_end ? 1 : ends - 2;
    if (search.open == 0) return;

    const PortReference* start = net.partner(net.boundary[source]);
    if (start == nullptr) return;
    // Directly linked ends.
    search.found_at(net, *start, no_node);
    if (search.open == 0) return;

    const Infrastructure& infra = net.infra;
    search.nodes.clear();
    search.queue.clear();
    search.visited.clear();
    for (std::uint32_t block : search.pending_blocks) search.pending[block] = 0;
    search.pending_blocks.clear();
    search.pending.resize(net.block_ids.size(), 0);
    std::size_t head = 0;
    search.queue.push_back(QueuedState{*start, no_node, net.block_of(start->track)});
    search.visited.insert(*start);

    while (head < search.queue.size()) {
        const QueuedState state = search.queue[head];
        const bool is_start = head == 0;
        ++head;
        if (!is_start && state.block != no_block) --search.pending[state.block];
        // Tracks of another block are not passed through.
        if (state.block != no_block && state.block != source_block) continue;

        // A missing track, piece or path ends every search that meets it.
        const TrackID track_id = state.entry.track;
        const TrackPieces::Found piece = net.pieces.find(track_id);
        if (piece.definition == nullptr) return;
        const TrackDefinition* definition = piece.definition;

        for (PathID path_id : definition->paths) {
            const TrackPath* found = find_path(infra.catalogue, path_id);
            if (found == nullptr) return;
            const TrackPath& path = *found;
            PortID exit = 0;
            if (path.from_port == state.entry.port) {
                exit = path.to_port;
            } else if (path.to_port == state.entry.port) {
                exit = path.from_port;
            } else {
                continue;
            }
            const std::size_t node = search.nodes.size();
            search.nodes.push_back(PathNode{state.path, RouteStep{track_id, path_id}});

            const PortReference exit_port{track_id, exit};
            search.found_at(net, exit_port, node);
            const PortReference* next = net.partner(exit_port);
            if (next != nullptr) search.found_at(net, *next, node);
            if (search.open == 0) return;
            if (next == nullptr) continue;  // dead end
            if (search.visited.contains(*next)) continue;
            const std::uint32_t next_block = net.block_of(next->track);
            // Towards its own other end, a block is left and re-entered only at its boundaries.
            if (own_other_end && next_block == source_block) continue;
            search.visited.insert(*next);
            search.queue.push_back(QueuedState{*next, node, next_block});
            if (next_block != no_block && search.pending[next_block]++ == 0) search.pending_blocks.push_back(next_block);
        }

        const std::size_t waiting = search.queue.size() - head;
        if (waiting > search_queue_limit) {
            // A target's own search would not hold the states on the target's tracks.
            for (std::uint32_t end = 0; end < ends; ++end) {
                if (search.is_open(end) && waiting - search.pending[end / 2] > search_queue_limit) search.settle(end);
            }
            if (search.open == 0) return;
        }
    }
}

}  // namespace

void compute_routes(Infrastructure& infra) {
    const TrackPieces pieces(infra);
    compute_routes(infra, all_block_tracks(infra, pieces), pieces);
}

void compute_routes(Infrastructure& infra, const BlockTrackLists& block_track_lists, const TrackPieces& pieces) {
    NetworkTables& tables = infra.network;
    tables.routes.clear();

    if (!infra.blocks.empty()) {
        const Network net(infra, block_track_lists, pieces);
        Search shared;
        Search own;
        struct Found {
            std::uint32_t target;
            std::size_t node;
            const Search* search;
        };
        std::vector<Found> found;
        const auto ends = static_cast<std::uint32_t>(net.end_count());
        auto block_end = [&net](std::uint32_t end) {
            return BlockEnd{net.block_ids[end / 2], (end & 1u) != 0 ? BlockSide::End : BlockSide::Start};
        };
        for (std::uint32_t source = 0; source < ends; ++source) {
            search_from(net, source, false, shared);
            search_from(net, source, true, own);
            // Numbered in target order: ascending block, Start before End.
            found.clear();
            for (const Search* search : {&shared, &own}) {
                for (const auto& [target, node] : search->found) found.push_back(Found{target, node, search});
            }
            std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.target < b.target; });
            for (const Found& f : found) {
                const std::uint32_t id = tables.next_route_id++;
                tables.routes.emplace(id, Route{id, block_end(source), block_end(f.target), f.search->steps_of(f.node)});
            }
        }
    }

    infra.notify().routes_changed(collect_routes(tables.routes));
}

std::vector<Route> collect_routes(const RouteTable& routes) {
    std::vector<Route> list;
    list.reserve(routes.size());
    for (const auto& [_, route] : routes) list.push_back(route);
    return list;
}

}  // namespace velmora
