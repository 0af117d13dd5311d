#pragma once

#include <map>

#include <nlohmann/json.hpp>

#include "model/scenery_types.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// "scenery": {"objects", "terrain", "structures"} or the array of these three, every member
// optional (an empty table, no terrain, no structures).
ReadResult<Scenery> scenery_from_value(const nlohmann::json& value);

// "objects": {"next_id", "entities"} or [next_id, entities], both required.
ReadResult<EntityManager<SceneryObject>> read_scenery_objects(const nlohmann::json& value);
// "entities": a map from id keys to scenery objects; the key indexes the table, the object's own
// "id" is kept as it stands.
ReadResult<std::unordered_map<std::uint32_t, SceneryObject>> read_scenery_object_entities(
    const nlohmann::json& value);
// One scenery object: "id", "position" and "kind" required; no name, rotation and altitude 0 and
// not on the terrain when absent.
ReadResult<SceneryObject> scenery_object_from_value(const nlohmann::json& value);

// "structures": a map from track-id keys to structure names.
ReadResult<std::map<TrackID, TrackStructure>> read_track_structures(const nlohmann::json& value);

}  // namespace velmora
