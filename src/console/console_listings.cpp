/*
 * Builds the console's text listings from the project's current state and changes nothing in it.
 * Each listing starts with a heading, appends its formatted entries to one string and returns that
 * string by value, so the text stays usable after the caller lets go of the project lock. Entities
 * are walked by sorted ids, while the queue and the history keep their own order and are numbered
 * from 1. Small helpers supply the text for sides, ports, sensor addresses and train states.
 */
#include "console/console_listings.hpp"

#include <algorithm>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "platform/debug_quote.hpp"
#include "trains/train_views.hpp"

namespace velmora {

namespace {

std::string side_debug_text(const std::optional<BlockSide>& side) {
    return side ? fmt::format("Some({})", block_side_name(*side)) : std::string("None");
}

// The debug form of a sensor's kind tag: the tag table writes "RS", the kind itself is "Rs".
std::string_view sensor_kind_debug_name(SensorAddress::Kind kind) {
    return kind == SensorAddress::Kind::Rs ? "Rs" : sensor_address_tag(kind);
}

// Falls back to "?" when the catalogue lacks the port, so a connection is still printed with its
// port id. The view refers to the catalogue's own label and must not outlive it.
std::string_view port_label(const CatalogueTables& catalogue, PortID id) {
    const TrackPort* port = find_port(catalogue, id);
    return port ? std::string_view(port->label) : std::string_view("?");
}

// "    Connections: ..." for the linked ports of a known piece, or nothing.
void append_track_connections(std::string& out, const Infrastructure& infra, const TrackInstance& track,
                              const TrackDefinition& definition) {
    std::vector<std::string> items;
    // Walking the piece's own ports keeps the connections in the definition's port order, whatever
    // the order of the link table. With port 2 of track 1 linked to port 5 of track 4, and labels
    // A and B, the item reads "A(2) -> T4 B(5)".
    for (PortID port : definition.ports) {
        const auto link = infra.network.port_links.find(PortReference{track.id, port});
        if (link == infra.network.port_links.end()) continue;
        const PortReference& other = link->second;
        items.push_back(fmt::format("{}({}) -> T{} {}({})", port_label(infra.catalogue, port), port, other.track,
                                    port_label(infra.catalogue, other.port), other.port));
    }
    if (!items.empty()) fmt::format_to(std::back_inserter(out), "    Connections: {}\n", fmt::join(items, ", "));
}

}  // namespace

std::string sensor_address_debug_text(const SensorAddress& address) {
    // Doubled braces in the format print as single ones; the field names depend on the address
    // kind, like the tag in front.
    return fmt::format("{} {{ {}: {}, {}: {} }}", sensor_kind_debug_name(address.kind),
                       sensor_address_first_name(address.kind), address.first,
                       sensor_address_second_name(address.kind), address.second);
}

std::string train_status_debug_text(const TrainStatus& status) {
    // Only a derailed train has a reason to show; every other state is its bare name.
    if (status.kind != TrainStatus::Kind::Derailed) return std::string(train_status_name(status.kind));
    std::string text = "Derailed(";
    append_debug_quoted(text, status.reason);
    text += ')';
    return text;
}

std::string list_console_blocks(const Project& project) {
    std::string out = "Blocks status:\n";
    const auto& blocks = project.infra.blocks;
    for (BlockID id : blocks.sorted_ids()) {
        // The id was just read from this same table, so the lookup finds its block as long as the
        // caller's lock keeps the table unchanged.
        const Block& block = *blocks.find(id);
        // Tests whether a reservation is present, not its value, so a locomotive with id 0 would
        // still show as "Reserved by Loco 0".
        const std::string reservation =
            block.reserved_by ? fmt::format("Reserved by Loco {}", *block.reserved_by) : std::string("Free");
        fmt::format_to(std::back_inserter(out), "  Block {}: {} - {}\n", id, block.occupied ? "Occupied" : "Empty",
                       reservation);
    }
    return out;
}

std::string list_console_sensors(const Project& project) {
    std::string out = "Sensors status:\n";
    const auto& sensors = project.infra.sensors;
    for (SensorID id : sensors.sorted_ids()) {
        const Sensor& sensor = *sensors.find(id);
        const std::string block = sensor.block_id ? fmt::format("Block {}", *sensor.block_id) : std::string("N/A");
        // Each sensor takes three lines: its state, then the two track positions it lies between.
        // Abscissas are rounded to two decimals, so 12.5 prints as "12.50mm".
        fmt::format_to(std::back_inserter(out), "  Sensor {}: {} ({}) - Block: {}\n", id,
                       sensor.state ? "ACTIVE" : "inactive", sensor_address_debug_text(sensor.address), block);
        fmt::format_to(std::back_inserter(out), "    From: T{} P{} @ {:.2f}mm\n", sensor.from.track_id,
                       sensor.from.path_id, sensor.from.abscissa);
        fmt::format_to(std::back_inserter(out), "    To:   T{} P{} @ {:.2f}mm\n", sensor.to.track_id, sensor.to.path_id,
                       sensor.to.abscissa);
    }
    return out;
}

std::string list_console_tracks(const Project& project) {
    std::string out = "Track Instances:\n";
    const Infrastructure& infra = project.infra;
    for (TrackID id : infra.tracks.sorted_ids()) {
        const TrackInstance& track = *infra.tracks.find(id);
        const TrackDefinition* definition = find_definition(infra.catalogue, track.definition);
        fmt::format_to(std::back_inserter(out), "  Track {}: {} at ({:.2f}, {:.2f}), rotation: {:.2f}\u00b0, active_path: {}\n",
                       id, definition ? std::string_view(definition->label) : std::string_view("Unknown Definition"),
                       track.position.x, track.position.y, track.rotation, track.active_path_id);
        if (definition) append_track_connections(out, infra, track, *definition);
    }
    return out;
}

std::string list_console_locomotives(const Project& project) {
    std::string out = "Locomotives status:\n";
    for (LocomotiveID id : project.locomotives.sorted_ids()) {
        // Speed, status and position come from a combined view of the locomotive; an id for which
        // no view can be made is left out of the listing.
        const auto view = locomotive_state_view(project, id);
        if (!view) continue;
        fmt::format_to(std::back_inserter(out),
                       "  Loco {}: {} (Addr: {}) - Speed: {:.2f}/{:.2f} mm/s, Status: {}, Pos: T{} P{} @ {:.2f}mm, "
                       "Fwd: {}\n",
                       id, view->locomotive.name, view->locomotive.address, view->speed, view->target_speed,
                       train_status_debug_text(view->status), view->position.track_id, view->position.path_id,
                       view->position.abscissa, view->forward_direction);
    }
    return out;
}

std::string list_console_routes(const Project& project) {
    std::string out = "--- Defined Routes ---\n";
    const auto& routes = project.infra.network.routes;
    // Routes are not walked through sorted ids like the other entities, so their keys are
    // collected and sorted here. This keeps the output ascending: keys met as 9, 2, 5 print as 2,
    // 5, 9.
    std::vector<std::uint32_t> ids;
    ids.reserve(routes.size());
    for (const auto& [id, route] : routes) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (std::uint32_t id : ids) {
        const Route& route = routes.at(id);
        fmt::format_to(std::back_inserter(out), "  Route {}: Block {} ({}) -> Block {} ({})\n", id, route.from.block_id,
                       block_side_name(route.from.side), route.to.block_id, block_side_name(route.to.side));
    }
    return out;
}

std::string list_console_queue(const Project& project) {
    std::string out = "Queued travels:\n";
    const auto& queue = project.supervisor.queue;
    // An empty queue says so explicitly; the other listings leave just their heading when there is
    // nothing to show.
    if (queue.empty()) return out + "  (Empty)\n";
    std::size_t number = 0;
    for (const TravelRequest& request : queue) {
        // The number is a position in the queue, not an id, so it changes as requests ahead leave.
        // A side that is not set prints as "None", one that is set as "Some(...)".
        fmt::format_to(std::back_inserter(out), "  {:3}: Loco {} -> BlockID({}) (side {}, exit {})\n", ++number,
                       request.locomotive_id, request.target_block_id, side_debug_text(request.target_side),
                       side_debug_text(request.exit_side));
    }
    return out;
}

std::string list_console_history(const std::vector<std::string>& history) {
    std::string out = "Command history:\n";
    std::size_t number = 0;
    // Numbers are right-aligned in three columns, so entries 7 and 42 line up; from 1000 on the
    // column simply grows wider.
    for (const std::string& line : history) fmt::format_to(std::back_inserter(out), "  {:3}: {}\n", ++number, line);
    return out;
}

}  // namespace velmora
