// Restoring an undo snapshot into the live project: all or nothing, the live project's own
// parts kept, nothing published while it happens, and the station left alone unless the mode or
// the stations changed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/network_fixtures.hpp"
#include "fixtures/project_fixtures.hpp"
#include "network/connectivity.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "project/loading.hpp"
#include "project/project_catalogue.hpp"
#include "project/snapshot.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

// Projects are compared through this JSON text, so two of them count as equal when what write_json
// writes is equal; state that is not written needs its own check. A failed write fails the running
// test but still returns whatever text there is.
std::string compact(const Project& p) {
    std::string out;
    EXPECT_TRUE(p.write_json(out));
    return out;
}

// The rich fixture on pieces of the built-in catalogue, linked, with its network derived.
Project live_project() {
    // The order matters: the catalogue must exist before pieces can be linked to it, and the
    // tables are derived from the linked network. The station comes last and, in Normal mode, goes
    // through the installed maker, which raises drivers_built by one per call.
    Project p = fixtures::make_rich_project_on_catalogue_pieces();
    build_track_catalogue(p.infra);
    link_track_definitions(p.infra);
    rebuild_infrastructure(p.infra);
    rebuild_command_station(p);
    return p;
}

class SnapshotRestore : public ::testing::Test {
protected:
    // The maker captures this fixture by pointer, so it may stay installed only while the fixture
    // lives; TearDown takes it out again. Without that, a later test building a station would
    // write to a dead counter.
    void SetUp() override {
        set_station_driver_maker([this](const StationSetup&) -> std::unique_ptr<CommandStation> {
            ++drivers_built;
            return std::make_unique<NullStation>();
        });
    }
    void TearDown() override { set_station_driver_maker(nullptr); }
    // Counts each station the maker builds, those made by live_project() included. Tests that
    // build a second project set it back to 1, which stands for the live project's own station.
    int drivers_built = 0;
};

TEST_F(SnapshotRestore, ABrokenOrCutTextChangesNothing) {
    Project live = live_project();
    Project other = live_project();
    // The name, a track and the mode all differ, so a restore that stopped half way would show in
    // the JSON text or in a replaced station.
    other.metadata.name = "Another name";
    other.infra.tracks.remove(33);
    other.simulation = true;
    const std::string snapshot = compact(other);
    const std::string before = compact(live);
    const CommandStation* station = live.command_station.get();

    std::string wrong_end = snapshot;
    wrong_end.back() = ']';
    // With n characters in the snapshot the texts are 0, 1, n/2, n-1, n and n+2 long: nothing,
    // cuts at three places, a wrong closing bracket, and text after a complete document. The
    // lengths differ, so the traced size tells which one failed.
    for (const std::string& text : {std::string(), snapshot.substr(0, 1), snapshot.substr(0, snapshot.size() / 2),
                                    snapshot.substr(0, snapshot.size() - 1), wrong_end, snapshot + " x"}) {
        SCOPED_TRACE(text.size());
        EXPECT_FALSE(Project::from_snapshot(live, text));
        EXPECT_EQ(compact(live), before);
        // The snapshot asks for simulation, which would replace the station; the unchanged pointer
        // shows that the refusal came before the station was touched.
        EXPECT_EQ(live.command_station.get(), station);
    }
    // A refused member deep inside, behind members that read well.
    std::string bad_member = snapshot;
    // The last occurrence is taken so that as much as possible has been read before the error. The
    // searched text is 16 characters long, which is the length replaced below; the string becomes
    // the number 11.
    const auto at = bad_member.rfind("\"version\":\"1.11\"");
    ASSERT_NE(at, std::string::npos);
    bad_member.replace(at, 16, "\"version\":11");
    auto refused = Project::from_snapshot(live, bad_member);
    ASSERT_FALSE(refused);
    // rfind with position 0 tests for a prefix. The column stays open because it depends on the
    // length of the fixture's text.
    EXPECT_EQ(refused.error().rfind("invalid type: integer `11`, expected a string at line 1 column ", 0), 0u)
        << refused.error();
    EXPECT_EQ(compact(live), before);
}

TEST_F(SnapshotRestore, TheSavedMembersAreReplacedAndTheLiveProjectKeepsItsOwn) {
    Project live = live_project();
    live.dirty = true;
    live.file_path = "/tmp/layout.vlm";
    live.undo_stack.push_back(HistoryEntry{"{}", "history.move_track"});
    Project other = live_project();
    other.metadata.name = "Restored";
    other.infra.tracks.remove(33);
    other.trains.entities.clear();
    // The camera is written into the snapshot too, yet the live view must win, so this one is made
    // different from the live one.
    other.camera_state = CameraState{false, {9.0f, 9.0f, 9.0f}, {1.0f, 1.0f, 1.0f}, 3.0f};
    other.interaction_mode = InteractionMode::Manual;
    const DefinitionID linked = other.infra.tracks.find(10)->definition;
    // The right link is kept in `linked` first. The saved number 1 must not survive: the restore
    // has to find the definition again, and `expected` gets `linked` back for the comparison.
    other.infra.tracks.find(10)->definition = 1;  // the restore links it again
    const auto live_camera = live.camera_state;

    ASSERT_TRUE(Project::from_snapshot(live, compact(other)));
    Project expected = std::move(other);
    expected.camera_state = live_camera;
    expected.infra.tracks.find(10)->definition = linked;
    EXPECT_EQ(compact(live), compact(expected));
    EXPECT_EQ(live.camera_state, live_camera);
    EXPECT_TRUE(live.dirty);
    EXPECT_EQ(live.file_path, "/tmp/layout.vlm");
    // One entry was pushed above, so the other came with the fixture; the restore neither adds nor
    // drops history.
    EXPECT_EQ(live.undo_stack.size(), 2u);
    // The restored network has its catalogue and its derived tables.
    EXPECT_FALSE(live.infra.catalogue.definitions.empty());
    EXPECT_FALSE(live.infra.network.port_links.empty());
}

