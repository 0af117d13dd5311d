/*
 * Derives stable ids for catalogue records from their key texts and stores the records under those
 * ids. A piece goes in bottom up: first its ports, then the paths that join two port ids, then the
 * definition that lists both, so the ids returned by one step feed the next. Nothing here checks
 * that a port or path id passed in exists. An id depends on the key text alone and not on
 * insertion order, so a rebuild gives a piece the same ids again.
 */
#include "catalogue/catalogue.hpp"

#include <charconv>
#include <utility>

namespace velmora {

namespace {

// Hash state after "Vendor:reference", not yet reduced: port and path keys continue from it.
std::uint64_t definition_key_state(TrackVendor vendor, std::string_view reference) {
    std::uint64_t h = fnv1a_continue(fnv1a_offset_basis, vendor_name(vendor));
    h = fnv1a_continue(h, ":");
    return fnv1a_continue(h, reference);
}

}  // namespace

DefinitionID definition_id(TrackVendor vendor, std::string_view reference) {
    return reduce_catalogue_hash(definition_key_state(vendor, reference));
}

// The label is part of the key, so renaming a port changes its id. Two ports of one piece with the
// same label would share an id, and the second would replace the first.
PortID port_id(TrackVendor vendor, std::string_view reference, std::string_view label) {
    std::uint64_t h = fnv1a_continue(definition_key_state(vendor, reference), ":port:");
    return reduce_catalogue_hash(fnv1a_continue(h, label));
}

PathID path_id(TrackVendor vendor, std::string_view reference, std::size_t index) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
    (void)ec;  // 24 characters hold every 64-bit value
    std::uint64_t h = fnv1a_continue(definition_key_state(vendor, reference), ":path:");
    // to_chars writes no terminating zero, so the length of the view has to come from the end
    // pointer.
    return reduce_catalogue_hash(fnv1a_continue(h, std::string_view(digits, static_cast<std::size_t>(end - digits))));
}

PortID add_port(CatalogueTables& tables, TrackVendor vendor, std::string_view reference,
                std::string_view label, double x, double y, double rotation) {
    const PortID id = port_id(vendor, reference, label);
    tables.ports.insert_or_assign(id, TrackPort{id, std::string(label), Point{x, y}, rotation});
    return id;
}

PathID add_path(CatalogueTables& tables, TrackVendor vendor, std::string_view reference, std::size_t index,
                PortID from_port, PortID to_port, RequiredSettings required_settings, double length) {
    const PathID id = path_id(vendor, reference, index);
    // The record takes the length before the settings, the reverse of the parameter order.
    tables.paths.insert_or_assign(id, TrackPath{id, from_port, to_port, length, std::move(required_settings)});
    return id;
}

DefinitionID add_definition(CatalogueTables& tables, TrackVendor vendor, std::string reference, std::string label,
                            TrackType track_type, std::vector<PortID> ports, std::vector<PathID> paths,
                            std::optional<Scale> scale) {
    // The id is computed first because the reference is moved into the record below.
    const DefinitionID id = definition_id(vendor, reference);
    tables.definitions.insert_or_assign(
        id, TrackDefinition{id, vendor, std::move(reference), std::move(label), track_type, std::move(ports),
                            std::move(paths), scale, std::nullopt});
    return id;
}

// Runs after the definitions are added: an id not yet in the table is skipped, and adding the
// definition later leaves its series empty.
void set_series(CatalogueTables& tables, std::span<const DefinitionID> ids, std::string_view series) {
    if (tables.definitions.empty()) return;
    for (const DefinitionID id : ids) {
        const auto it = tables.definitions.find(id);
        if (it != tables.definitions.end()) it->second.series = std::string(series);
    }
}

void build_track_catalogue(CatalogueTables& tables) {
    // clear() keeps the bucket arrays, so a rebuild on every load and undo step does not regrow
    // them; reserve() only acts on the first build.
    tables.ports_next_id = 0;
    tables.ports.clear();
    tables.ports.reserve(852);
    // The insert operations above take their ids from hashes and do not advance this counter.
    tables.paths_next_id = 0;
    tables.paths.clear();
    tables.paths.reserve(520);
    tables.definitions_next_id = 0;
    tables.definitions.clear();
    tables.definitions.reserve(325);

    add_fleischmann_pieces(tables);
    add_peco_code55_pieces(tables);
    add_peco_code80_pieces(tables);
    add_peco_code100_pieces(tables);
    add_maerklin_miniclub_pieces(tables);
    add_maerklin_c_track_pieces(tables);
    add_rokuhan_pieces(tables);
    add_generic_pieces(tables);
}

}  // namespace velmora
