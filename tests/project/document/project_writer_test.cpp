/*
 * Pins down the exact JSON text a project writes, in its compact and its pretty form. Two small
 * helpers each write a project into a fresh string, and the tests compare that text with golden
 * files, with literal fragments or with the text of a second project. Most cases start from a
 * fixture, change a few fields and look at the part of the text those fields control. The metadata
 * test at the end calls the metadata object's own writer directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "fixtures/project_fixtures.hpp"
#include "model/project.hpp"
#include "project/document/writer_test_support.hpp"

namespace velmora {
namespace {

using testing_support::strip_layout;

// EXPECT is used because the ASSERT macros return without a value and so need a void function. If
// the write fails, the test is marked failed and whatever reached the buffer is still returned.
std::string compact(const Project& p) {
    std::string out;
    EXPECT_TRUE(p.write_json(out).has_value());
    return out;
}

std::string pretty(const Project& p) {
    std::string out;
    EXPECT_TRUE(p.write_pretty_json(out).has_value());
    return out;
}

// VELMORA_UPDATE_GOLDEN=1 rewrites a golden file from the current writer instead of comparing;
// review the diff before committing it.
void expect_golden(const std::string& relative, const std::string& text) {
    // Only the exact value "1" switches to rewriting; an unset variable or any other value
    // compares.
    if (const char* update = std::getenv("VELMORA_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        // Binary mode keeps line ends as the writer produced them, so the golden bytes are the
        // same on every platform.
        std::ofstream(fixtures::fixture_path(relative), std::ios::binary) << text;
        // Returns from this helper only, not from the calling test, so the call has to stay the
        // last statement of a test.
        GTEST_SKIP() << "rewrote " << relative;
    }
    const std::string golden = fixtures::read_fixture(relative);
    // An empty read counts as a missing file, and stopping here avoids a long, useless text diff.
    ASSERT_FALSE(golden.empty()) << "missing golden file " << relative;
    EXPECT_EQ(text, golden) << relative;
}

TEST(ProjectWriterGolden, RichProjectCompact) { expect_golden("documents/rich_compact.json", compact(fixtures::make_rich_project())); }

TEST(ProjectWriterGolden, RichProjectPretty) { expect_golden("documents/rich_pretty.json", pretty(fixtures::make_rich_project())); }

TEST(ProjectWriterGolden, MinimalProjectCompact) {
    expect_golden("documents/minimal_compact.json", compact(fixtures::make_minimal_project()));
}

TEST(ProjectWriterGolden, MinimalProjectPretty) {
    expect_golden("documents/minimal_pretty.json", pretty(fixtures::make_minimal_project()));
}

TEST(ProjectWriter, PrettyDiffersFromCompactOnlyInLayout) {
    const Project projects[] = {fixtures::make_rich_project(), fixtures::make_minimal_project()};
    for (const Project& p : projects) {
        const std::string c = compact(p);
        const std::string pr = pretty(p);
        // Without this check, a pretty writer that added no layout at all could still pass the
        // comparison below.
        EXPECT_NE(c, pr);
        EXPECT_EQ(strip_layout(pr), c);
    }
}

TEST(ProjectWriter, PrettyStartsAndEndsInTheFirstColumn) {
    const std::string text = pretty(fixtures::make_rich_project());
    // Guards the substr calls: with a single character, size() - 2 would wrap to a huge offset and
    // throw. Four is the two leading plus the two trailing characters.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(0, 2), "{\n");
    // The text ends at the brace, with no newline after it.
    EXPECT_EQ(text.substr(text.size() - 2), "\n}");
    EXPECT_NE(text.find("\n  \"metadata\": {\n    \"id\": \"rich-fixture\""), std::string::npos);
    // An empty entity table: the "entities" line ends with {} and nothing lies between the braces.
    EXPECT_NE(pretty(fixtures::make_minimal_project())
                  .find("\n    \"tracks\": {\n      \"next_id\": 0,\n      \"entities\": {}\n    },"),
              std::string::npos);
}

TEST(ProjectWriter, NewProjectStartsWithTheDefaultMetadata) {
    const std::string text = compact(Project::make_new());
    // rfind with position 0 can match only at the very start, so this is a prefix test: it yields
    // 0 or npos.
    EXPECT_EQ(text.rfind("{\"metadata\":{\"id\":\"default-id\",\"name\":\"New Project\",\"scale\":\"HO\",\"unit\":\"Mm\","
                         "\"speed_unit\":\"Percent\",\"last_saved\":null,\"version\":\"1.11\"},\"infra\":{",
                         0),
              0u);
    EXPECT_NE(text.find("\"mode\":\"Simulation\",\"interaction_mode\":\"Edit\",\"camera_state\":null,"),
              std::string::npos);
    EXPECT_EQ(text.find("\"scenery\""), std::string::npos);
    EXPECT_EQ(text.find("\"baseboard\""), std::string::npos);
}

TEST(ProjectWriter, AppendsAfterWhatTheBufferHolds) {
    const Project p = fixtures::make_minimal_project();
    std::string out = "prefix:";
    ASSERT_TRUE(p.write_json(out).has_value());
    EXPECT_EQ(out, "prefix:" + compact(p));
}

TEST(ProjectWriter, HashOrderNeverLeaksIntoTheText) {
    const Project p = fixtures::make_rich_project();
    Project copy = fixtures::make_rich_project();
    // Rehashing changes the bucket count, and with it possibly the iteration order, but not the
    // contents. Equal text therefore means the writer's order does not depend on the buckets. The
    // rich fixture must keep track 10, actuator 0 and locomotive 0 for these lookups.
    copy.infra.tracks.entities.rehash(1024);
    copy.infra.tracks.entities.at(10).port_offsets.rehash(512);
    copy.infra.actuators.entities.at(0).mapping.rehash(64);
    copy.locomotives.entities.at(0).active_functions.rehash(256);
    EXPECT_EQ(compact(copy), compact(p));
}

// What follows "hardware" (scenery and baseboard) is the only difference between the rows below.
std::string after_hardware(const Project& p) {
    const std::string text = compact(p);
    const std::string marker =
        "\"hardware\":{\"command_stations\":[{\"id\":\"z21\",\"kind\":\"Z21\",\"host\":\"192.168.0.111\","
        "\"port\":21105}]}";
    // The marker spells out the minimal fixture's single command station, so a change to that
    // fixture must be repeated in it.
    const auto at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    // Adding the marker size to npos would wrap around, so a miss returns the whole text, which
    // then shows up in the failed comparison.
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

// The change is a plain function pointer, so only lambdas without captures fit. Each tail includes
// the brace that closes the whole project.
struct TailRow {
    const char* name;
    void (*change)(Project&);
    const char* tail;
};

TEST(ProjectWriter, SceneryAndBaseboardOmissionRules) {
    // Scenery appears once it has an object, a terrain or a structure; a next id alone is not
    // enough. When it appears, "objects" is written even if empty, while "terrain" and
    // "structures" are left out when unset or empty. A baseboard is written whenever it is set,
    // even with an empty outline.
    const TailRow rows[] = {
        {"no scenery and no baseboard: neither member", [](Project&) {}, "}"},
        {"only a track structure", [](Project& p) { p.scenery.structures[3] = TrackStructure::Tunnel; },
         ",\"scenery\":{\"objects\":{\"next_id\":0,\"entities\":{}},\"structures\":{\"3\":\"Tunnel\"}}}"},
        {"an objects table with a next id but no object counts as empty",
         [](Project& p) { p.scenery.objects.next_id = 5; }, "}"},
        {"one object without terrain or structures",
         [](Project& p) { p.scenery.objects.add(SceneryObject{0, std::nullopt, Point{}, 0.0, 0.0, false, Tree{}}); },
         ",\"scenery\":{\"objects\":{\"next_id\":1,\"entities\":{\"0\":{\"id\":0,\"position\":{\"x\":0.0,\"y\":0.0},"
         "\"rotation\":0.0,\"kind\":{\"type\":\"Tree\",\"variant\":\"Deciduous\",\"height\":0.0,\"color\":\"\","
         "\"seed\":0}}}}}}"},
        {"a terrain alone, without free cells",
         [](Project& p) { p.scenery.terrain = Terrain{Point{}, 10.0, 2, 1, {1, 2}, {false, false}}; },
         ",\"scenery\":{\"objects\":{\"next_id\":0,\"entities\":{}},\"terrain\":{\"origin\":{\"x\":0.0,\"y\":0.0},"
         "\"cell_size\":10.0,\"cols\":2,\"rows\":1,\"heights\":\"AQACAA==\"}}}"},
        {"a baseboard without template or margin",
         [](Project& p) {
             // Unset edge margins become null instead of being dropped, so three entries stay
             // three and keep their positions. An unset template or margin is left out.
             p.baseboard = Baseboard{{Point{0.0, 0.0}, Point{1.0, 0.0}, Point{1.0, 1.0}}, std::nullopt, std::nullopt,
                                     {std::nullopt, std::nullopt, std::nullopt}};
         },
         ",\"baseboard\":{\"outline\":[{\"x\":0.0,\"y\":0.0},{\"x\":1.0,\"y\":0.0},{\"x\":1.0,\"y\":1.0}],"
         "\"edge_margins\":[null,null,null]}}"},
        {"an empty baseboard", [](Project& p) { p.baseboard = Baseboard{}; },
         ",\"baseboard\":{\"outline\":[],\"edge_margins\":[]}}"},
        {"a rectangle template and a margin",
         [](Project& p) { p.baseboard = Baseboard{{}, RectangleTemplate{Point{1.0, 2.0}, 3.0, 4.0}, 5.0, {}}; },
         ",\"baseboard\":{\"outline\":[],\"template\":{\"type\":\"Rectangle\",\"origin\":{\"x\":1.0,\"y\":2.0},"
         "\"width\":3.0,\"depth\":4.0},\"margin\":5.0,\"edge_margins\":[]}}"},
    };
    for (const TailRow& row : rows) {
        // A fresh project for each row keeps one change from leaking into the next.
        Project p = fixtures::make_minimal_project();
        row.change(p);
        EXPECT_EQ(after_hardware(p), row.tail) << row.name;
    }
}

TEST(ProjectWriter, RunTimeStateIsNeverWritten) {
    Project p = fixtures::make_minimal_project();
    const std::string before = compact(p);
    p.dirty = true;
    p.file_path = "/tmp/x.vlm";
    p.undo_stack.push_back(HistoryEntry{"{}", "history.x"});
    p.supervisor.next_request_id = 40;
    p.supervisor.active.emplace(3u, Travel{});
    // This and the catalogue sit inside infra, which is itself written, so the writer has to leave
    // out single members there, not just top-level ones.
    p.infra.unknown_track_references.push_back(UnknownTrackReference{1, TrackVendor::Peco, "x"});
    p.infra.catalogue.definitions.emplace(5u, TrackDefinition{});
    EXPECT_EQ(compact(p), before);
}

TEST(ProjectWriter, NonFiniteNumbersAreWrittenAsNull) {
    Project p = fixtures::make_minimal_project();
    // A set but non-finite value gives null, unlike an unset one, which is left out of the
    // metadata.
    p.metadata.auto_speed = std::numeric_limits<double>::quiet_NaN();
    p.metadata.max_grade = std::numeric_limits<double>::infinity();
    // Null keeps the place of the infinite first coordinate, so the other two do not shift, and
    // negative zero keeps its sign.
    p.camera_state = CameraState{false, {std::numeric_limits<float>::infinity(), 0.0f, -0.0f}, {}, std::nanf("")};
    const std::string text = compact(p);
    EXPECT_NE(text.find("\"auto_speed\":null,\"max_grade\":null,"), std::string::npos);
    EXPECT_NE(text.find("\"camera_state\":{\"is_3d\":false,\"position\":[null,0.0,-0.0],\"target\":[0.0,0.0,0.0],"
                        "\"zoom\":null}"),
              std::string::npos);
}

TEST(MetadataWriter, WritesTheObjectAloneCompact) {
    ProjectMetadata m;
    std::string out;
    ASSERT_TRUE(m.write_json(out).has_value());
    // The unset speed, grade and radius limits are absent, whereas an unset last_saved is written
    // as null.
    EXPECT_EQ(out,
              "{\"id\":\"default-id\",\"name\":\"New Project\",\"scale\":\"HO\",\"unit\":\"Mm\",\"speed_unit\":\"Percent\","
              "\"last_saved\":null,\"version\":\"1.11\"}");
    // Quote, backslash, tab and the control byte 1 must be escaped; the two-byte UTF-8 letter and
    // the slash pass through unchanged.
    m.name = "A \"b\"\\\t\x01 \xc3\xa9/";
    m.scale = Scale::Z;
    m.unit = LengthUnit::M;
    m.speed_unit = SpeedUnit::SpeedSteps;
    m.auto_speed = 1.0;
    m.diverging_speed = 0.1;
    // These two values straddle the switch in notation: 1e15 is written with all its digits and a
    // trailing .0, 1e16 with an exponent.
    m.max_grade = 1e15;
    m.max_grade_change = 1e16;
    m.min_flex_radius = 1e-6;
    // The largest 64-bit unsigned value. A detour through double would round it up to a number
    // ending in 616.
    m.last_saved = 18446744073709551615ull;
    // Needed because the writer appends; the first object would otherwise still stand in front of
    // the second.
    out.clear();
    ASSERT_TRUE(m.write_json(out).has_value());
    EXPECT_EQ(out,
              "{\"id\":\"default-id\",\"name\":\"A \\\"b\\\"\\\\\\t\\u0001 \xc3\xa9/\",\"scale\":\"Z\",\"unit\":\"M\","
              "\"speed_unit\":\"SpeedSteps\",\"auto_speed\":1.0,\"diverging_speed\":0.1,"
              "\"max_grade\":1000000000000000.0,\"max_grade_change\":1e+16,\"min_flex_radius\":1e-6,"
              "\"last_saved\":18446744073709551615,\"version\":\"1.11\"}");
}

}  // namespace
}  // namespace velmora
