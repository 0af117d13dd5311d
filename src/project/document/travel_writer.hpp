#pragma once

#include <optional>
#include <string_view>

#include "base/i18n_message.hpp"
#include "model/travel_records.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// The records of automatic operation as the command replies and events carry them. Every
// member is always written; an absent value is null.

void write_json(JsonWriter& w, BlockSide side);  // "Start" or "End"
// A member holding a side under the caller's name, or null when unset.
void write_block_side_field(JsonWriter& w, MemberName name, const std::optional<BlockSide>& side);
void write_json(JsonWriter& w, const BlockEnd& end);  // {"block_id", "side"}
// A member holding a block end under the caller's name ("from", "to", a route's ends).
void write_json(JsonWriter& w, MemberName name, const BlockEnd& end);
void write_json(JsonWriter& w, const I18nMessage& message);  // {"key", "params"}
// "status": the request's message, or null.
void write_request_status_field(JsonWriter& w, const std::optional<I18nMessage>& status);
// A member holding an RFC 3339 time, or null.
void write_time_field(JsonWriter& w, MemberName name, const std::optional<UtcTime>& time);
void write_json(JsonWriter& w, const TravelRequest& request);
void write_json(JsonWriter& w, const Travel& travel);

}  // namespace velmora
