/*
 * Derives the network's lookup data from the stored connections and blocks, and reports references
 * that name a port the track's piece lacks. rebuild_infrastructure drives the derivation: the
 * two-way port links come first, then the active paths, the block track lists and the steps that
 * read them, with publishing last. suggest_port_remaps pairs missing ports with free ones, and
 * validate_connectivity attaches those pairs to the issues it stores and publishes. The JSON
 * writers at the end turn an issue list into text.
 */
#include "network/connectivity.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/decimal_text.hpp"
#include "platform/json_writer.hpp"
#include "network/routes.hpp"
#include "network/sensors.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

// Tells whether a port reference names a port of its track's piece. Only a placed track whose
// stored definition is in the catalogue can be checked at all.
struct PortCheck {
    const TrackInstance* track = nullptr;
    const TrackDefinition* definition = nullptr;

    // Must hold before has_port is called, which dereferences the definition without a test of its
    // own.
    bool checkable() const { return definition != nullptr; }
    bool has_port(PortID port) const {
        return std::find(definition->ports.begin(), definition->ports.end(), port) != definition->ports.end();
    }
};

// Fills in both pointers or neither, so a caller that has seen checkable() may dereference `track`
// as well.
PortCheck port_check(const Infrastructure& infra, TrackID track_id) {
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return {};
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return {};
    return {track, definition};
}

// Nothing when the track has no remap at all, and also when it has one that does not cover this
// port, as happens when the piece has fewer free ports than the references need.
std::optional<PortID> suggestion(const PortRemapTable& remaps, PortReference ref) {
    auto track_it = remaps.find(ref.track);
    if (track_it == remaps.end()) return std::nullopt;
    auto it = track_it->second.find(ref.port);
    if (it == track_it->second.end()) return std::nullopt;
    return it->second;
}

std::string port_not_found_text(PortReference ref, const TrackInstance& track) {
    return "Port " + decimal_text(ref.port) + " not found on track " + decimal_text(ref.track) + " (reference " +
           track.reference + ")";
}

// Sorted and without repeats.
void make_set(std::vector<PortID>& ports) {
    // std::unique drops only neighbouring repeats, so the sort has to come first. The binary
    // search in suggest_port_remaps depends on this order too.
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
}

}  // namespace

// A port has at most one partner. If port 2 of track 1 was linked to track 3 and is now linked to
// track 4, the entry is overwritten and the end on track 3 is returned. A caller that wants the
// link both ways calls this twice with the ends swapped.
std::optional<PortReference> insert_port_link(PortLinks& links, PortReference from, PortReference to) {
    auto [it, inserted] = links.try_emplace(from, to);
    if (inserted) return std::nullopt;
    return std::exchange(it->second, to);
}

std::vector<TrackID> collect_track_ids(const Infrastructure& infra) {
    std::vector<TrackID> ids;
    ids.reserve(infra.tracks.size());
    for (const auto& [id, _] : infra.tracks.entities) ids.push_back(id);
    return ids;
}

void rebuild_port_links(Infrastructure& infra) {
    PortLinks& links = infra.network.port_links;
    // Cleared first, because inserting alone would leave the links of connections that have since
    // been removed.
    links.clear();
    links.reserve(infra.connectivities.size() * 2);
    for (const auto& [_, connection] : infra.connectivities.entities) {
        insert_port_link(links, connection.a, connection.b);
        insert_port_link(links, connection.b, connection.a);
    }
}

// Chooses between two sorts by how widely the track ids are spread, since the second one allocates
// a counter for each id up to the highest.
std::vector<PortLink> links_in_port_order(const PortLinks& links) {
    auto by_port = [](const PortLink& a, const PortLink& b) { return a.first < b.first; };
    std::vector<PortLink> pairs(links.begin(), links.end());
    TrackID highest = 0;
    for (const auto& [port, _] : pairs) highest = std::max(highest, port.track);
    // With 100 links the limit is 4 * 100 + 1024 = 1424: a highest id of 1424 still takes the
    // counting pass, 1425 takes the plain sort.
    if (static_cast<std::size_t>(highest) > 4 * pairs.size() + 1024) {
        // Ids far apart: one sort of the whole list.
        std::sort(pairs.begin(), pairs.end(), by_port);
        return pairs;
    }
    // Dense ids: the links are dealt out by track in one pass, where a sort of the whole list
    // walks it again and again and outgrows the caches; each track's few are then sorted by port.
    std::vector<std::uint32_t> start(static_cast<std::size_t>(highest) + 2, 0);
    // Counts are stored one place up, so that the running sum turns start[t] into the first
    // position of track t and start[t + 1] into its end. Links on tracks 1, 1 and 3 give the
    // counts 0 0 2 0 1 and then the sums 0 0 2 2 3: track 1 owns positions 0 and 1, track 2 none,
    // track 3 position 2.
    for (const auto& [port, _] : pairs) ++start[port.track + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<PortLink> ordered(pairs.size());
    // A separate copy is advanced while dealing out, because the loop that sorts each track's
    // slice still needs the original bounds in `start`.
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const PortLink& link : pairs) ordered[next[link.first.track]++] = link;
    for (std::size_t track = 0; track + 1 < start.size(); ++track) {
        std::sort(ordered.begin() + start[track], ordered.begin() + start[track + 1], by_port);
    }
    return ordered;
}

void publish_connections(Infrastructure& infra) {
    // The table's own order depends on where its storage lies: the page gets the same list for
    // the same layout on every run.
    infra.notify().connections_changed(links_in_port_order(infra.network.port_links));
}

