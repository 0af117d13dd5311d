#include "project/document/scenery_reader.hpp"

#include "events/baseboard_values.hpp"
#include "project/document/terrain_reader.hpp"
#include "events/scenery_values.hpp"

namespace velmora {

ReadResult<SceneryObject> scenery_object_from_value(const nlohmann::json& value) {
    using namespace fields;
    using O = SceneryObject;
    return read_record(value, RecordShape{"struct SceneryObject"}, O{},                 //
                       required("id", &O::id),                                         //
                       optional_defaulted("name", &O::name),                           //
                       required("position", &O::position, point_from_value),           //
                       defaulted("rotation", &O::rotation),                            //
                       defaulted("altitude", &O::altitude),                            //
                       defaulted("on_terrain", &O::on_terrain),                        //
                       required("kind", &O::kind, scenery_kind_from_value));
}

ReadResult<std::unordered_map<std::uint32_t, SceneryObject>> read_scenery_object_entities(
    const nlohmann::json& value) {
    return read_id_map<std::unordered_map<std::uint32_t, SceneryObject>>(value, scenery_object_from_value);
}

ReadResult<EntityManager<SceneryObject>> read_scenery_objects(const nlohmann::json& value) {
    return read_entity_table<SceneryObject>(value, scenery_object_from_value);
}

ReadResult<std::map<TrackID, TrackStructure>> read_track_structures(const nlohmann::json& value) {
    return read_id_map<std::map<TrackID, TrackStructure>>(value, track_structure_from_value);
}

ReadResult<Scenery> scenery_from_value(const nlohmann::json& value) {
    using namespace fields;
    using S = Scenery;
    return read_record(value, RecordShape{"struct Scenery"}, S{},                 //
                       defaulted("objects", &S::objects, read_scenery_objects),  //
                       defaulted("terrain", &S::terrain, terrain_from_value),    //
                       defaulted("structures", &S::structures, read_track_structures));
}

}  // namespace velmora
