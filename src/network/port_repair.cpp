/*
 * Collects the ports in use on each track, pairs them by position with the ports of the track's
 * piece, and rewrites references from the resulting table. Computing the table leaves the
 * infrastructure untouched, so a caller can inspect it or stop on an error before applying it.
 */
#include "network/port_repair.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace velmora {
namespace {

struct UsedPorts {
    std::set<PortID> all;
    // A subset of `all`: a port named just by a block boundary is missing here and does not block
    // a target.
    std::set<PortID> by_connections;
};

std::unordered_map<TrackID, UsedPorts> used_ports(const Infrastructure& infra) {
    std::unordered_map<TrackID, UsedPorts> used;
    for (const auto& [_, connection] : infra.connectivities.entities) {
        for (const PortReference& end : {connection.a, connection.b}) {
            used[end.track].all.insert(end.port);
            used[end.track].by_connections.insert(end.port);
        }
    }
    for (const auto& [_, block] : infra.blocks.entities) {
        for (const PortReference& boundary : {block.from, block.to}) used[boundary.track].all.insert(boundary.port);
    }
    return used;
}

PortRemap track_remap(const TrackDefinition& definition, const UsedPorts& used) {
    PortRemap remap;
    if (definition.ports.size() < used.all.size()) return remap;
    std::size_t position = 0;
    // The position advances for ports that need no repair too. With piece ports 1, 2 and used
    // ports 1, 7, port 1 stays and 7 maps to 2. With used ports 2, 7, port 7 again meets 2, but a
    // connection ending there leaves 7 unmapped.
    for (PortID port : used.all) {
        const PortID target = definition.ports[position++];
        if (std::ranges::find(definition.ports, port) != definition.ports.end()) continue;
        if (used.by_connections.contains(target)) continue;
        remap.emplace(port, target);
    }
    return remap;
}

// The mapped port of a reference, replacing it; whether it changed.
bool remap_reference(PortReference& reference, const PortRemapTable& remaps) {
    auto track = remaps.find(reference.track);
    if (track == remaps.end()) return false;
    auto port = track->second.find(reference.port);
    if (port == track->second.end()) return false;
    reference.port = port->second;
    return true;
}

}  // namespace

std::expected<PortRemapTable, std::string> positional_port_remaps(const Infrastructure& infra) {
    const auto used = used_ports(infra);
    PortRemapTable remaps;
    for (const auto& [id, track] : infra.tracks.entities) {
        const TrackDefinition* definition = find_definition(infra.catalogue, track.definition);
        // Checked before the track's use, so even an unconnected track without a piece fails the
        // whole call.
        if (definition == nullptr) {
            return std::unexpected("Definition not found for " + std::string(vendor_name(track.vendor)) + " " +
                                   track.reference);
        }
        auto ports = used.find(id);
        if (ports == used.end()) continue;
        PortRemap remap = track_remap(*definition, ports->second);
        if (!remap.empty()) remaps.emplace(id, std::move(remap));
    }
    return remaps;
}

std::size_t apply_port_remaps(Infrastructure& infra, const PortRemapTable& remaps) {
    std::size_t repaired = 0;
    for (auto& [_, connection] : infra.connectivities.entities) {
        // Each end counts by itself, so one connection can add two.
        if (remap_reference(connection.a, remaps)) ++repaired;
        if (remap_reference(connection.b, remaps)) ++repaired;
    }
    for (auto& [_, block] : infra.blocks.entities) {
        remap_reference(block.from, remaps);
        remap_reference(block.to, remaps);
    }
    return repaired;
}

}  // namespace velmora
