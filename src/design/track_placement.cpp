/*
 * Edits the stored network of placed tracks: it finds a catalogue piece, places an instance with
 * its actuators, joins and frees ports, and removes a track with what hangs on it. A joint is held
 * three times, as two entries in port_links (one per direction) and one connection record, so the
 * edits here change these together. Stored data is changed first, then the routes and the
 * track-to-block map are recomputed from it. Listeners hear of each step through infra.notify() or
 * the publish functions.
 */
#include "design/track_placement.hpp"

#include <algorithm>
#include <string>

#include "catalogue/catalogue.hpp"
#include "design/flexible_path.hpp"
#include "events/speed_limit_values.hpp"
#include "network/connectivity.hpp"
#include "network/routes.hpp"
#include "network/sensors.hpp"
#include "platform/decimal_text.hpp"

namespace velmora {
namespace {

bool names_piece(const TrackDefinition& definition, TrackVendor vendor, std::string_view reference) {
    return definition.vendor == vendor && definition.reference == reference;
}

// Gives nothing both for a piece that is not flexible and for a flexible one without a default
// path, so missing data does not prove that a track is rigid.
std::optional<FlexibleData> initial_flexible_data(const CatalogueTables& catalogue, const TrackDefinition& definition) {
    if (definition.track_type != TrackType::Flexible) return std::nullopt;
    auto path = default_flex_path(catalogue, definition);
    if (!path) return std::nullopt;
    // Measured before the path is moved: braces evaluate left to right, so a call placed inside
    // them would see a moved-from path.
    const double length = flex_length(*path);
    return FlexibleData{std::move(*path), length};
}

void add_actuators(Infrastructure& infra, TrackID track, const std::vector<std::string>& roles) {
    for (const std::string& role : roles) {
        Actuator actuator;
        actuator.track_id = track;
        actuator.role = role;
        actuator.kind = ActuatorKind::Binary;
        // Track 12 with role "A" is labelled "Motor 12/A".
        actuator.label = "Motor " + decimal_text(track) + "/" + role;
        actuator.state = "Straight";
        const ActuatorID id = infra.actuators.add(std::move(actuator));
        // The local object has been moved from, so the listener gets the stored entity, looked up
        // by the id that add returned.
        infra.notify().actuator_changed(*infra.actuators.find(id));
    }
}

// The connection record between two ports, the one with the lowest id when there are several.
std::optional<ConnectionID> connection_between(const Infrastructure& infra, PortReference p, PortReference q) {
    std::optional<ConnectionID> found;
    for (const auto& [id, connection] : infra.connectivities.entities) {
        // A record may name the two ports in either order, so both are compared.
        const bool joins = (connection.a == p && connection.b == q) || (connection.a == q && connection.b == p);
        // The scan goes on after a match, which makes the result independent of the map's
        // iteration order: with records 7 and 4 between the same ports, 4 is returned.
        if (joins && (!found || id < *found)) found = id;
    }
    return found;
}

// Ids are gathered first because removing records inside the loop would change the map being
// walked. Routes and the track-to-block map are left stale here; remove_track_instance recomputes
// them at its end.
void remove_track_connections(Infrastructure& infra, TrackID track) {
    std::vector<ConnectionID> ids;
    for (const auto& [id, connection] : infra.connectivities.entities) {
        if (connection.a.track == track || connection.b.track == track) ids.push_back(id);
    }
    for (ConnectionID id : ids) {
        // A copy, because both ends are still needed after the record itself is gone.
        const Connectivity connection = *infra.connectivities.find(id);
        infra.connectivities.remove(id);
        infra.network.port_links.erase(connection.a);
        infra.network.port_links.erase(connection.b);
    }
    // Published once after the last removal, and also when the track had no connection at all.
    publish_connections(infra);
}

void remove_track_actuators(Infrastructure& infra, TrackID track) {
    std::vector<ActuatorID> ids;
    for (const auto& [id, actuator] : infra.actuators.entities) {
        if (actuator.track_id == track) ids.push_back(id);
    }
    // Sorting makes the removal events go out in ascending id, whatever order the map yields.
    std::ranges::sort(ids);
    for (ActuatorID id : ids) {
        infra.actuators.remove(id);
        infra.notify().actuator_removed(id);
    }
}

void remove_track_speed_limits(Infrastructure& infra, TrackID track) {
    const bool had_limit = infra.speed_limits.tracks.erase(track) > 0;
    // Erased in its own statement: inside the condition below, || would skip this erase whenever
    // the first one had found something.
    const bool had_diverging = infra.speed_limits.diverging.erase(track) > 0;
    if (had_limit || had_diverging) publish_speed_limits(infra);
}

}  // namespace

const TrackDefinition* find_definition_by_reference(const CatalogueTables& catalogue, TrackVendor vendor,
                                                    std::string_view reference) {
    // The catalogue keys its pieces by the hash of vendor and reference; a table built another
    // way is searched.
    const TrackDefinition* keyed = find_definition(catalogue, definition_id(vendor, reference));
    // A hit under the key is still compared, so an entry that belongs to another piece falls
    // through to the search instead of being returned.
    if (keyed != nullptr && names_piece(*keyed, vendor, reference)) return keyed;
    for (const auto& [_, definition] : catalogue.definitions) {
        if (names_piece(definition, vendor, reference)) return &definition;
    }
    return nullptr;
}

std::vector<std::string> collect_required_roles(const CatalogueTables& catalogue, const TrackDefinition& definition) {
    std::vector<std::string> roles;
    for (PathID id : definition.paths) {
        const TrackPath* path = find_path(catalogue, id);
        // A path id that the catalogue does not know adds no role and is no error.
        if (path == nullptr) continue;
        for (const auto& [role, _] : path->required_settings) roles.push_back(role);
    }
    std::ranges::sort(roles);
    // unique drops only neighbouring repeats, so it relies on the sort above: "b", "a", "b"
    // becomes "a", "b", "b" and then "a", "b".
    roles.erase(std::unique(roles.begin(), roles.end()), roles.end());
    return roles;
}

std::expected<TrackID, std::string> create_track_instance(Infrastructure& infra, TrackVendor vendor,
                                                          std::string_view reference, Point position,
                                                          double rotation) {
    const TrackDefinition* definition = find_definition_by_reference(infra.catalogue, vendor, reference);
    if (definition == nullptr) {
        return std::unexpected("Definition not found: " + std::string(vendor_name(vendor)) + " reference " +
                               std::string(reference));
    }
    // Also protects paths.front() below, which is undefined on an empty list.
    if (definition->paths.empty()) return std::unexpected("Definition has no paths");
    const std::vector<std::string> roles = collect_required_roles(infra.catalogue, *definition);

    TrackInstance track;
    track.vendor = vendor;
    track.reference = std::string(reference);
    track.definition = definition->id;
    track.position = position;
    track.rotation = rotation;
    track.active_path_id = definition->paths.front();
    track.flexible_data = initial_flexible_data(infra.catalogue, *definition);
    const TrackID id = infra.tracks.add(std::move(track));
    // Sent before the actuators are added, so a listener knows the track by the time an actuator
    // event names it.
    infra.notify().tracks_changed({*infra.tracks.find(id)}, {});

    add_actuators(infra, id, roles);
    return id;
}

// Removes one direction only; the entry leading back from the partner stays, and the caller has to
// erase it, as disconnect_port does.
std::optional<PortReference> take_port_link(PortLinks& links, PortReference port) {
    auto it = links.find(port);
    if (it == links.end()) return std::nullopt;
    // Copied out first, since erasing invalidates the iterator.
    PortReference partner = it->second;
    links.erase(it);
    return partner;
}

bool disconnect_port(Infrastructure& infra, PortReference port) {
    const auto partner = take_port_link(infra.network.port_links, port);
    if (!partner) return false;
    infra.network.port_links.erase(*partner);
    // A link without a record is still undone; there is then simply nothing to remove here.
    if (auto record = connection_between(infra, port, *partner)) infra.connectivities.remove(*record);
    rebuild_track_to_block(infra);
    publish_connections(infra);
    return true;
}

void connect_port_pair(Infrastructure& infra, PortReference a, PortReference b) {
    // Frees both ports first, as a port holds one link at most. If a was joined to c, that joint
    // goes and c is left free; if a and b were already joined, the first call undoes it and the
    // second finds nothing.
    disconnect_port(infra, a);
    disconnect_port(infra, b);
    insert_port_link(infra.network.port_links, a, b);
    insert_port_link(infra.network.port_links, b, a);
    infra.connectivities.add(Connectivity{0, a, b});
    // Needed even when only old links were dropped before, since disconnect_port does not
    // recompute routes. It runs once, after both directions of the new link are in.
    compute_routes(infra);
    rebuild_track_to_block(infra);
    publish_connections(infra);
}

bool remove_track_instance(Infrastructure& infra, TrackID track) {
    if (infra.tracks.find(track) == nullptr) return false;
    remove_track_connections(infra, track);
    remove_track_actuators(infra, track);
    infra.tracks.remove(track);
    remove_track_speed_limits(infra, track);
    // Follows the events for connections, actuators and speed limits, so the track is the last
    // thing reported as removed.
    infra.notify().tracks_changed({}, {track});
    compute_routes(infra);
    rebuild_track_to_block(infra);
    return true;
}

std::vector<PortID> changed_offset_ports(const std::unordered_map<PortID, double>& before,
                                         const std::unordered_map<PortID, double>& after) {
    std::vector<PortID> changed;
    for (const auto& [port, offset] : after) {
        auto it = before.find(port);
        // Written as a negated equality so that a NaN on either side counts as a change.
        if (it == before.end() || !(it->second == offset)) changed.push_back(port);
    }
    // Adds only ports that the first loop could not see, so no port is listed twice. From {1: 0.5,
    // 2: 1} to {1: 0.5, 3: 2} the loops find 3 and then 2, and the sort returns 2, 3.
    for (const auto& [port, _] : before) {
        if (!after.contains(port)) changed.push_back(port);
    }
    std::ranges::sort(changed);
    return changed;
}

}  // namespace velmora
