#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/hardware_config.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// A member whose value is one byte ("xpressnet_address", "interface_address"); left out when
// unset.
void write_address_byte_field(JsonWriter& w, MemberName name, const std::optional<std::uint8_t>& value);
// {"id", "kind", then the kind's own members}.
void write_json(JsonWriter& w, const CommandStationConfig& station);
// {"command_stations": [...]}, in list order.
void write_json(JsonWriter& w, const HardwareConfig& hardware);

}  // namespace velmora
