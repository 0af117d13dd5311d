#include "commands/editing_args.hpp"

#include "project/document/baseboard_values.hpp"
#include "project/document/track_reader.hpp"

namespace velmora {

ReadResult<PlacementLink> placement_link_from_value(const nlohmann::json& value) {
    constexpr std::string_view expected = "a tuple of size 2";
    if (!value.is_array()) return wrong_type(value, expected);
    if (value.size() != 2) return read_error(invalid_length_error(value.size(), expected));
    auto existing = port_reference_from_value(value[0]);
    if (!existing) return std::unexpected(std::move(existing.error()));
    auto port = read_u64(value[1]);
    if (!port) return std::unexpected(std::move(port.error()));
    return PlacementLink{*existing, *port};
}

ReadResult<TrackMove> track_move_from_value(const nlohmann::json& value) {
    constexpr std::string_view expected = "struct TrackMove";
    if (!value.is_object()) return wrong_type(value, expected);
    TrackMove move;
    for (const std::string_view key : {"id", "position", "rotation"}) {
        if (!value.contains(key)) return read_error(missing_field_error(key));
    }
    auto id = read_u32(value.at("id"));
    if (!id) return std::unexpected(std::move(id.error()));
    auto position = point_from_value(value.at("position"));
    if (!position) return std::unexpected(std::move(position.error()));
    auto rotation = read_f64(value.at("rotation"));
    if (!rotation) return std::unexpected(std::move(rotation.error()));
    return TrackMove{*id, *position, *rotation};
}

ReadResult<std::pair<PortReference, PortReference>> port_pair_from_value(const nlohmann::json& value) {
    constexpr std::string_view expected = "a tuple of size 2";
    if (!value.is_array()) return wrong_type(value, expected);
    if (value.size() != 2) return read_error(invalid_length_error(value.size(), expected));
    auto a = port_reference_from_value(value[0]);
    if (!a) return std::unexpected(std::move(a.error()));
    auto b = port_reference_from_value(value[1]);
    if (!b) return std::unexpected(std::move(b.error()));
    return std::pair{*a, *b};
}

}  // namespace velmora
