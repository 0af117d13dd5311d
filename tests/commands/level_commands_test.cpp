/*
 * Sends the level, altitude, ramp and grade limit commands to a CommandHarness by name and JSON
 * payload, then checks the reply, the project, the undo count and what the listener and shell
 * recorded. Setup writes straight into the project, which adds no undo step, so the counts come
 * from the commands alone. Refusals are mostly checked from two sides: the error text, and the
 * data that had to stay as it was.
 */
#include <gtest/gtest.h>

#include <limits>

#include "commands/command_harness.hpp"
#include "design/layout_fixture.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

// Straights 0 - 1 - 2 joined end to end, 100 mm each, the first ones at the given altitudes.
CommandHarness three_straights(std::vector<std::pair<double, double>> altitudes = {}) {
    Layout layout;
    const auto ids = layout.chain(3);
    // The list may be shorter than the chain: straights past its end keep an empty port_altitudes
    // map, which some tests check for. More than three entries would index past ids.
    for (std::size_t i = 0; i < altitudes.size(); ++i) {
        layout.set(ids[i], straight_a, altitudes[i].first);
        layout.set(ids[i], straight_b, altitudes[i].second);
    }
    return CommandHarness(std::move(layout.infra));
}

std::uint32_t add_house(Project& project, double altitude) {
    SceneryObject house;
    house.kind = House{};
    house.altitude = altitude;
    return project.scenery.objects.add(house);
}

TEST(LevelCommands, CreateRoundsTheAltitudeAndRepliesWithTheNextId) {
    CommandHarness h;
    EXPECT_EQ(h.call("create_level", {{"name", "Low"}, {"altitude", 12.34567}}).value, 0);
    EXPECT_EQ(h.project().infra.levels.find(0)->altitude, 12.346);
    // Level 0 goes away before the second create, whose reply is still 1: a freed id is not handed
    // out again.
    EXPECT_TRUE(h.call("delete_level", {{"id", 0}}).ok);
    EXPECT_EQ(h.call("create_level", {{"name", ""}, {"altitude", 1}}).value, 1);
    EXPECT_EQ(h.undo_steps(), 3u);
    EXPECT_TRUE(h.project().dirty);
    EXPECT_EQ(h.published_paths(), (std::vector<std::string>{"infra.levels", "infra.levels", "infra.levels"}));
    const auto levels = h.call("get_levels").value;
    EXPECT_EQ(levels, json::parse(R"({"next_id": 2, "entities": {"1": {"id": 1, "name": "", "altitude": 1.0}}})"));
}

// A level carries along the ports and scenery at its old altitude, but a small change touches the
// level alone: 100 to 100.4 leaves them at 100, 100 to 100.6 takes them with it.
TEST(LevelCommands, UpdateMovesTracksAndSceneryOnlyBeyondTheTolerance) {
    {
        CommandHarness h = three_straights({{100, 100}, {100, 150}, {150, 150}});
        h.project().infra.levels.add(Level{0, "L", 100});
        const auto house = add_house(h.project(), 100);
        ASSERT_TRUE(h.call("update_level", {{"id", 0}, {"name", "Renamed"}, {"altitude", 100.4}}).ok);
        EXPECT_EQ(h.project().infra.levels.find(0)->name, "Renamed");
        EXPECT_EQ(h.project().infra.levels.find(0)->altitude, 100.4);
        EXPECT_EQ(port_altitude(h.project().infra, 0, straight_a), 100.0);
        EXPECT_EQ(h.project().scenery.objects.find(house)->altitude, 100.0);
        EXPECT_EQ(h.published_paths(), std::vector<std::string>{"infra.levels"});
    }
    {
        CommandHarness h = three_straights({{100, 100}, {100, 150}, {150, 150}});
        h.project().infra.levels.add(Level{0, "L", 100});
        // The 0 in the braces does not become the id; add hands out the next one, so this is level
        // 1.
        h.project().infra.levels.add(Level{0, "H", 150});
        const auto house = add_house(h.project(), 100);
        ASSERT_TRUE(h.call("update_level", {{"id", 0}, {"name", "L"}, {"altitude", 100.6}}).ok);
        const Infrastructure& infra = h.project().infra;
        EXPECT_EQ(port_altitude(infra, 0, straight_b), 100.6);
        // Both sides of the joint between tracks 0 and 1 stood at 100 and must move together,
        // while the far port at 150 stays, so straight 1 becomes slightly less steep.
        EXPECT_EQ(port_altitude(infra, 1, straight_a), 100.6);
        EXPECT_EQ(port_altitude(infra, 1, straight_b), 150.0);
        EXPECT_EQ(h.project().scenery.objects.find(house)->altitude, 100.6);
        // Moved tracks reach the listener as one batch of their own and do not show up in
        // published_paths, where the house has its own entry.
        ASSERT_EQ(h.listener->tracks.size(), 1u);
        EXPECT_EQ(h.published_paths(),
                  (std::vector<std::string>{"infra.levels", "scenery.objects.entities." + std::to_string(house)}));
    }
}

