#include "network/routes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    std::vector<BlockID> block_ids;  // ascending; a block's index is its place here
    // track -> index of the block whose track list holds it; a later block in table order wins
    std::unordered_map<TrackID, std::uint32_t> membership;
    // boundary port -> the block ends (2 * block index + side) bounded there
    std::unordered_map<PortReference, std::vector<std::uint32_t>, PortReferenceHash> ends_at;
    std::vector<PortReference> boundary;  // per block end

    explicit Network(const Infrastructure& in) : infra(in) {
        block_ids = infra.blocks.sorted_ids();
        std::unordered_map<BlockID, std::uint32_t> index;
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
        // Each block's track list is searched once per computation, in block table order.
        for (const auto& [id, _] : infra.blocks.entities) {
            auto tracks = block_tracks(infra, id);
            if (!tracks) continue;  // e.g. a block over a turnout: its tracks count as free track
            const std::uint32_t i = index.at(id);
            for (TrackID track : *tracks) membership.insert_or_assign(track, i);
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

enum class Outcome : std::uint8_t { Ignored, Open, Found, Failed };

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

// The working tables of a search, kept between searches so their storage is reused.
struct Search {
    std::vector<Outcome> outcome;  // per block end
    std::vector<std::size_t> found;  // per block end: the path node of its route (no_node: empty)
    std::vector<PathNode> nodes;
    std::vector<QueuedState> queue;  // first in, first out from `head`
    std::unordered_set<PortReference, PortReferenceHash> visited;
    std::vector<std::size_t> pending;  // per block: queued states on its tracks, start state aside
    std::size_t open = 0;

    void resolve(std::uint32_t end, Outcome result, std::size_t node = no_node) {
        outcome[end] = result;
        found[end] = node;
        --open;
    }
    void fail_open() {
        for (Outcome& o : outcome) {
            if (o == Outcome::Open) o = Outcome::Failed;
        }
        open = 0;
    }
    // Resolves every open end bounded at `port` with the route whose steps end at `node`.
    void found_at(const Network& net, PortReference port, std::size_t node) {
        const std::vector<std::uint32_t>* ends = net.ends_bounded_at(port);
        if (ends == nullptr) return;
        for (std::uint32_t end : *ends) {
            if (outcome[end] == Outcome::Open) resolve(end, Outcome::Found, node);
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
// every other block is a target. The outcome of each target is left in `search.outcome`.
void search_from(const Network& net, std::uint32_t source, bool own_other_end, Search& search) {
    const std::uint32_t source_block = source / 2;
    const std::size_t ends = net.end_count();
    search.outcome.assign(ends, Outcome::Ignored);
    search.found.assign(ends, no_node);
    search.open = 0;
    for (std::uint32_t end = 0; end < ends; ++end) {
        const bool target = own_other_end ? end == (source ^ 1u) : end / 2 != source_block;
        if (target) {
            search.outcome[end] = Outcome::Open;
            ++search.open;
        }
    }
    if (search.open == 0) return;

    const PortReference* start = net.partner(net.boundary[source]);
    if (start == nullptr) {
        search.fail_open();
        return;
    }
    // Directly linked ends.
    search.found_at(net, *start, no_node);
    if (search.open == 0) return;

    const Infrastructure& infra = net.infra;
    search.nodes.clear();
    search.queue.clear();
    search.visited.clear();
    search.pending.assign(net.block_ids.size(), 0);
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

        const TrackID track_id = state.entry.track;
        const TrackInstance* track = infra.tracks.find(track_id);
        if (track == nullptr) return search.fail_open();
        auto def_it = infra.catalogue.definitions.find(track->definition);
        if (def_it == infra.catalogue.definitions.end()) return search.fail_open();

        for (PathID path_id : def_it->second.paths) {
            auto path_it = infra.catalogue.paths.find(path_id);
            if (path_it == infra.catalogue.paths.end()) return search.fail_open();
            const TrackPath& path = path_it->second;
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
            if (next_block != no_block) ++search.pending[next_block];
        }

        const std::size_t waiting = search.queue.size() - head;
        if (waiting > search_queue_limit) {
            // A target's own search would not hold the states on the target's tracks.
            for (std::uint32_t end = 0; end < ends; ++end) {
                if (search.outcome[end] != Outcome::Open) continue;
                if (waiting - search.pending[end / 2] > search_queue_limit) search.resolve(end, Outcome::Failed);
            }
            if (search.open == 0) return;
        }
    }
    search.fail_open();
}

}  // namespace

void compute_routes(Infrastructure& infra) {
    NetworkTables& tables = infra.network;
    tables.routes.clear();

    if (!infra.blocks.empty()) {
        const Network net(infra);
        Search shared;
        Search own;
        const auto ends = static_cast<std::uint32_t>(net.end_count());
        auto block_end = [&net](std::uint32_t end) {
            return BlockEnd{net.block_ids[end / 2], (end & 1u) != 0 ? BlockSide::End : BlockSide::Start};
        };
        for (std::uint32_t source = 0; source < ends; ++source) {
            search_from(net, source, false, shared);
            search_from(net, source, true, own);
            for (std::uint32_t target = 0; target < ends; ++target) {
                if (target == source) continue;
                const Search& search = target / 2 == source / 2 ? own : shared;
                if (search.outcome[target] != Outcome::Found) continue;
                const std::uint32_t id = tables.next_route_id++;
                tables.routes.emplace(id, Route{id, block_end(source), block_end(target),
                                                search.steps_of(search.found[target])});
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
