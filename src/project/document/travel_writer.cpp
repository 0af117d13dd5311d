/*
 * Writes travels and their requests as JSON by streaming keys and values to a JsonWriter in a
 * fixed order. The writers nest: a travel writes its block ends and its original request through
 * the overloads for those types, and a request writes its sides, status and time through the field
 * helpers. A helper that takes a member name writes the key itself, so its caller must not write
 * one first.
 */
#include "project/document/travel_writer.hpp"

#include <string>

#include "model/time_format.hpp"

namespace velmora {

void write_json(JsonWriter& w, BlockSide side) { w.string(block_side_name(side)); }

// The key goes out before the test, so an unset side still leaves a complete member.
void write_block_side_field(JsonWriter& w, MemberName name, const std::optional<BlockSide>& side) {
    w.key(name);
    if (side) {
        write_json(w, *side);
    } else {
        w.null();
    }
}

void write_json(JsonWriter& w, const BlockEnd& end) {
    w.begin_object();
    w.key("block_id");
    w.u64(end.block_id);
    w.key("side");
    write_json(w, end.side);
    w.end_object();
}

void write_json(JsonWriter& w, MemberName name, const BlockEnd& end) {
    w.key(name);
    write_json(w, end);
}

void write_json(JsonWriter& w, const I18nMessage& message) {
    w.begin_object();
    w.key("key");
    w.string(message.key);
    w.key("params");
    // text_map takes a callback for the values; here each parameter is written as a JSON string.
    w.text_map(message.params, [](JsonWriter& out, const std::string& value) { out.string(value); });
    w.end_object();
}

void write_request_status_field(JsonWriter& w, const std::optional<I18nMessage>& status) {
    w.key("status");
    if (status) {
        write_json(w, *status);
    } else {
        w.null();
    }
}

void write_time_field(JsonWriter& w, MemberName name, const std::optional<UtcTime>& time) {
    w.key(name);
    if (time) {
        std::string text;
        // An RFC 3339 time with nine fraction digits and a numeric offset has 35 characters, so 40
        // holds it without growing the string.
        text.reserve(40);
        append_rfc3339(text, *time);
        w.string(text);
    } else {
        w.null();
    }
}

void write_json(JsonWriter& w, const TravelRequest& request) {
    w.begin_object();
    w.key("id");
    w.u64(request.id);
    w.key("locomotive_id");
    w.u64(request.locomotive_id);
    write_block_side_field(w, "exit_side", request.exit_side);
    w.key("target_block_id");
    w.u64(request.target_block_id);
    write_block_side_field(w, "target_side", request.target_side);
    write_request_status_field(w, request.status);
    write_time_field(w, "submitted_at", request.submitted_at);
    w.end_object();
}

void write_json(JsonWriter& w, const Travel& travel) {
    w.begin_object();
    w.key("id");
    w.u64(travel.id);
    write_json(w, "from", travel.from);
    write_json(w, "to", travel.to);
    w.key("routes");
    w.begin_array();
    // Routes keep their vector order, which current_route_index below relies on; an empty list
    // gives [].
    for (std::uint32_t route : travel.routes) w.u64(route);
    w.end_array();
    w.key("current_route_index");
    // Written as stored, without comparing it to the number of routes.
    w.u64(travel.current_route_index);
    w.key("original_request");
    if (travel.original_request) {
        write_json(w, *travel.original_request);
    } else {
        w.null();
    }
    write_time_field(w, "start_time", travel.start_time);
    write_time_field(w, "end_time", travel.end_time);
    w.key("paused");
    w.boolean(travel.paused);
    w.end_object();
}

}  // namespace velmora
