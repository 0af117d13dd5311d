/*
 * Checks the limits on scenery objects, the rounding of their values and the way an accepted
 * object replaces the stored one. Helpers build valid kinds, and table rows spoil one or two
 * members to see which error comes back; two faults at once reveal the order of the checks. The
 * tests on whole objects use a project holding one house and a recorder on its infra, so that both
 * the stored state and the published values can be compared after each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/scenery.hpp"
#include "fixtures/network_fixtures.hpp"

namespace velmora {
namespace {

// NaN makes every ordered comparison false. A check written as "refuse if below the limit" would
// let it through, so it needs rows of its own.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

House house() { return House{40, 30, 2, 25, RoofShape::Gable, 35, "#ffffff", "#aa0000"}; }
// Three outline points are the fewest accepted, so dropping one is enough to be refused.
Forest forest() {
    return Forest{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 2.0, {TreeVariant::Conifer}, 10, 18, 0};
}
// Gives exactly n points, one unit apart along x at altitude 0. They are valid in themselves, so
// only their count can be at fault.
std::vector<SceneryPoint> line(std::size_t n) {
    std::vector<SceneryPoint> points(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = {double(i), 0, 0};
    return points;
}
Road road(std::size_t points = 2) { return Road{line(points), 5, "#4b4f55", false, CenterLine::None, false}; }
// A lake is an area and needs three points, where a river is accepted with two.
Lake lake(std::size_t points = 3) { return Lake{line(points), 5, "#0000ff", false}; }

// The kind is taken by value and edited under its own type, so the lambdas reach its members
// directly. It becomes a SceneryKind variant only on return.
template <class Kind, class Edit>
SceneryKind edited(Kind kind, Edit edit) {
    edit(kind);
    return kind;
}

// Turns success into an empty text, so that accepted and refused rows share one comparison.
std::string kind_error(const SceneryKind& kind) {
    auto result = validate_scenery_kind(kind);
    return result ? "" : result.error();
}

TEST(ValidateSceneryKind, BoundsAndTheOrderOfTheChecks) {
    struct Case {
        const char* name;
        SceneryKind kind;
        std::string error;  // empty: accepted
    };
    // The upper limits of 60 floors, density 1000 and 10,000 points are themselves accepted, while
    // a pitch of 90 is not. A pitch of -0.0 passes because it compares equal to 0, and the pitch
    // is checked even on a flat roof. A house with width 0 and 0 floors reports its size, so the
    // size is checked first; in the same way a forest reports missing variants before its heights.
    const std::vector<Case> cases = {
        {"house", house(), ""},
        {"60 floors", edited(house(), [](House& h) { h.floors = 60; }), ""},
        {"61 floors", edited(house(), [](House& h) { h.floors = 61; }), "scenery.error.invalid_floors"},
        {"0 floors", edited(house(), [](House& h) { h.floors = 0; }), "scenery.error.invalid_floors"},
        {"width 0 before the floors", edited(house(), [](House& h) { h.width = 0, h.floors = 0; }),
         "scenery.error.invalid_size"},
        {"floor height NaN", edited(house(), [](House& h) { h.floor_height = nan; }), "scenery.error.invalid_size"},
        {"pitch 0", edited(house(), [](House& h) { h.roof_pitch = 0; }), ""},
        {"pitch -0", edited(house(), [](House& h) { h.roof_pitch = -0.0; }), ""},
        {"pitch 89.9", edited(house(), [](House& h) { h.roof_pitch = 89.9; }), ""},
        {"pitch 90", edited(house(), [](House& h) { h.roof_pitch = 90; }), "scenery.error.invalid_roof_pitch"},
        {"pitch -1 on a flat roof", edited(house(), [](House& h) { h.roof = RoofShape::Flat, h.roof_pitch = -1; }),
         "scenery.error.invalid_roof_pitch"},
        {"tree of height inf", Tree{TreeVariant::Bush, inf, "c", 0}, "scenery.error.invalid_size"},
        {"tree", Tree{TreeVariant::Bush, 1e-9, "c", 0}, ""},
        {"density 1000", edited(forest(), [](Forest& f) { f.density = 1000; }), ""},
        {"density 1000.1", edited(forest(), [](Forest& f) { f.density = 1000.1; }), "scenery.error.invalid_density"},
        {"density 0", edited(forest(), [](Forest& f) { f.density = 0; }), "scenery.error.invalid_density"},
        {"min above max", edited(forest(), [](Forest& f) { f.min_height = 18, f.max_height = 10; }),
         "scenery.error.invalid_size"},
        {"no variant before the heights", edited(forest(), [](Forest& f) { f.variants.clear(), f.min_height = 0; }),
         "scenery.error.no_variant"},
        {"forest outline of two points", edited(forest(), [](Forest& f) { f.outline.pop_back(); }),
         "scenery.error.invalid_points"},
        {"road of one point", road(1), "scenery.error.invalid_points"},
        {"road of 10,000 points", road(10'000), ""},
        {"road of 10,001 points", road(10'001), "scenery.error.invalid_points"},
        {"road of width 0", edited(road(), [](Road& r) { r.width = 0; }), "scenery.error.invalid_size"},
        {"lake of two points", lake(2), "scenery.error.invalid_points"},
        {"lake of depth -1", edited(lake(), [](Lake& l) { l.depth = -1; }), "scenery.error.invalid_size"},
        {"fence without post spacing", Fence{line(2), FenceStyle::Wire, 10, 0}, "scenery.error.invalid_size"},
        {"river without depth", River{line(2), 10, 0, "c", true}, "scenery.error.invalid_size"},
        {"river", River{line(2), 10, 1, "c", true}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_error(c.kind), c.error) << c.name;
}

TEST(ValidateSceneryPoints, CoordinatesThenAltitudesInTwoPasses) {
    struct Case {
        std::vector<SceneryPoint> points;
        std::string error;
    };
    // Both altitude limits are inclusive. A bad x or y gives one error and a bad z another. In the
    // last row a single pass over the points would stop at z = 20,000 and report the altitude, so
    // the expected error shows that all x and y are checked before any z.
    const std::vector<Case> cases = {
        {{{0, 0, 10'000}, {1, 0, -10'000}}, ""},
        {{{0, 0, 10'000.1}, {1, 0, 0}}, "scenery.error.invalid_altitude"},
        {{{0, 0, nan}, {1, 0, 0}}, "scenery.error.invalid_altitude"},
        {{{0, 0, 0}, {1, inf, 0}}, "scenery.error.invalid_points"},
        {{{0, 0, 20'000}, {nan, 0, 0}}, "scenery.error.invalid_points"},  // a bad z early, a bad x later
    };
    for (const Case& c : cases) {
        auto result = validate_scenery_points(c.points, 2);
        EXPECT_EQ(result ? "" : result.error(), c.error);
    }
}

TEST(NormaliseRotation, IntoZeroToThreeSixtyOnAHundredth) {
    struct Case {
        double given, stored;
    };
    // 725.004 loses two turns and rounds to 5. 359.996 rounds up to 360, which must become 0, so
    // the range has to be restored after the rounding as well. -720.5 leaves -0.5 and becomes
    // 359.5.
    for (const Case& c : {Case{-90, 270}, Case{725.004, 5}, Case{359.996, 0}, Case{-360, 0}, Case{-0.001, 0},
                          Case{12.345, 12.35}, Case{-720.5, 359.5}}) {
        const double stored = normalise_rotation(c.given);
        EXPECT_EQ(stored, c.stored) << c.given;
        // -0.0 equals 0.0, so the comparison above cannot see a negative zero. The JSON library
        // would print it as "-0.0".
        EXPECT_FALSE(std::signbit(stored)) << c.given;
    }
}

// A project with one stored house and a recorder listening to it. The recorder is built from
// project.infra, and members are initialised in the order declared, so project must stay first.
struct Stored {
    Project project = Project::make_new();
    std::shared_ptr<fixture::RecordingListener> rec = fixture::record(project.infra);
    std::uint32_t id = 0;

    // The house is added straight to the object manager, which publishes nothing. Tests can
    // therefore count recorded values from zero.
    Stored() {
        SceneryObject o;
        o.kind = house();
        id = project.scenery.objects.add(o);
    }
    // Carries the stored id and the given kind and leaves the rest at its defaults, so each test
    // sets just the members it is about.
    SceneryObject update(SceneryKind kind) const {
        SceneryObject o;
        o.id = id;
        o.kind = std::move(kind);
        return o;
    }
    // Looks the object up again on each call, so a test sees the state after the update. The id
    // must still exist, as the pointer is not checked.
    const SceneryObject& object() const { return *project.scenery.objects.find(id); }
};

TEST(ValidateSceneryObject, ReplacesTheStoredObjectNormalisedAndPublishesIt) {
    Stored s;
    // Points are rounded to a tenth like the other lengths: 0.04 becomes 0.0, 0.05 becomes 0.1 and
    // 9.96 becomes 10.0.
    SceneryObject update = s.update(Lake{{{0.04, 0.05, 9.96}, {10, 0, 0}, {0, 10, 0}}, 3, "blue", true});
    // The name is padded with a no-break space, a plain space and a tab, so trimming has to know
    // more than ASCII blanks.
    update.name = "\u00a0 Pond\t";
    // 1.25 is exact in binary and therefore a true half. Halves go away from zero, to 1.3 and
    // -1.3.
    update.position = {1.25, -1.25};
    update.rotation = -90;
    update.altitude = 9'999.96;
    update.on_terrain = true;
    ASSERT_TRUE(validate_scenery_object(s.project, update));

    const SceneryObject& stored = s.object();
    EXPECT_EQ(stored.name, "Pond");
    EXPECT_EQ(stored.position, (Point{1.3, -1.3}));
    EXPECT_EQ(stored.rotation, 270.0);
    EXPECT_EQ(stored.altitude, 10'000.0);
    EXPECT_TRUE(stored.on_terrain);
    const Lake& l = std::get<Lake>(stored.kind);
    EXPECT_EQ(l.outline[0], (SceneryPoint{0.0, 0.1, 10.0}));
    EXPECT_EQ(l.depth, 3.0);
    // One accepted update gives one published value, not one for each member that changed.
    ASSERT_EQ(s.rec->values.size(), 1u);
    EXPECT_EQ(s.rec->values[0].first, "scenery.objects.entities." + std::to_string(s.id));
    EXPECT_EQ(s.rec->values[0].second["name"], "Pond");
}

TEST(ValidateSceneryObject, RefusalsChangeAndPublishNothing) {
    struct Case {
        const char* name;
        void (*edit)(SceneryObject&);
        std::string error;
    };
    // 10,000.04 would round to 10,000.0 and pass, so the limit must be applied to the altitude as
    // given, before it is rounded.
    const Case cases[] = {
        {"unknown id before a bad kind",
         [](SceneryObject& o) {
             // Both the id and the kind are bad here. The error is about the id, so the lookup
             // comes before the checks of the kind.
             o.id = 99;
             o.kind = road(1);
         },
         "Scenery object not found"},
        {"bad kind", [](SceneryObject& o) { o.kind = road(1); }, "scenery.error.invalid_points"},
        {"position NaN", [](SceneryObject& o) { o.position.y = nan; }, "scenery.error.invalid_position"},
        {"rotation inf", [](SceneryObject& o) { o.rotation = inf; }, "scenery.error.invalid_position"},
        {"altitude beyond before rounding", [](SceneryObject& o) { o.altitude = 10'000.04; },
         "scenery.error.invalid_altitude"},
        {"altitude below", [](SceneryObject& o) { o.altitude = -10'001; }, "scenery.error.invalid_altitude"},
    };
    for (const Case& c : cases) {
        Stored s;
        // This has to be a copy. A reference would follow the stored object and equal it even
        // after a wrong change.
        const SceneryObject before = s.object();
        SceneryObject update = s.update(house());
        update.name = "New";
        c.edit(update);
        EXPECT_EQ(validate_scenery_object(s.project, update), std::unexpected(c.error)) << c.name;
        EXPECT_EQ(s.object(), before) << c.name;
        EXPECT_TRUE(s.rec->values.empty()) << c.name;
    }
}

TEST(ValidateSceneryObject, ANameOfBlanksLeavesNoName) {
    Stored s;
    s.project.scenery.objects.find(s.id)->name = "Old";
    SceneryObject update = s.update(house());
    // U+2003 is an em space, so nothing is left after trimming. The old name must then be cleared,
    // not kept and not replaced by an empty text.
    update.name = " \u2003 ";
    ASSERT_TRUE(validate_scenery_object(s.project, update));
    EXPECT_EQ(s.object().name, std::nullopt);
    // An object without a name leaves the member out of its JSON altogether instead of writing
    // null.
    EXPECT_FALSE(s.rec->values[0].second.contains("name"));
}

TEST(SceneryObjectToJson, ADeletedObjectIsPublishedAsNull) {
    Stored s;
    // No object has this id, which is the state after a deletion. The publisher finds nothing and
    // sends null under the path of that id.
    scenery_object_to_json(s.project, 41);
    ASSERT_EQ(s.rec->values.size(), 1u);
    EXPECT_EQ(s.rec->values[0], std::pair(std::string("scenery.objects.entities.41"), nlohmann::json(nullptr)));
}

TEST(FindSceneryObject, CopiesInTheOrderOfTheIdsOrNothing) {
    EntityManager<SceneryObject> objects;
    for (int i = 0; i < 6; ++i) {
        SceneryObject o;
        o.name = "Object " + std::to_string(i);
        o.kind = road();
        objects.add(o);
    }
    // The repeated id gives two copies, so the result lines up with the ids position by position.
    auto copies = find_scenery_object(objects, {3, 3, 5});
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 3u);
    EXPECT_EQ((*copies)[0], *objects.find(3));
    EXPECT_EQ((*copies)[1], *objects.find(3));
    EXPECT_EQ((*copies)[2], *objects.find(5));
    // Id 3 exists, but one unknown id refuses the whole list and no partial result is returned.
    EXPECT_EQ(find_scenery_object(objects, {3, 99}), std::unexpected("Scenery object not found"));
}

}  // namespace
}  // namespace velmora
