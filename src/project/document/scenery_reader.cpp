/*
 * Reads the scenery section from a parsed JSON tree by pairing the shared reading rules with field
 * lists and element readers.
 */
#include "project/document/scenery_reader.hpp"

#include "project/document/baseboard_values.hpp"
#include "project/document/terrain_reader.hpp"
#include "project/document/scenery_values.hpp"
#include "project/document/record_fields.hpp"

namespace velmora {

ReadResult<SceneryObject> scenery_object_from_value(const nlohmann::json& value) {
    return read_record(value, RecordShape{"struct SceneryObject"}, SceneryObject{}, record_fields::scenery_object());
}

ReadResult<std::unordered_map<std::uint32_t, SceneryObject>> read_scenery_object_entities(
    const nlohmann::json& value) {
    // Entities go into an unordered map, so iterating over them follows no fixed order; track
    // structures below use std::map and iterate by ascending track id.
    return read_id_map<std::unordered_map<std::uint32_t, SceneryObject>>(value, scenery_object_from_value);
}

ReadResult<EntityManager<SceneryObject>> read_scenery_objects(const nlohmann::json& value) {
    return read_entity_table<SceneryObject>(value, scenery_object_from_value);
}

ReadResult<std::map<TrackID, TrackStructure>> read_track_structures(const nlohmann::json& value) {
    return read_id_map<std::map<TrackID, TrackStructure>>(value, track_structure_from_value);
}

ReadResult<Scenery> scenery_from_value(const nlohmann::json& value) {
    // The text reader uses the same field list, so a change to record_fields::scenery() affects
    // both ways of reading.
    return read_record(value, RecordShape{"struct Scenery"}, Scenery{}, record_fields::scenery());
}

}  // namespace velmora