// To be called after the stored tracks, connections or blocks change; until then the derived
// tables describe the earlier layout. The order of the steps matters, as each may read what an
// earlier one produced.
void rebuild_infrastructure(Infrastructure& infra) {
    // The later steps read the port links, directly or through the path searches.
    rebuild_port_links(infra);
    sync_all_active_paths(infra);
    // The pieces of the tracks are gathered and each block's tracks searched once, for every
    // step that reads them.
    const TrackPieces pieces(infra);
    // `pieces` refers to infra and holds pointers to catalogue pieces, so it stays local to one
    // rebuild and is not kept.
    const BlockTrackLists block_track_lists = all_block_tracks(infra, pieces);
    compute_routes(infra, block_track_lists, pieces);
    assign_sensors(infra, block_track_lists);
    compute_blocks(infra, block_track_lists);
    rebuild_track_to_block(infra, block_track_lists);
    publish_connections(infra);
}

std::optional<PortRemap> insert_port_remap(PortRemapTable& table, TrackID track, PortRemap remap) {
    // try_emplace leaves its argument untouched when the key already exists, so `remap` is still
    // whole and can be moved into the old entry below.
    auto [it, inserted] = table.try_emplace(track, std::move(remap));
    if (inserted) return std::nullopt;
    PortRemap previous = std::move(it->second);
    it->second = std::move(remap);
    return previous;
}

// Works in two passes: first it gathers each port that connections and blocks name, per track,
// then it compares that set with the piece's ports. For a piece with ports 1, 2 and 3 and
// references to 2, 7 and 9, the missing ports are 7 and 9 and the free ones 1 and 3, which gives 7
// to 1 and 9 to 3.
PortRemapTable suggest_port_remaps(const Infrastructure& infra) {
    std::unordered_map<TrackID, std::vector<PortID>> used;
    auto note = [&used](PortReference ref) { used[ref.track].push_back(ref.port); };
    for (const auto& [_, connection] : infra.connectivities.entities) {
        note(connection.a);
        note(connection.b);
    }
    for (const auto& [_, block] : infra.blocks.entities) {
        note(block.from);
        note(block.to);
    }

    PortRemapTable remaps;
    for (auto& [track_id, ports] : used) {
        const PortCheck check = port_check(infra, track_id);
        // A track that is not placed, or whose piece is not in the catalogue, gets no remap, as
        // there is no port list to compare with.
        if (!check.checkable()) continue;
        make_set(ports);
        std::vector<PortID> missing;
        for (PortID port : ports) {
            if (!check.has_port(port)) missing.push_back(port);
        }
        // Copied, because the sorting and erasing below must not touch the catalogue's own list.
        std::vector<PortID> free = check.definition->ports;
        make_set(free);
        std::erase_if(free, [&ports](PortID port) { return std::binary_search(ports.begin(), ports.end(), port); });

        PortRemap remap;
        // Stops at the shorter list: with three missing ports and one free port, only the lowest
        // missing port gets a suggestion.
        for (std::size_t k = 0; k < missing.size() && k < free.size(); ++k) remap.emplace(missing[k], free[k]);
        if (!remap.empty()) insert_port_remap(remaps, track_id, std::move(remap));
    }
    return remaps;
}

// A port named by several references yields one issue for each of them, all with the same
// suggestion. It changes only the stored issue list; the connections and blocks keep their ports.
std::vector<ConnectivityIssue> validate_connectivity(Infrastructure& infra) {
    const PortRemapTable remaps = suggest_port_remaps(infra);
    std::vector<ConnectivityIssue> issues;

    for (const auto& [id, connection] : infra.connectivities.entities) {
        for (const PortReference& end : {connection.a, connection.b}) {
            const PortCheck check = port_check(infra, end.track);
            // The order of the two tests matters, since has_port needs a definition. Ends on
            // unknown tracks or pieces are passed over without an issue.
            if (!check.checkable() || check.has_port(end.port)) continue;
            issues.push_back(ConnectivityIssue{id, end.track, end.port, suggestion(remaps, end),
                                               "Connection: " + port_not_found_text(end, *check.track)});
        }
    }
    for (const auto& [_, block] : infra.blocks.entities) {
        for (const PortReference& boundary : {block.from, block.to}) {
            const PortCheck check = port_check(infra, boundary.track);
            if (!check.checkable() || check.has_port(boundary.port)) continue;
            // Blocks carry a fixed id in place of a connection's, so the block is identified by
            // its name in the message.
            issues.push_back(ConnectivityIssue{
                block_boundary_issue_id, boundary.track, boundary.port, suggestion(remaps, boundary),
                "Block '" + block.name + "' boundary: " + port_not_found_text(boundary, *check.track)});
        }
    }

    infra.network.connectivity_issues = issues;
    infra.notify().connectivity_issues_changed(issues);
    return issues;
}

void write_connectivity_issue(JsonWriter& writer, const ConnectivityIssue& issue) {
    writer.begin_object();
    writer.key("id");
    writer.u64(issue.id);
    writer.key("track_id");
    writer.u64(issue.track_id);
    writer.key("port_id");
    writer.u64(issue.port_id);
    writer.key("suggested_port_id");
    if (issue.suggested_port_id) {
        writer.u64(*issue.suggested_port_id);
    } else {
        writer.null();
    }
    writer.key("message");
    writer.string(issue.message);
    writer.end_object();
}

void write_connectivity_issues(JsonWriter& writer, const std::vector<ConnectivityIssue>& issues) {
    writer.begin_array();
    for (const ConnectivityIssue& issue : issues) write_connectivity_issue(writer, issue);
    writer.end_array();
}

std::string connectivity_issues_json(const std::vector<ConnectivityIssue>& issues) {
    std::string text;
    JsonWriter writer(text);
    write_connectivity_issues(writer, issues);
    return text;
}

}  // namespace velmora
