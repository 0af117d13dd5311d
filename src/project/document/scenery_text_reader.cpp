/*
 * Parses scenery, terrain and baseboard values from a JSON token stream. Records take their
 * members from the shared field lists, and tagged values hand their collected members to the same
 * kind of body functions that the tree readers use, so both ways of reading follow one set of
 * member rules. Terrain needs more work: its heights and mask arrive as strings that are decoded
 * here, and its grid is checked once the whole record is read. As the tokenizer moves forward with
 * the reads, a check on the value comes after its text has been consumed.
 */
#include <array>

#include "project/document/project_text_reader.hpp"
#include "project/document/record_fields.hpp"
#include "project/document/text_rules.hpp"

namespace velmora {

TextResult<Point> point_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Point"}, Point{}, record_fields::point());
}

TextResult<Scenery> scenery_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Scenery"}, Scenery{}, record_fields::scenery());
}

TextResult<EntityManager<SceneryObject>> read_scenery_objects_text(JsonTokenizer& t) {
    return read_entity_table_text<SceneryObject>(t, scenery_object_from_text);
}

TextResult<SceneryObject> scenery_object_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct SceneryObject"}, SceneryObject{}, record_fields::scenery_object());
}

TextResult<SceneryKind> scenery_kind_from_text(JsonTokenizer& t) {
    // Same bodies in the same order as in scenery_kind_from_value. Both arrays follow
    // scenery_kind_tags, so a new kind has to be added to both at the same position.
    static constexpr std::array<ReadResult<SceneryKind> (*)(const Members&), 7> bodies{
        read_house, read_tree, read_forest, read_road, read_fence, read_river, read_lake};
    return read_tagged_text(t, TagRule{"internally tagged enum SceneryKind", scenery_kind_tags}, bodies);
}

TextResult<TrackStructure> track_structure_from_text(JsonTokenizer& t) {
    return read_unit_variant_text(t, deserialize_track_structure);
}

TextResult<std::map<TrackID, TrackStructure>> read_track_structures_text(JsonTokenizer& t) {
    return read_id_map_text<std::map<TrackID, TrackStructure>>(t, track_structure_from_text);
}

TextResult<std::vector<std::int16_t>> read_terrain_heights_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    // Looking at the next token first lets a number or an array be refused as a wrong kind of
    // value before read_string is tried.
    if (*next != JsonNext::String) return wrong_kind_text(t, "a string");
    auto text = t.read_string();
    if (!text) return std::unexpected(std::move(text.error()));
    // The decoder knows nothing of the tokenizer and returns a ReadResult; lift_read turns that
    // into a TextResult.
    return lift_read(t, decode_terrain_heights(*text));
}

TextResult<std::vector<bool>> read_terrain_free_mask_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::String) return wrong_kind_text(t, "a string");
    auto text = t.read_string();
    if (!text) return std::unexpected(std::move(text.error()));
    // The mask reader takes a JSON value, so the text is copied into one. The check above ensures
    // that it receives a string.
    return lift_read(t, read_terrain_free_mask(nlohmann::json(std::string(*text))));
}

TextResult<std::optional<Terrain>> terrain_from_text(JsonTokenizer& t) {
    auto terrain = read_optional_text(t, [](JsonTokenizer& tt) {
        return read_record_text(tt, RecordShape{"struct Terrain"}, Terrain{}, record_fields::terrain());
    });
    // Covers two cases: an error, and a terrain that is absent. Both are returned as they stand,
    // because the grid check below dereferences the inner optional.
    if (!terrain || !*terrain) return terrain;
    // The check takes the complete Terrain, so it cannot run while single members are being read.
    if (auto grid = check_terrain_grid(**terrain); !grid) return text_refusal(t, std::move(grid.error()));
    return terrain;
}

TextResult<std::optional<Baseboard>> baseboard_from_text(JsonTokenizer& t) {
    return read_optional_text(t, [](JsonTokenizer& tt) {
        return read_record_text(tt, RecordShape{"struct Baseboard"}, Baseboard{}, record_fields::baseboard());
    });
}

TextResult<BaseboardTemplate> baseboard_template_from_text(JsonTokenizer& t) {
    // The order has to match baseboard_template_tags: rectangle, L, U.
    static constexpr std::array<ReadResult<BaseboardTemplate> (*)(const Members&), 3> bodies{
        read_rectangle_template, read_l_template, read_u_template};
    return read_tagged_text(t, TagRule{"internally tagged enum BaseboardTemplate", baseboard_template_tags}, bodies);
}

TextResult<std::vector<Point>> read_point_list_text(JsonTokenizer& t) { return read_sequence_text(t, point_from_text); }

TextResult<std::vector<std::optional<double>>> read_edge_margins_text(JsonTokenizer& t) {
    // A null becomes an empty optional and still takes its place in the list, so later margins
    // keep their index: [null, 12.5] gives two entries, the second being 12.5.
    return read_sequence_text(t, [](JsonTokenizer& tt) { return read_optional_text(tt, read_f64_text); });
}

}  // namespace velmora