// The undo step is recorded before the level is looked up, so two refusals still count as two
// steps, yet the project is not dirty and nothing is published.
TEST(LevelCommands, UnknownLevelsLeaveTheUndoStepOnly) {
    CommandHarness h;
    EXPECT_EQ(h.error("update_level", {{"id", 4}, {"name", "x"}, {"altitude", 1}}), "Level not found");
    EXPECT_EQ(h.error("delete_level", {{"id", 4}}), "Level not found");
    EXPECT_EQ(h.undo_steps(), 2u);
    EXPECT_FALSE(h.project().dirty);
    EXPECT_TRUE(h.listener->values.empty());
}

TEST(LevelCommands, DeleteLevel) {
    struct Case {
        const char* name;
        double level_altitude;
        std::optional<double> other_level;  // level 1
        json move_to;                       // null: absent
        std::string error;                  // empty: removed
        double track_after;                 // port a of track 0 afterwards
        double house_after;
    };
    // Track 0 lies at 100 at both ports, and the house starts at the level's altitude. Levels at
    // 100 and 100.3 are within the tolerance, so deleting the first moves nothing. With the level
    // at 300 no track is on it, yet the house still goes from 300 to the target's 200.
    const Case cases[] = {
        {"tracks and no target", 100, 200, nullptr, "level.error.has_tracks", 100, 100},
        {"target is the level itself", 100, 200, 0, "level.error.has_tracks", 100, 100},
        {"target deleted", 100, std::nullopt, 5, "Level not found", 100, 100},
        {"tracks carried to the target", 100, 200, 1, "", 200, 200},
        {"altitude shared with another level", 100, 100.3, 1, "", 100, 100},
        {"no tracks: the scenery still follows the target", 300, 200, 1, "", 100, 200},
    };
    for (const Case& c : cases) {
        CommandHarness h = three_straights({{100, 100}});
        h.project().infra.levels.add(Level{0, "A", c.level_altitude});
        if (c.other_level) h.project().infra.levels.add(Level{0, "B", *c.other_level});
        const auto house = add_house(h.project(), c.level_altitude);
        json payload{{"id", 0}};
        if (!c.move_to.is_null()) payload["moveTo"] = c.move_to;
        const auto answer = h.call("delete_level", payload);
        EXPECT_EQ(answer.ok, c.error.empty()) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(answer.value, c.error) << c.name;
        }
        EXPECT_EQ(h.project().infra.levels.find(0) == nullptr, c.error.empty()) << c.name;
        EXPECT_EQ(port_altitude(h.project().infra, 0, straight_a), c.track_after) << c.name;
        EXPECT_EQ(h.project().scenery.objects.find(house)->altitude, c.house_after) << c.name;
        EXPECT_EQ(h.undo_steps(), 1u) << c.name;
    }
}

