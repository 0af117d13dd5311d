/*
 * Turns the scenery and baseboard model into JSON by pushing keys and values, in a fixed order,
 * into the JsonWriter passed down through the calls. A Scenery writes its object table, terrain
 * and structures, each object writes its kind, and std::visit picks the member writer for the
 * alternative held. Writers of whole values open and close their own braces, while the member
 * helpers only add keys and so must run between a caller's braces. Terrain samples and flags are
 * packed into bytes and written as base64, and the same packing feeds the stand-alone encode
 * functions.
 */
#include "project/document/scenery_writer.hpp"

#include <bit>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "platform/base64.hpp"
#include "project/document/entity_table_writer.hpp"
#include "project/document/infrastructure_writer.hpp"

namespace velmora {

void write_json(JsonWriter& w, RoofShape roof) { w.string(roof_shape_name(roof)); }
// Unlike the other enumeration writers here this one is not a write_json overload, so callers must
// name it, as the Tree and Forest writers do.
void write_tree_variant(JsonWriter& w, TreeVariant variant) { w.string(tree_variant_name(variant)); }
void write_json(JsonWriter& w, CenterLine line) { w.string(center_line_name(line)); }
void write_json(JsonWriter& w, FenceStyle style) { w.string(fence_style_name(style)); }
void write_json(JsonWriter& w, TrackStructure structure) { w.string(track_structure_name(structure)); }

void write_json(JsonWriter& w, const SceneryPoint& point) {
    w.begin_object();
    w.key("x");
    w.f64(point.x);
    w.key("y");
    w.f64(point.y);
    w.key("z");
    w.f64(point.z);
    w.end_object();
}

// An empty list still gives the key with an empty array, so the member is present whatever the
// list holds.
void write_scenery_points_field(JsonWriter& w, MemberName name, const std::vector<SceneryPoint>& points) {
    w.key(name);
    w.begin_array();
    for (const SceneryPoint& point : points) write_json(w, point);
    w.end_array();
}

namespace {

// The write_kind_members overloads add members to an object that write_json for SceneryKind has
// already opened and tagged. None of their members is conditional: defaults are written out too.
void write_kind_members(JsonWriter& w, const House& h) {
    w.key("width");
    w.f64(h.width);
    w.key("depth");
    w.f64(h.depth);
    w.key("floors");
    w.u64(h.floors);
    w.key("floor_height");
    w.f64(h.floor_height);
    w.key("roof");
    write_json(w, h.roof);
    w.key("roof_pitch");
    w.f64(h.roof_pitch);
    w.key("wall_color");
    w.string(h.wall_color);
    w.key("roof_color");
    w.string(h.roof_color);
}

void write_kind_members(JsonWriter& w, const Tree& t) {
    w.key("variant");
    write_tree_variant(w, t.variant);
    w.key("height");
    w.f64(t.height);
    w.key("color");
    w.string(t.color);
    w.key("seed");
    w.u64(t.seed);
}

void write_kind_members(JsonWriter& w, const Forest& f) {
    write_scenery_points_field(w, "outline", f.outline);
    w.key("density");
    w.f64(f.density);
    w.key("variants");
    w.begin_array();
    for (TreeVariant v : f.variants) write_tree_variant(w, v);
    w.end_array();
    w.key("min_height");
    w.f64(f.min_height);
    w.key("max_height");
    w.f64(f.max_height);
    w.key("seed");
    w.u64(f.seed);
}

void write_kind_members(JsonWriter& w, const Road& r) {
    write_scenery_points_field(w, "points", r.points);
    w.key("width");
    w.f64(r.width);
    w.key("color");
    w.string(r.color);
    w.key("smooth");
    w.boolean(r.smooth);
    w.key("center_line");
    write_json(w, r.center_line);
    w.key("edge_lines");
    w.boolean(r.edge_lines);
}

void write_kind_members(JsonWriter& w, const Fence& f) {
    write_scenery_points_field(w, "points", f.points);
    w.key("style");
    write_json(w, f.style);
    w.key("height");
    w.f64(f.height);
    w.key("post_spacing");
    w.f64(f.post_spacing);
}

void write_kind_members(JsonWriter& w, const River& r) {
    write_scenery_points_field(w, "points", r.points);
    w.key("width");
    w.f64(r.width);
    w.key("depth");
    w.f64(r.depth);
    w.key("color");
    w.string(r.color);
    w.key("smooth");
    w.boolean(r.smooth);
}

void write_kind_members(JsonWriter& w, const Lake& l) {
    write_scenery_points_field(w, "outline", l.outline);
    w.key("depth");
    w.f64(l.depth);
    w.key("color");
    w.string(l.color);
    w.key("smooth");
    w.boolean(l.smooth);
}

// Every template starts with its origin and its overall width and depth.
template <class Template>
void write_outline_members(JsonWriter& w, const Template& t) {
    w.key("origin");
    write_json(w, t.origin);
    w.key("width");
    w.f64(t.width);
    w.key("depth");
    w.f64(t.depth);
}

// A rectangle adds nothing to the shared members, but the overload must exist because std::visit
// needs a call that compiles for every alternative.
void write_template_members(JsonWriter& w, const RectangleTemplate& t) { write_outline_members(w, t); }

void write_template_members(JsonWriter& w, const LTemplate& t) {
    write_outline_members(w, t);
    w.key("x_arm");
    w.f64(t.x_arm);
    w.key("y_arm");
    w.f64(t.y_arm);
    w.key("orientation");
    w.u64(t.orientation);
}

void write_template_members(JsonWriter& w, const UTemplate& t) {
    write_outline_members(w, t);
    w.key("arm");
    w.f64(t.arm);
    w.key("base");
    w.f64(t.base);
    w.key("orientation");
    w.u64(t.orientation);
}

}  // namespace

// The tag comes from the alternative's index and the members from its type, so the names behind
// scenery_kind_tag must stay in the order of the variant's alternatives. A new alternative needs
// both a name there and a write_kind_members overload.
void write_json(JsonWriter& w, const SceneryKind& kind) {
    w.begin_object();
    w.key("type");
    w.string(scenery_kind_tag(kind.index()));
    std::visit([&w](const auto& k) { write_kind_members(w, k); }, kind);
    w.end_object();
}

void write_json(JsonWriter& w, const SceneryObject& object) {
    w.begin_object();
    w.key("id");
    w.u64(object.id);
    // Tests whether a name is present, not its length.
    if (object.name) {
        w.key("name");
        w.string(*object.name);
    }
    w.key("position");
    write_json(w, object.position);
    w.key("rotation");
    w.f64(object.rotation);
    // -0.0 compares equal to 0.0 and is left out too; a NaN compares unequal and is written.
    if (object.altitude != 0.0) {
        w.key("altitude");
        w.f64(object.altitude);
    }
    // Absence stands for false, so the only value ever written under this key is true.
    if (object.on_terrain) {
        w.key("on_terrain");
        w.boolean(true);
    }
    w.key("kind");
    write_json(w, object.kind);
    w.end_object();
}

namespace {

// The samples as little-endian 16-bit words.
std::vector<std::uint8_t> terrain_height_bytes(const std::vector<std::int16_t>& heights) {
    // Exactly two bytes per sample, which is what the two writes through p in each round of the
    // loop rely on.
    std::vector<std::uint8_t> bytes(heights.size() * 2);
    std::uint8_t* p = bytes.data();
    for (const std::int16_t height : heights) {
        // Made unsigned first, so that the shift works on the plain bit pattern: -2 becomes 0xFFFE
        // and gives the bytes 0xFE, 0xFF.
        const auto sample = static_cast<std::uint16_t>(height);
        *p++ = static_cast<std::uint8_t>(sample & 0xFFu);
        *p++ = static_cast<std::uint8_t>(sample >> 8);
    }
    return bytes;
}

// Hands `use` the samples as little-endian 16-bit words: on a little-endian machine the samples'
// own memory, without a copy of megabytes of terrain.
template <class Use>
auto with_height_bytes(const std::vector<std::int16_t>& heights, Use&& use) {
    // `use` must accept both a span and a vector of bytes, though only the branch for the target
    // machine is compiled into a given build.
    if constexpr (std::endian::native == std::endian::little) {
        // Viewing the samples as unsigned bytes is allowed by the aliasing rules. The length is in
        // bytes, so three samples give a span of six. The span borrows from `heights` and must not
        // outlive it.
        return use(std::span(reinterpret_cast<const std::uint8_t*>(heights.data()), heights.size() * sizeof(std::int16_t)));
    } else {
        // The packed vector is a temporary that is gone once `use` returns, so `use` must not hand
        // back a view of it.
        return use(terrain_height_bytes(heights));
    }
}

// The flags packed eight to a byte, least significant bit first; empty when none is set.
std::vector<std::uint8_t> terrain_free_mask_bytes(const std::vector<bool>& free) {
    // Rounds up, so a last group of fewer than eight flags still gets a byte: 9 flags take 2
    // bytes, 0 flags take none.
    std::vector<std::uint8_t> bytes((free.size() + 7) / 8);
    unsigned any = 0;
    // One pass of the bit iterator: indexing each flag costs twice as much on a grid of a
    // million cells.
    auto flag = free.begin();
    const auto end = free.end();
    for (std::uint8_t& byte : bytes) {
        unsigned packed = 0;
        // Stops at the last flag, leaving the unused high bits of the final byte 0. With flags 0,
        // 3 and 8 set out of nine, the bytes are 0x09 and 0x01.
        for (unsigned bit = 0; bit < 8 && flag != end; ++bit, ++flag) packed |= unsigned{*flag} << bit;
        byte = static_cast<std::uint8_t>(packed);
        any |= packed;
    }
    // `any` has gathered the bits of every byte, so this recognises a mask without set flags
    // without a second pass.
    if (any == 0) bytes.clear();
    return bytes;
}

}  // namespace

// One sample of 1 becomes the bytes 0x01, 0x00 and the text "AQA=".
std::string encode_terrain_heights(const std::vector<std::int16_t>& heights) {
    return with_height_bytes(heights, [](std::span<const std::uint8_t> bytes) { return base64_encode(bytes); });
}

std::string encode_terrain_free_mask(const std::vector<bool>& free) {
    const std::vector<std::uint8_t> bytes = terrain_free_mask_bytes(free);
    if (bytes.empty()) return {};
    return base64_encode(bytes);
}

void write_terrain_free_mask(JsonWriter& w, const std::vector<bool>& free) {
    const std::vector<std::uint8_t> bytes = terrain_free_mask_bytes(free);
    // Must return before the key is written, since a key without a value would leave the JSON
    // broken.
    if (bytes.empty()) return;
    w.key("free");
    w.base64(bytes);
}

void write_json(JsonWriter& w, const Terrain& terrain) {
    w.begin_object();
    w.key("origin");
    write_json(w, terrain.origin);
    w.key("cell_size");
    w.f64(terrain.cell_size);
    w.key("cols");
    w.u64(terrain.cols);
    w.key("rows");
    w.u64(terrain.rows);
    // The samples as held: a grid is kept consistent with cols x rows when it is read or edited,
    // and encoding what is there can never read past the end.
    w.key("heights");
    // The bytes go straight to the writer, without the intermediate string that
    // encode_terrain_heights would build.
    with_height_bytes(terrain.heights, [&](std::span<const std::uint8_t> bytes) { w.base64(bytes); });
    write_terrain_free_mask(w, terrain.free);
    w.end_object();
}

void write_json(JsonWriter& w, const Scenery& scenery) {
    w.begin_object();
    w.key("objects");
    // Written even when there are no objects, unlike the two members below.
    write_entity_table(w, scenery.objects, [](JsonWriter& out, const SceneryObject& o) { write_json(out, o); });
    if (scenery.terrain) {
        w.key("terrain");
        write_json(w, *scenery.terrain);
    }
    if (!scenery.structures.empty()) {
        w.key("structures");
        w.id_map(scenery.structures, [](JsonWriter& out, TrackStructure s) { write_json(out, s); });
    }
    w.end_object();
}

// Works like the SceneryKind writer: baseboard_template_tag must follow the order of the variant's
// alternatives, and each alternative needs a write_template_members overload.
void write_json(JsonWriter& w, const BaseboardTemplate& tmpl) {
    w.begin_object();
    w.key("type");
    w.string(baseboard_template_tag(tmpl.index()));
    std::visit([&w](const auto& t) { write_template_members(w, t); }, tmpl);
    w.end_object();
}

void write_json(JsonWriter& w, const Baseboard& baseboard) {
    w.begin_object();
    w.key("outline");
    w.begin_array();
    for (const Point& corner : baseboard.outline) write_json(w, corner);
    w.end_array();
    if (baseboard.template_) {
        w.key("template");
        write_json(w, *baseboard.template_);
    }
    // Tests presence, so a margin set to 0 is written, whereas an object's altitude of 0 is left
    // out.
    if (baseboard.margin) {
        w.key("margin");
        w.f64(*baseboard.margin);
    }
    w.key("edge_margins");
    w.begin_array();
    // An unset margin is written as null to hold its place: none, 0.5, none gives null, 0.5, null.
    // Skipping it would shift the later margins to other indexes.
    for (const std::optional<double>& margin : baseboard.edge_margins) {
        if (margin) {
            w.f64(*margin);
        } else {
            w.null();
        }
    }
    w.end_array();
    w.end_object();
}

}  // namespace velmora
