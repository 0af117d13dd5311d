#pragma once

// The built-in track catalogue: its id scheme, the three insert operations and the build.
//
// Ids are stored in project documents, so the key texts and the hash below must never change:
// a different byte anywhere would detach every saved layout from its pieces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/track_definition.hpp"

namespace velmora {

// 2^53 - 1: every id stays exact as a JSON number in the user interface.
inline constexpr std::uint64_t catalogue_id_modulus = 9007199254740991ULL;
inline constexpr std::uint64_t fnv1a_offset_basis = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t fnv1a_prime = 0x100000001b3ULL;

// Continues a 64-bit FNV-1a hash over more bytes, so that a key made of several parts can be
// hashed without building the concatenated text.
constexpr std::uint64_t fnv1a_continue(std::uint64_t h, std::string_view bytes) {
    for (const char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= fnv1a_prime;
    }
    return h;
}

// A true remainder over the whole 64-bit value, never a mask of the low 53 bits.
constexpr std::uint64_t reduce_catalogue_hash(std::uint64_t h) { return h % catalogue_id_modulus; }

// The catalogue id of a key text (its UTF-8 bytes).
constexpr std::uint64_t catalogue_id(std::string_view text) {
    return reduce_catalogue_hash(fnv1a_continue(fnv1a_offset_basis, text));
}

// Ids of the three key texts: "Vendor:reference", then ":port:label" or ":path:index".
DefinitionID definition_id(TrackVendor vendor, std::string_view reference);
PortID port_id(TrackVendor vendor, std::string_view reference, std::string_view label);
PathID path_id(TrackVendor vendor, std::string_view reference, std::size_t index);

using RequiredSettings = std::unordered_map<std::string, std::string>;

// The insert operations. A record whose id is already in its table replaces the old one whole
// (a replaced definition loses its series); nothing is reported either way.
PortID add_port(CatalogueTables& tables, TrackVendor vendor, std::string_view reference,
                std::string_view label, double x, double y, double rotation);
PathID add_path(CatalogueTables& tables, TrackVendor vendor, std::string_view reference, std::size_t index,
                PortID from_port, PortID to_port, RequiredSettings required_settings, double length);
DefinitionID add_definition(CatalogueTables& tables, TrackVendor vendor, std::string reference, std::string label,
                            TrackType track_type, std::vector<PortID> ports, std::vector<PathID> paths,
                            std::optional<Scale> scale);

// Gives each listed definition its own copy of the series; unknown ids are skipped.
void set_series(CatalogueTables& tables, std::span<const DefinitionID> ids, std::string_view series);

// Empties the three tables (keeping their capacity) and fills them with the whole catalogue.
void build_track_catalogue(CatalogueTables& tables);

// The range builders, in the order the build calls them.
void add_fleischmann_pieces(CatalogueTables& tables);
void add_peco_code55_pieces(CatalogueTables& tables);
void add_peco_code80_pieces(CatalogueTables& tables);
void add_peco_code100_pieces(CatalogueTables& tables);
void add_maerklin_miniclub_pieces(CatalogueTables& tables);
void add_maerklin_c_track_pieces(CatalogueTables& tables);
void add_rokuhan_pieces(CatalogueTables& tables);
void add_generic_pieces(CatalogueTables& tables);

}  // namespace velmora