TEST(LevelCommands, SetTrackAltitudesReplacesTheWholeProfile) {
    CommandHarness h = three_straights({{5, 6}});
    ASSERT_TRUE(h.call("set_track_altitudes", {{"id", 0}, {"altitudes", {{"102", 12.3456}}}}).ok);
    // Reads the stored map itself: the payload names port 102, straight_b, alone, so the 5 set
    // earlier on straight_a is dropped rather than kept.
    EXPECT_FALSE(h.project().infra.tracks.find(0)->port_altitudes.contains(straight_a));
    EXPECT_EQ(port_altitude(h.project().infra, 0, straight_b), 12.346);
    ASSERT_EQ(h.listener->tracks.size(), 1u);

    // Port 102 is valid here, but the unknown 301 refuses the whole payload: straight_b keeps
    // 12.346 instead of becoming 1.
    EXPECT_EQ(h.error("set_track_altitudes", {{"id", 0}, {"altitudes", {{"102", 1}, {"301", 2}}}}),
              "Port 301 is not a port of track 0");
    EXPECT_EQ(port_altitude(h.project().infra, 0, straight_b), 12.346);
    EXPECT_EQ(h.error("set_track_altitudes", {{"id", 9}, {"altitudes", json::object()}}), "Track not found");

    ASSERT_TRUE(h.call("set_track_altitudes", {{"id", 0}, {"altitudes", json::object()}}).ok);
    EXPECT_TRUE(h.project().infra.tracks.find(0)->port_altitudes.empty());
    EXPECT_EQ(h.undo_steps(), 4u);
}

TEST(LevelCommands, SetTracksAltitudeChangesNoneWhenOneIdIsUnknown) {
    CommandHarness h = three_straights();
    // Track 0 is valid and precedes the unknown 7, so its empty map afterwards shows that the ids
    // are checked before the first altitude is written.
    EXPECT_EQ(h.error("set_tracks_altitude", {{"ids", {0, 7, 1}}, {"altitude", 40}}), "Track not found: 7");
    EXPECT_TRUE(h.project().infra.tracks.find(0)->port_altitudes.empty());
    EXPECT_FALSE(h.project().dirty);
    ASSERT_TRUE(h.call("set_tracks_altitude", {{"ids", {2, 0}}, {"altitude", 40}}).ok);
    EXPECT_EQ(port_altitude(h.project().infra, 2, straight_b), 40.0);
    EXPECT_EQ(h.undo_steps(), 2u);
    EXPECT_TRUE(h.project().dirty);
}

TEST(LevelCommands, PlanAndCreateRamp) {
    Layout layout;
    const auto ids = layout.chain(6);  // 600 mm
    CommandHarness h(std::move(layout.infra));
    EXPECT_EQ(h.error("plan_ramp", {{"ids", json::array()}}), "ramp.error.empty");
    EXPECT_EQ(h.error("create_ramp", {{"ids", {0, 2}}}), "ramp.error.not_a_chain");
    EXPECT_EQ(h.undo_steps(), 0u);  // planning refusals record nothing

    const auto plan = h.call("plan_ramp", {{"ids", ids}});
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(plan.value["length"], 600.0);

    const auto made = h.call("create_ramp", {{"ids", ids}, {"startAltitude", 0}, {"endAltitude", 60}});
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(made.value["start_altitude"], 0.0);
    EXPECT_EQ(made.value["end_altitude"], 60.0);
    // The rise is spread evenly by length: 60 over 600 mm is 0.1 per mm, so the end of the second
    // straight, 200 mm along, lies at 20.
    EXPECT_EQ(port_altitude(h.project().infra, 1, straight_b), 20.0);
    EXPECT_EQ(port_altitude(h.project().infra, 5, straight_b), 60.0);
    // 150 mm from the start: half-way along the second straight.
    const double at_150 = (port_altitude(h.project().infra, 1, straight_a) + port_altitude(h.project().infra, 1, straight_b)) / 2;
    EXPECT_EQ(at_150, 15.0);
    ASSERT_EQ(h.listener->tracks.size(), 1u);
    EXPECT_EQ(h.listener->tracks[0].size(), 6u);
    EXPECT_EQ(h.undo_steps(), 1u);

    // Without altitudes the chain is spread again between what its ends meet.
    h.project().infra.tracks.find(2)->port_altitudes[straight_a] = 99;
    // The ends still hold 0 and 60 from the first ramp and are read back as its limits, while the
    // 99 set inside the chain is overwritten: 200 mm along gives 20 again.
    const auto again = h.call("create_ramp", {{"ids", ids}});
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.value["end_altitude"], 60.0);
    EXPECT_EQ(port_altitude(h.project().infra, 2, straight_a), 20.0);
}

