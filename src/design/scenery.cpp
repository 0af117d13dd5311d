/*
 * Checks, tidies, stores and publishes edited scenery objects. validate_scenery_object runs the
 * whole path: it finds the stored object, checks the kind's own members and then the placement on
 * the values as received, rounds its copy, replaces the stored object and publishes the result.
 * The checks of a kind are check_kind overloads, picked by std::visit from the variant's
 * alternative, and they stop at the first failure with its error key.
 */
#include "design/scenery.hpp"

#include <cmath>
#include <variant>

#include "design/rounding.hpp"
#include "platform/decimal_text.hpp"
#include "platform/unicode_space.hpp"
#include "project/document/scenery_values.hpp"

namespace velmora {
namespace {

using Check = std::expected<void, std::string>;

std::unexpected<std::string> fail(std::string_view key) { return std::unexpected(std::string(key)); }

constexpr std::string_view invalid_size = "scenery.error.invalid_size";

bool positive(double v) { return std::isfinite(v) && v > 0.0; }

// The first failing size among `sizes`, or ok.
Check sizes_positive(std::initializer_list<double> sizes) {
    for (double v : sizes) {
        if (!positive(v)) return fail(invalid_size);
    }
    return {};
}

Check check_kind(const House& h) {
    if (auto sizes = sizes_positive({h.width, h.depth, h.floor_height}); !sizes) return sizes;
    // Both limits on the floors are allowed values; of the pitch limits below, 0 is allowed and 90
    // is not.
    if (h.floors < 1 || h.floors > 60) return fail("scenery.error.invalid_floors");
    if (!std::isfinite(h.roof_pitch) || h.roof_pitch < 0.0 || h.roof_pitch >= 90.0) {
        return fail("scenery.error.invalid_roof_pitch");
    }
    return {};
}

Check check_kind(const Tree& t) { return sizes_positive({t.height}); }

Check check_kind(const Forest& f) {
    if (auto points = validate_scenery_points(f.outline, 3); !points) return points;
    if (!std::isfinite(f.density) || f.density <= 0.0 || f.density > 1000.0) {
        return fail("scenery.error.invalid_density");
    }
    if (f.variants.empty()) return fail("scenery.error.no_variant");
    if (auto sizes = sizes_positive({f.min_height, f.max_height}); !sizes) return sizes;
    // Equal heights pass. Both are known to be finite by now, so NaN cannot slip through this
    // comparison.
    if (f.min_height > f.max_height) return fail(invalid_size);
    return {};
}

Check check_kind(const Road& r) {
    if (auto points = validate_scenery_points(r.points, 2); !points) return points;
    return sizes_positive({r.width});
}

Check check_kind(const Fence& f) {
    if (auto points = validate_scenery_points(f.points, 2); !points) return points;
    return sizes_positive({f.height, f.post_spacing});
}

Check check_kind(const River& r) {
    if (auto points = validate_scenery_points(r.points, 2); !points) return points;
    return sizes_positive({r.width, r.depth});
}

Check check_kind(const Lake& l) {
    if (auto points = validate_scenery_points(l.outline, 3); !points) return points;
    return sizes_positive({l.depth});
}

// The limit holds on both sides of zero and is itself allowed, so -10000 and 10000 pass.
bool altitude_in_range(double v) { return std::isfinite(v) && std::fabs(v) <= max_scenery_altitude; }

// Runs after the range check and cannot push a z outside it, because the limit is itself a
// multiple of 0.1.
void round_points(std::vector<SceneryPoint>& points) {
    for (SceneryPoint& p : points) {
        p.x = round_to_tenth(p.x);
        p.y = round_to_tenth(p.y);
        p.z = round_to_tenth(p.z);
    }
}

}  // namespace

// The pointer leads into the variant itself, so changes through it change the object, and it no
// longer holds once another kind is assigned. The branches use if constexpr because each names a
// member that other kinds lack.
std::vector<SceneryPoint>* scenery_points(SceneryKind& kind) {
    return std::visit(
        [](auto& members) -> std::vector<SceneryPoint>* {
            using T = std::decay_t<decltype(members)>;
            if constexpr (std::is_same_v<T, Forest> || std::is_same_v<T, Lake>) {
                return &members.outline;
            } else if constexpr (std::is_same_v<T, Road> || std::is_same_v<T, Fence> || std::is_same_v<T, River>) {
                return &members.points;
            } else {
                return nullptr;
            }
        },
        kind);
}

std::vector<SceneryPoint>* altitude_points(SceneryKind& kind) {
    return std::holds_alternative<Lake>(kind) ? nullptr : scenery_points(kind);
}

Check validate_scenery_kind(const SceneryKind& kind) {
    // A kind added to the variant needs its own check_kind overload, or this call does not
    // compile.
    return std::visit([](const auto& members) { return check_kind(members); }, kind);
}

Check validate_scenery_points(const std::vector<SceneryPoint>& points, std::size_t minimum) {
    if (points.size() < minimum || points.size() > max_scenery_points) return fail("scenery.error.invalid_points");
    // Two passes, so that a bad x or y anywhere is reported before a bad z: with an infinite z in
    // the first point and a NaN x in the second, the answer is invalid_points.
    for (const SceneryPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("scenery.error.invalid_points");
    }
    for (const SceneryPoint& p : points) {
        if (!altitude_in_range(p.z)) return fail("scenery.error.invalid_altitude");
    }
    return {};
}

Check validate_scenery_placement(const SceneryObject& object) {
    if (!std::isfinite(object.position.x) || !std::isfinite(object.position.y) || !std::isfinite(object.rotation)) {
        return fail("scenery.error.invalid_position");
    }
    if (!altitude_in_range(object.altitude)) return fail("scenery.error.invalid_altitude");
    return {};
}

double normalise_rotation(double rotation) {
    // fmod keeps the sign of its input, so -90 stays -90 and a full turn is added to reach 270.
    // Rounding can arrive at 360 again: 359.996 becomes 360 and is returned as 0.
    double turned = std::fmod(rotation, 360.0);
    if (turned < 0.0) turned += 360.0;
    const double rounded = round_to_step(turned, 100.0);
    // -0 comes out of fmod for a negative multiple of 360; it is stored as 0.
    if (rounded >= 360.0 || rounded == 0.0) return 0.0;
    return rounded;
}

void normalise_scenery_object(SceneryObject& object) {
    if (object.name) {
        const std::string_view trimmed = trim_unicode_space(*object.name);
        if (trimmed.empty()) {
            object.name.reset();
        } else {
            // `trimmed` is a view into the name's own text, so a separate string is built from it
            // before the name is replaced.
            object.name = std::string(trimmed);
        }
    }
    object.position.x = round_to_tenth(object.position.x);
    object.position.y = round_to_tenth(object.position.y);
    object.rotation = normalise_rotation(object.rotation);
    object.altitude = round_to_tenth(object.altitude);
    // Kinds without points give null and are done. Sizes such as width, height or depth are left
    // unrounded.
    if (auto* points = scenery_points(object.kind)) round_points(*points);
}

// `object` is taken by value, so it can be rounded and moved from while the stored one stays
// untouched until the checks have passed.
Check validate_scenery_object(Project& project, SceneryObject object) {
    SceneryObject* stored = project.scenery.objects.find(object.id);
    if (stored == nullptr) return fail(scenery_not_found_error);
    if (auto kind = validate_scenery_kind(object.kind); !kind) return kind;
    if (auto placement = validate_scenery_placement(object); !placement) return placement;
    normalise_scenery_object(object);
    const std::uint32_t id = object.id;
    *stored = std::move(object);
    // Has to follow the replacement, because it reads the object from the project again by its id.
    scenery_object_to_json(project, id);
    return {};
}

void scenery_object_to_json(const Project& project, std::uint32_t id) {
    const SceneryObject* object = project.scenery.objects.find(id);
    project.infra.notify().value_changed("scenery.objects.entities." + decimal_text(id),
                                         object ? scenery_object_value(*object) : nlohmann::json(nullptr));
}

std::expected<std::vector<SceneryObject>, std::string> find_scenery_object(
    const EntityManager<SceneryObject>& objects, const std::vector<std::uint32_t>& ids) {
    std::vector<SceneryObject> copies;
    copies.reserve(ids.size());
    for (std::uint32_t id : ids) {
        const SceneryObject* object = objects.find(id);
        // Returning here drops the copies made so far, so the caller gets the full list or an
        // error.
        if (object == nullptr) return fail(scenery_not_found_error);
        copies.push_back(*object);
    }
    return copies;
}

}  // namespace velmora
