#pragma once

// The rules every scenery object satisfies, the way an edited object replaces the stored one,
// and the publication of one object.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"

namespace velmora {

inline constexpr std::string_view scenery_not_found_error = "Scenery object not found";
inline constexpr std::size_t max_scenery_points = 10'000;
inline constexpr double max_scenery_altitude = 10'000.0;

// The outline of a Forest or a Lake, the points of a Road, a Fence or a River; null for the kinds
// placed by their position alone.
std::vector<SceneryPoint>* scenery_points(SceneryKind& kind);

// The points whose z is the object's altitude: those of a Forest, a Road, a Fence or a River. A
// House, a Tree or a Lake stands at the object's own altitude instead (null).
std::vector<SceneryPoint>* altitude_points(SceneryKind& kind);

// The checks of the kind's own members, in the variant's order; the first failure is returned.
std::expected<void, std::string> validate_scenery_kind(const SceneryKind& kind);

// A point list of at least `minimum` and at most 10,000 points, every x and y finite
// ("scenery.error.invalid_points"), then every z finite and within 10,000
// ("scenery.error.invalid_altitude").
std::expected<void, std::string> validate_scenery_points(const std::vector<SceneryPoint>& points,
                                                         std::size_t minimum);

// Position and rotation finite ("scenery.error.invalid_position"), altitude finite and within
// 10,000 ("scenery.error.invalid_altitude"), all as received, before any rounding.
std::expected<void, std::string> validate_scenery_placement(const SceneryObject& object);

// Position, altitude and the kind's points to 0.1, the rotation into [0, 360) on 0.01; the name
// trimmed of white space, none when nothing is left.
void normalise_scenery_object(SceneryObject& object);

// `rotation` brought into [0, 360) and rounded to 0.01; 360 after rounding is 0.
double normalise_rotation(double rotation);

// The body of an update: `object.id` names the stored object to replace, every other member is
// the new content. On success the stored object is replaced and published; on failure nothing
// changes.
std::expected<void, std::string> validate_scenery_object(Project& project, SceneryObject object);

// Publishes the object's present state at "scenery.objects.entities.ID", or null when the id
// names no object (it was deleted).
void scenery_object_to_json(const Project& project, std::uint32_t id);

// Full copies of the named objects in the order of the ids (a repeat gives a repeated copy), or
// "Scenery object not found" for the first id without an object, and no copy at all.
std::expected<std::vector<SceneryObject>, std::string> find_scenery_object(
    const EntityManager<SceneryObject>& objects, const std::vector<std::uint32_t>& ids);

}  // namespace velmora