TEST(LevelCommands, ARampWhoseAltitudesWouldNotBeFiniteIsRefusedAndChangesNothing) {
    constexpr double largest = std::numeric_limits<double>::max();
    struct Case {
        double start;
        double end;
    };
    // Both altitudes are finite, but their difference is not: twice the largest double overflows
    // to infinity, and so does 1.8 times it in the last case.
    for (const Case& c : {Case{-largest, largest}, Case{largest, -largest}, Case{-largest * 0.9, largest * 0.9}}) {
        Layout layout;
        const auto ids = layout.chain(3);
        CommandHarness h(std::move(layout.infra));
        h.project().infra.tracks.find(1)->port_altitudes[straight_b] = 7;
        const auto before = h.project().infra.tracks.find(1)->port_altitudes;
        EXPECT_EQ(h.error("create_ramp", {{"ids", ids}, {"startAltitude", c.start}, {"endAltitude", c.end}}),
                  "ramp.error.invalid_altitude")
            << c.start << " to " << c.end;
        EXPECT_EQ(h.project().infra.tracks.find(1)->port_altitudes, before);
        EXPECT_TRUE(h.project().infra.tracks.find(0)->port_altitudes.empty());
        EXPECT_TRUE(h.listener->tracks.empty());
    }
}

TEST(LevelCommands, GradeLimitsAndTheFlexRadiusKeepOnlyPositiveValues) {
    CommandHarness h;
    // One call sets both limits, so leaving maxGradeChange out clears the 1.0 stored here.
    h.project().metadata.max_grade_change = 1.0;
    ASSERT_TRUE(h.call("set_grade_limits", {{"maxGrade", 2.5}}).ok);
    EXPECT_EQ(h.project().metadata.max_grade, 2.5);
    EXPECT_EQ(h.project().metadata.max_grade_change, std::nullopt);
    // Zero and negative values are accepted and mean no limit, so they are stored as nullopt.
    ASSERT_TRUE(h.call("set_grade_limits", {{"maxGrade", 0}, {"maxGradeChange", -1}}).ok);
    EXPECT_EQ(h.project().metadata.max_grade, std::nullopt);
    ASSERT_TRUE(h.call("set_min_flex_radius", {{"minFlexRadius", 30}}).ok);
    EXPECT_EQ(h.project().metadata.min_flex_radius, 30.0);
    ASSERT_EQ(h.shell->emitted.size(), 3u);
    // Entry 1 comes from the second set_grade_limits call, after which both limits are unset;
    // unset limits are left out of the payload instead of being sent as null.
    EXPECT_EQ(h.shell->emitted[1].event, "project-metadata-updated");
    const json metadata = json::parse(h.shell->emitted[1].payload);
    EXPECT_FALSE(metadata.contains("max_grade"));
    EXPECT_FALSE(metadata.contains("max_grade_change"));
    EXPECT_EQ(h.undo_steps(), 3u);
}

}  // namespace
}  // namespace velmora