TEST_F(SnapshotRestore, PiecesTheCatalogueDoesNotKnowStayUnlinked) {
    Project live = live_project();
    Project other = fixtures::make_rich_project();
    // Each reference becomes a name of its own, for example "no such piece 10" for track 10, so
    // linking finds nothing and the definition number from the snapshot has to stay as it was.
    for (auto& [id, track] : other.infra.tracks.entities) track.reference = "no such piece " + std::to_string(id);
    ASSERT_TRUE(Project::from_snapshot(live, compact(other)));
    EXPECT_EQ(live.infra.tracks.size(), other.infra.tracks.size());
    for (const auto& [id, track] : other.infra.tracks.entities) {
        EXPECT_EQ(live.infra.tracks.find(id)->definition, track.definition) << id;
    }
    EXPECT_EQ(live.infra.connectivities.size(), other.infra.connectivities.size());
}

TEST_F(SnapshotRestore, NothingIsPublishedDuringTheRestoreAndLaterChangesReachTheLiveListener) {
    Project live = live_project();
    auto listener = fixture::record(live.infra);
    Project other = live_project();
    other.infra.tracks.remove(33);

    ASSERT_TRUE(Project::from_snapshot(live, compact(other)));
    EXPECT_TRUE(listener->events.empty());
    EXPECT_EQ(live.infra.listener.get(), listener.get());
    // An explicit rebuild does reach the listener, which proves that the silence above was not due
    // to a listener that had been cut off.
    rebuild_infrastructure(live.infra);
    EXPECT_FALSE(listener->events.empty());
}

TEST_F(SnapshotRestore, TheStationIsRebuiltOnlyWhenTheModeOrTheStationsChanged) {
    Project live = live_project();  // Normal mode: its station came from the maker
    ASSERT_FALSE(live.simulation);
    ASSERT_EQ(drivers_built, 1);
    const CommandStation* running = live.command_station.get();

    Project tracks_only = live_project();
    // Building tracks_only raised the count to 2; back at 1, any further station has to come from
    // the restore.
    drivers_built = 1;
    tracks_only.infra.tracks.remove(33);
    ASSERT_TRUE(Project::from_snapshot(live, compact(tracks_only)));
    EXPECT_EQ(live.command_station.get(), running);
    EXPECT_EQ(drivers_built, 1);

    Project simulated = live_project();
    drivers_built = 1;
    simulated.simulation = true;
    ASSERT_TRUE(Project::from_snapshot(live, compact(simulated)));
    EXPECT_TRUE(live.simulation);
    EXPECT_NE(live.command_station.get(), running);
    EXPECT_NE(dynamic_cast<NullStation*>(live.command_station.get()), nullptr);
    // The maker also returns a NullStation, so the type alone would not tell the two apart. The
    // unchanged count shows that the simulated station was made without the maker.
    EXPECT_EQ(drivers_built, 1);

    Project other_station = live_project();
    drivers_built = 1;
    // The live project is simulated by now, so this snapshot changes both the mode and the
    // station's settings. One restore still builds one station: 1 + 1 = 2.
    other_station.hardware.command_stations.front() = CommandStationConfig{"z", Z21Endpoint{"127.0.0.1", 21106}};
    ASSERT_TRUE(Project::from_snapshot(live, compact(other_station)));
    EXPECT_FALSE(live.simulation);
    EXPECT_EQ(drivers_built, 2);
}

TEST_F(SnapshotRestore, AbsentMembersAndTheArrayFormRestoreAsTheDocumentDefaults) {
    Project live = live_project();
    const std::string smallest =
        R"({"infra": {}, "locomotives": {"next_id": 0, "entities": {}}, "mode": "Simulation"})";
    ASSERT_TRUE(Project::from_snapshot(live, smallest));
    EXPECT_TRUE(live.trains.empty());
    EXPECT_EQ(live.hardware, default_hardware_config());
    EXPECT_EQ(live.metadata, ProjectMetadata{});

    // The same project as the object form, written as the array of its eleven members.
    Project rich = live_project();
    auto tree = parse_json(compact(rich));
    ASSERT_TRUE(tree);
    nlohmann::json members = nlohmann::json::array();
    // The array form has no names, so a member is known by its position alone; this order must
    // match the order in which the reader expects them.
    for (const char* name : {"metadata", "infra", "locomotives", "trains", "mode", "interaction_mode", "camera_state",
                             "floating_locomotives", "hardware", "scenery", "baseboard"}) {
        members.push_back((*tree)[name]);
    }
    std::string array_form;
    JsonWriter(array_form).value(members);
    Project from_array = live_project();
    ASSERT_TRUE(Project::from_snapshot(from_array, array_form));
    Project from_object = live_project();
    ASSERT_TRUE(Project::from_snapshot(from_object, compact(rich)));
    EXPECT_EQ(compact(from_array), compact(from_object));
}

}  // namespace
}  // namespace velmora
