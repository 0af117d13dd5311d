/*
 * Converts model structures into the JSON values that the events carry. Small converters for
 * numbers, points, positions, sides and block ends are shared by the larger ones for tracks,
 * locomotives, sensors, blocks, travels and routes, so a change to a small one shows in many
 * values. Floating-point members such as coordinates and speeds go through number_value, which
 * replaces what JSON cannot express by null. An absent optional is mostly written as null, though
 * a few track members are left out instead. The functions only read their arguments and share no
 * state.
 */
#include "events/event_values.hpp"

#include <cmath>
#include <string>

#include "model/time_format.hpp"
#include "network/connectivity.hpp"
#include "platform/decimal_text.hpp"

namespace velmora {

using nlohmann::json;

namespace {

// JSON keys are text, so port 3 with value 0.5 becomes {"3": 0.5}. The map's random order does not
// show, because json keeps keys sorted, as text: "10" comes before "2". An empty map gives {} and
// not null.
json port_map_value(const std::unordered_map<PortID, double>& map) {
    json object = json::object();
    for (const auto& [port, value] : map) object[decimal_text(port)] = number_value(value);
    return object;
}

// Both branches must be json for the conditional to have one type, hence the explicit
// json(nullptr).
json optional_point_value(const std::optional<Point>& p) { return p ? point_value(*p) : json(nullptr); }

json optional_time_value(const std::optional<UtcTime>& t) { return t ? json(format_rfc3339(*t)) : json(nullptr); }

json block_side_value(BlockSide side) { return block_side_name(side); }

json optional_side_value(const std::optional<BlockSide>& side) { return side ? block_side_value(*side) : json(nullptr); }

json function_value(const LocoFunction& f) {
    return json{{"f_num", f.f_num},
                {"label", f.label},
                {"func_type", function_type_name(f.func_type)},
                {"icon", f.icon ? json(*f.icon) : json(nullptr)},
                {"show_number", f.show_number}};
}

}  // namespace

// JSON has no form for NaN or the infinities, so they become null. Whoever reads a member built
// through this function must accept null as well as a number.
json number_value(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

json point_value(const Point& p) { return json{{"x", number_value(p.x)}, {"y", number_value(p.y)}}; }

// The member set is not fixed: "flexible_data" is present even when null, while "port_altitudes"
// and "real_length" appear only when the track has them.
json track_value(const TrackInstance& track) {
    json value{{"id", track.id},
               {"vendor", vendor_name(track.vendor)},
               {"reference", track.reference},
               {"definition", track.definition},
               {"position", point_value(track.position)},
               {"rotation", number_value(track.rotation)},
               {"active_path_id", track.active_path_id},
               {"port_offsets", port_map_value(track.port_offsets)}};
    if (track.flexible_data) {
        json nodes = json::array();
        for (const auto& node : track.flexible_data->path) {
            nodes.push_back(json{{"position", point_value(node.position)},
                                 {"left_handle", optional_point_value(node.left_handle)},
                                 {"right_handle", optional_point_value(node.right_handle)}});
        }
        value["flexible_data"] = json{{"path", std::move(nodes)}, {"length", number_value(track.flexible_data->length)}};
    } else {
        value["flexible_data"] = nullptr;
    }
    // Left out when empty, unlike "port_offsets", which is then written as {}.
    if (!track.port_altitudes.empty()) value["port_altitudes"] = port_map_value(track.port_altitudes);
    // Tests only whether a length is set; a set but non-finite length still appears, as null.
    if (track.real_length) value["real_length"] = number_value(*track.real_length);
    return value;
}

json network_position_value(const NetworkPosition& position) {
    return json{{"track_id", position.track_id}, {"path_id", position.path_id}, {"abscissa", number_value(position.abscissa)}};
}

// Two shapes come out of here: a derailed train gives an object whose single key is the status
// name and whose value is the reason, any other status gives the bare name as a string. A reader
// has to tell string and object apart.
json train_status_value(const TrainStatus& status) {
    if (status.kind == TrainStatus::Kind::Derailed) return json{{train_status_name(status.kind), status.reason}};
    return train_status_name(status.kind);
}

json representation_value(const VehicleRepresentation& r) {
    const bool model = r.kind == VehicleRepresentation::Kind::Glb;
    // The one text field is published under a key chosen by the kind: "model" for Glb, "color" for
    // any other kind.
    return json{{"type", vehicle_representation_tag(r.kind)}, {model ? "model" : "color", r.text}};
}

// Flattens two sources into one object: the settings come from the stored locomotive, while speed,
// position, status and the other running values come from the view. Their keys share one level, so
// a new member must not reuse a name from the other group.
json locomotive_view_value(const LocomotiveView& view) {
    const Locomotive& loco = view.locomotive;
    json functions = json::array();
    for (const auto& f : loco.functions) functions.push_back(function_value(f));
    json active = json::array();
    // The element is an 8-bit integer, which json stores as a number and not as a character.
    for (std::uint8_t f : loco.active_functions) active.push_back(f);
    json calibration = json::array();
    for (const auto& entry : loco.calibration_table) {
        // Each entry is an object pairing a step with its speed; the table's order is kept, and an
        // empty table gives [].
        calibration.push_back(json{{"dcc_step", entry.dcc_step}, {"mm_s", number_value(entry.mm_s)}});
    }
    return json{{"id", loco.id},
                {"name", loco.name},
                {"address", loco.address},
                {"functions", std::move(functions)},
                {"active_functions", std::move(active)},
                {"max_speed", number_value(loco.max_speed)},
                {"scale", scale_name(loco.scale)},
                {"speed_steps", loco.speed_steps},
                {"calibration_table", std::move(calibration)},
                {"representation", representation_value(loco.representation)},
                {"length_mm", number_value(loco.length_mm)},
                {"decoder_reversed", loco.decoder_reversed},
                {"grade_sensitivity", number_value(loco.grade_sensitivity)},
                {"speed", number_value(view.speed)},
                {"target_speed", number_value(view.target_speed)},
                {"acceleration", number_value(view.acceleration)},
                {"position", network_position_value(view.position)},
                {"forward_direction", view.forward_direction},
                {"status", train_status_value(view.status)},
                {"reversed_in_train", view.reversed_in_train},
                {"position_lost", view.position_lost},
                {"grade_factor", number_value(view.grade_factor)}};
}

// The names of the two numbers depend on the kind of address, so a reader has to look at "type"
// before it knows which members to expect.
json sensor_address_value(const SensorAddress& address) {
    return json{{"type", sensor_address_tag(address.kind)},
                {std::string(sensor_address_first_name(address.kind)), address.first},
                {std::string(sensor_address_second_name(address.kind)), address.second}};
}

json sensor_value(const Sensor& sensor) {
    return json{{"id", sensor.id},
                {"address", sensor_address_value(sensor.address)},
                {"is_inverted", sensor.is_inverted},
                {"from", network_position_value(sensor.from)},
                {"to", network_position_value(sensor.to)},
                {"block_id", sensor.block_id ? json(*sensor.block_id) : json(nullptr)},
                {"state", sensor.state}};
}

json segments_value(const std::vector<TrackSegment>& segments) {
    json list = json::array();
    for (const auto& s : segments) {
        // Positional to keep the list short: track, path, start, end. A segment on track 4, path
        // 1, from 0 to 120 becomes [4, 1, 0.0, 120.0], so changing the order would silently change
        // the meaning.
        list.push_back(json::array({s.track_id, s.path_id, number_value(s.from), number_value(s.to)}));
    }
    return list;
}

json port_reference_value(const PortReference& port) { return json{{"track", port.track}, {"port", port.port}}; }

json block_value(const Block& block) {
    return json{{"id", block.id},
                {"name", block.name},
                {"from", port_reference_value(block.from)},
                {"to", port_reference_value(block.to)},
                {"reserved_by", block.reserved_by ? json(*block.reserved_by) : json(nullptr)},
                {"occupied", block.occupied}};
}

json actuator_value(const Actuator& actuator) {
    // Made an object up front so that an actuator without a mapping gives {} and not null.
    json mapping = json::object();
    for (const auto& [state, value] : actuator.mapping) mapping[state] = value;
    return json{{"id", actuator.id},
                {"track_id", actuator.track_id},
                {"role", actuator.role},
                {"kind", actuator_kind_name(actuator.kind)},
                {"label", actuator.label},
                {"address", actuator.address},
                {"address_chosen", actuator.address_chosen},
                {"state", actuator.state},
                {"is_inverted", actuator.is_inverted},
                {"mapping", std::move(mapping)}};
}

json port_links_value(const std::vector<PortLink>& links) {
    json list = json::array();
    // Each link is a two-element array, from first and to second, such as [{"track": 1, "port":
    // 0}, {"track": 2, "port": 1}]. Links are written as given; nothing here merges the two
    // directions of one joint.
    for (const auto& [from, to] : links) list.push_back(json::array({port_reference_value(from), port_reference_value(to)}));
    return list;
}

json block_end_value(const BlockEnd& end) { return json{{"block_id", end.block_id}, {"side", block_side_value(end.side)}}; }

json i18n_message_value(const I18nMessage& message) { return I18nMessage::to_json(message); }

json travel_request_value(const TravelRequest& request) {
    return json{{"id", request.id},
                {"locomotive_id", request.locomotive_id},
                {"exit_side", optional_side_value(request.exit_side)},
                {"target_block_id", request.target_block_id},
                {"target_side", optional_side_value(request.target_side)},
                {"status", request.status ? i18n_message_value(*request.status) : json(nullptr)},
                {"submitted_at", optional_time_value(request.submitted_at)}};
}

json travel_value(const Travel& travel) {
    return json{{"id", travel.id},
                {"from", block_end_value(travel.from)},
                {"to", block_end_value(travel.to)},
                {"routes", travel.routes},
                {"current_route_index", travel.current_route_index},
                {"original_request", travel.original_request ? travel_request_value(*travel.original_request) : json(nullptr)},
                {"start_time", optional_time_value(travel.start_time)},
                {"end_time", optional_time_value(travel.end_time)},
                {"paused", travel.paused}};
}

json active_travels_value(const std::map<std::uint32_t, Travel>& travels) {
    json table = json::object();
    // Keyed by the train and not by the travel, whose own id is inside the value; the
    // single-travel events use the same train id in their path.
    for (const auto& [train, travel] : travels) table[decimal_text(train)] = travel_value(travel);
    return table;
}

json route_value(const Route& route) {
    json path = json::array();
    // Steps stay in travel order as [track, path] pairs.
    for (const auto& step : route.path) path.push_back(json::array({step.track_id, step.path_id}));
    return json{{"id", route.id}, {"from", block_end_value(route.from)}, {"to", block_end_value(route.to)}, {"path", std::move(path)}};
}

json route_table_value(const std::vector<Route>& routes) {
    // Gathered by id: of two routes with one id, the later one stays.
    json table = json::object();
    // The key repeats the route's "id" as text, so route 7 is found under "7". With no routes the
    // result is {}.
    for (const auto& route : routes) table[decimal_text(route.id)] = route_value(route);
    return table;
}


}  // namespace velmora
