/*
 * Builds the typed hardware configuration from parsed JSON and hands the first fault back as an
 * unexpected value. Control goes from the configuration record to its station list and then to one
 * station, which splits off its id and passes the remaining members to the kind reader. That
 * reader picks one of three bodies by the tag, and the chosen body fills an endpoint struct that
 * becomes the variant value.
 */
#include "project/document/hardware_reader.hpp"

#include <array>
#include <string_view>

#include "project/document/record_fields.hpp"

namespace velmora {

namespace {

ReadResult<CommandStationKind> read_z21(const Members& members) {
    using namespace fields;
    using E = Z21Endpoint;
    return read_variant_body<CommandStationKind>(members, "struct variant CommandStationKind::Z21", E{},
                                                 required("host", &E::host), required("port", &E::port));
}

ReadResult<CommandStationKind> read_ecos(const Members& members) {
    using namespace fields;
    using E = EcosEndpoint;
    return read_variant_body<CommandStationKind>(members, "struct variant CommandStationKind::ECoS", E{},
                                                 required("host", &E::host), required("port", &E::port));
}

ReadResult<CommandStationKind> read_lenz(const Members& members) {
    using namespace fields;
    using E = LenzEndpoint;
    return read_variant_body<CommandStationKind>(members, "struct variant CommandStationKind::Lenz", E{},
                                                 defaulted("serial_port", &E::serial_port),
                                                 optional_defaulted("xpressnet_address", &E::xpressnet_address));
}

}  // namespace

ReadResult<CommandStationKind> deserialize_command_station_kind(const Members& members) {
    // Indexed by the variant number from split_tagged, so the order must match station_kind_names:
    // the tag "ECoS" gives 1 and runs read_ecos. A new kind needs an entry in both, at the same
    // position.
    static constexpr std::array<ReadResult<CommandStationKind> (*)(const Members&), 3> bodies{read_z21, read_ecos,
                                                                                             read_lenz};
    auto tagged = split_tagged(members, TagRule{"internally tagged enum CommandStationKind", station_kind_names,
                                                "kind", true});
    if (!tagged) return std::unexpected(std::move(tagged.error()));
    return bodies[tagged->variant](tagged->body);
}

ReadResult<CommandStationConfig> command_station_config_from_value(const nlohmann::json& value) {
    // Must come before get_ref, which throws when the value is not an object.
    if (!value.is_object()) return wrong_type(value, "struct CommandStationConfig");
    const auto members = Members::of_object(value.get_ref<const nlohmann::json::object_t&>());
    // The id is read as it is met; the other members are only kept until the kind is read, so an
    // id fault comes first whatever the kind holds.
    const nlohmann::json* id = members.find("id");
    ReadResult<std::string> station_id = id == nullptr ? read_error(missing_field_error("id")) : read_string(*id);
    if (!station_id) return std::unexpected(std::move(station_id.error()));
    // The id is taken out first so that the kind's reader sees only the members that belong to it.
    auto kind = deserialize_command_station_kind(members.without("id"));
    if (!kind) return std::unexpected(std::move(kind.error()));
    return CommandStationConfig{std::move(*station_id), std::move(*kind)};
}

ReadResult<std::vector<CommandStationConfig>> read_command_stations(const nlohmann::json& value) {
    return read_sequence(value, command_station_config_from_value);
}

ReadResult<HardwareConfig> hardware_config_from_value(const nlohmann::json& value) {
    // The default configuration is the start value, so its station list is what remains when the
    // member is absent.
    return read_record(value, RecordShape{"struct HardwareConfig"}, default_hardware_config(),
                       record_fields::hardware_config());
}

}  // namespace velmora
