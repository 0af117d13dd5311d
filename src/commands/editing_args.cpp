#include "commands/editing_args.hpp"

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

}  // namespace velmora
