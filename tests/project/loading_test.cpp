/*
 * Loads project documents from disk through project_from_json and checks the resulting Project or
 * the one error text. The Loading fixture puts a recording station maker in place before a test
 * and takes it out afterwards, so built tells whether a load got as far as asking for a station.
 * Fixture documents cover the fixed cases, and write_temp makes the others in a directory of the
 * running test. The later file-based tests send one document down two paths, the text readers and
 * the value tree, and demand equal errors or equal projects. The last two tests call the track and
 * actuator helpers directly, without a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "platform/json_reader.hpp"
#include "generated_layouts.hpp"
#include "project/document/project_text_reader.hpp"
#include "project/loading.hpp"
#include "project/project_catalogue.hpp"
#include "fixtures/project_fixtures.hpp"
#include "fixtures/temp_dir.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return fixtures::fixture_path("documents/" + name); }

// Pieces of the built-in catalogue that the fixture documents place.
const PathID straight_50_path = path_id(TrackVendor::Generic, "001", 0);
const PathID straight_100_path = path_id(TrackVendor::Generic, "002", 0);

// No test starts a driver: the station factory records what it was asked for.
class Loading : public ::testing::Test {
protected:
    // The maker holds this, so it must not outlive the fixture object; TearDown resets it. Handing
    // back a NullStation lets a load in normal mode finish without a connection.
    void SetUp() override {
        set_station_driver_maker([this](const CommandStationConfig& config) -> std::unique_ptr<CommandStation> {
            built.push_back(config.id);
            return std::make_unique<NullStation>();
        });
    }
    // Both seams are reset, also for tests that set just one of them. Removing the directory with
    // an error code keeps a failed removal from throwing out of the teardown, and dir is still
    // empty in tests that wrote nothing.
    void TearDown() override {
        set_station_driver_maker(nullptr);
        set_load_detection_refresh(nullptr);
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // A failed load is recorded but does not stop the test: a new project is handed back so that
    // the caller has something to look at. Tests that need the error itself call project_from_json
    // directly.
    Project load(const std::string& name) {
        auto project = project_from_json(fixture(name));
        EXPECT_TRUE(project) << (project ? "" : project.error());
        return project ? std::move(*project) : Project::make_new();
    }
    // The first call creates the directory, so later files of the same test land beside the
    // earlier ones and a repeated name replaces the earlier content. The stream is a temporary
    // that closes at the end of its statement, so the text is on file before the path is returned
    // for loading.
    fs::path write_temp(const std::string& name, const std::string& text) {
        if (dir.empty()) {
            dir = fs::temp_directory_path() /
                  ("velmora-loading-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::create_directories(dir);
        }
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Ids of the configurations the factory was asked to build, in order; empty means that no load
    // of the test asked for a station.
    std::vector<std::string> built;
    // Set by the first write_temp; a test that builds a path from it by hand needs such a call
    // before.
    fs::path dir;
};

TEST_F(Loading, AnOlderDocumentIsReadFromWorldAndItsRootMetadataWins) {
    Project p = load("world_wrapper.vlm");
    EXPECT_EQ(p.metadata.id, "old-layout");
    EXPECT_EQ(p.metadata.name, "Outer metadata");
    EXPECT_EQ(p.metadata.scale, Scale::N);
    EXPECT_EQ(p.metadata.unit, LengthUnit::Inch);
    EXPECT_EQ(p.metadata.version, "1.11");
    // file_path is the path that was opened, and taking the project out of its wrapper does not
    // count as a change to be saved.
    EXPECT_EQ(p.file_path, fixture("world_wrapper.vlm"));
    EXPECT_FALSE(p.dirty);
}

TEST_F(Loading, ABrokenRootMetadataFailsTheLoad) {
    // The world part has what a document needs, so the error has to come from the root metadata,
    // which has an id but no name. The mode is Normal, so a load that carried on past the error
    // would show up in built.
    auto path = write_temp("bad.vlm", R"({"metadata": {"id": "x"}, "world": {"infra": {}, "locomotives": [0, {}], "mode": "Normal"}})");
    auto result = project_from_json(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "missing field `name`");
    EXPECT_TRUE(built.empty());
}

TEST_F(Loading, LocomotiveTablesOfOlderDocumentsBecomeTrains) {
    Project p = load("locomotives_only.vlm");
    // The number comes over with the locomotive table and is not worked out from the ids: the
    // highest id plus one would be 6.
    EXPECT_EQ(p.trains.next_id, 9u);
    ASSERT_EQ(p.trains.size(), 2u);

    const Train* mikado = p.trains.find(3);
    ASSERT_TRUE(mikado);
    EXPECT_EQ(mikado->id, 3u);
    EXPECT_EQ(mikado->name, "Mikado");
    ASSERT_EQ(mikado->composition.size(), 1u);
    // The train takes over the id of its locomotive and holds that locomotive as its one vehicle,
    // so 3 appears both as the train id and inside the composition.
    EXPECT_EQ(std::get<LocomotiveVehicle>(mikado->composition[0]), (LocomotiveVehicle{3, false}));
    EXPECT_EQ(mikado->acceleration, 30.0);
    EXPECT_EQ(mikado->position, (NetworkPosition{0, straight_100_path, 20.0}));
    EXPECT_FALSE(mikado->forward_direction);
    // Saved Running on a valid position: loads Stopped with both speeds 0.
    EXPECT_EQ(mikado->status, TrainStatus::stopped());
    EXPECT_EQ(mikado->speed, 0.0);
    EXPECT_EQ(mikado->target_speed, 0.0);

    const Train* plain = p.trains.find(5);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "Plain");
    EXPECT_EQ(plain->acceleration, 60.0);
    // No position saved: the default (track 0, path 0) names no path of the piece.
    EXPECT_EQ(plain->status, TrainStatus::off_network());

    EXPECT_EQ(p.locomotives.find(3)->length_mm, 150.8125);
    // 20000 is the length that also serves a broken representation in the next test; at 1:87 it
    // gives about 229.9 mm.
    EXPECT_EQ(p.locomotives.find(5)->length_mm, 20000.0 / 87.0);
    EXPECT_TRUE(p.locomotives.find(3)->active_functions.empty());
}

TEST_F(Loading, MigrationOnTheValueTree) {
    struct Case {
        const char* text;
        bool migrated;
    };
    // The first two texts must come out untouched: one already has trains, the other has no
    // locomotives. In the other two the locomotive table is unusable, which still yields an empty
    // trains table with next_id 0 and not a failure.
    const std::vector<Case> cases = {
        {R"({"locomotives": {"next_id": 1, "entities": {}}, "trains": {"next_id": 0, "entities": {}}})", false},
        {R"({"infra": {}})", false},
        {R"({"locomotives": 5})", true},
        {R"({"locomotives": {"entities": []}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = *parse_json(c.text);
        // The migration works in place, so the comparison needs a copy taken before it.
        const auto before = value;
        migrate_locomotive_tables(value);
        if (!c.migrated) {
            EXPECT_EQ(value, before);
        } else {
            EXPECT_EQ(value["trains"], (nlohmann::json{{"next_id", 0u}, {"entities", nlohmann::json::object()}}));
        }
    }

    // Each entry has a different defect: 4 has no id, 5 has a bad scale, 6 has a broken
    // representation and 7 is no object. One bad entry must not keep the others from being
    // migrated.
    auto value = *parse_json(R"({"locomotives": {"next_id": "x", "entities": {
        "4": {"name": "No id", "representation": {"type": "Glb", "model": "BB67000"}, "scale": "Z", "speed": 1},
        "5": {"id": 5, "representation": {"type": "Glb", "model": "EAD-X"}, "scale": "bad"},
        "6": {"id": 6, "representation": "broken", "scale": "N"},
        "7": "not an entry"}}})");
    migrate_locomotive_tables(value);
    // Taken after the migration, which is what adds this member. It is a const reference, and a
    // const lookup in nlohmann::json requires the key to exist.
    const auto& trains = value["trains"];
    EXPECT_EQ(trains["next_id"], "x");  // copied as it stands; the reader refuses it later
    const auto& no_id = trains["entities"]["4"];
    // A missing id is stored as an explicit null, in the train and in its vehicle alike, so the
    // keys are there to be looked up.
    EXPECT_TRUE(no_id["id"].is_null());
    EXPECT_TRUE(no_id["composition"][0]["id"].is_null());
    EXPECT_EQ(no_id["speed"], 1);
    EXPECT_EQ(trains["entities"]["5"]["name"], "");
    const auto& locos = value["locomotives"]["entities"];
    // The speed moves to the train: it is taken out of the locomotive entry, not copied.
    EXPECT_FALSE(locos["4"].contains("speed"));
    // The length is a full-size length divided by the scale. For Z, 17090 / 220 is about 77.7; an
    // unreadable scale counts as 1:87, so 21200 / 87 is about 243.7; a broken representation in N
    // gets 20000 / 160 = 125.
    EXPECT_EQ(locos["4"]["length_mm"].get<double>(), 17090.0 / 220.0);
    EXPECT_EQ(locos["5"]["length_mm"].get<double>(), 21200.0 / 87.0);
    EXPECT_EQ(locos["6"]["length_mm"].get<double>(), 20000.0 / 160.0);
    // 125 is a whole number, and get<double>() would convert an integer without a word, so the
    // stored type needs a check of its own.
    EXPECT_TRUE(locos["6"]["length_mm"].is_number_float());
    // An entry that is not an object is passed over and left as it is.
    EXPECT_FALSE(trains["entities"].contains("7"));
    EXPECT_EQ(locos["7"], "not an entry");
}

TEST_F(Loading, OpeningAProjectRemovesWhatAKilledSaveLeftBesideIt) {
    std::ifstream in(fixture("version_1_0.vlm"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path path = write_temp("attic.vlm", text);
    // Half of the text, as a save stopped midway would leave it. The two leftovers differ in the
    // document name inside the file name, so the test shows that the clean-up goes by that name
    // and not merely by the .tmp ending.
    write_temp(".attic.vlm.Xy12Ab.tmp", text.substr(0, text.size() / 2));
    write_temp(".other.vlm.Xy12Ab.tmp", "another file's");
    ASSERT_TRUE(project_from_json(path));
    EXPECT_FALSE(fs::exists(dir / ".attic.vlm.Xy12Ab.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".other.vlm.Xy12Ab.tmp"));
}

TEST_F(Loading, VersionIsForcedAndMixedIsNormal) {
    Project p = load("version_1_0.vlm");
    EXPECT_EQ(p.metadata.version, "1.11");
    EXPECT_FALSE(p.simulation);
    // Normal mode: the station of the first configuration is asked for, through the factory.
    EXPECT_EQ(built, (std::vector<std::string>{"z21"}));
    // Without any placed track every train is off the network.
    EXPECT_EQ(p.trains.find(0)->status, TrainStatus::off_network());
    EXPECT_EQ(p.trains.find(0)->speed, 0.0);
    EXPECT_EQ(p.trains.find(1)->status, TrainStatus::off_network());
}

TEST_F(Loading, UnknownPiecesAreDroppedWithTheirConnectionsAndActuators) {
    Project p = load("unknown_piece.vlm");
    // Dropping pieces makes the project differ from its file, so it counts as changed. Deriving a
    // baseboard, in the terrain test below, does not.
    EXPECT_TRUE(p.dirty);
    const auto& infra = p.infra;
    // The list is ordered by track id: 1 comes before 3.
    EXPECT_EQ(infra.unknown_track_references,
              (std::vector<UnknownTrackReference>{{1, TrackVendor::Generic, "999"}, {3, TrackVendor::Peco, "NOPE"}}));
    EXPECT_EQ(infra.tracks.sorted_ids(), (std::vector<std::uint32_t>{0, 2}));
    // next_id stays 4 although tracks 0 and 2 are what remains, so a new track cannot take the id
    // of a dropped one and inherit the entries still kept under it.
    EXPECT_EQ(infra.tracks.next_id, 4u);
    // Known pieces are linked whatever the document said.
    EXPECT_EQ(infra.tracks.find(0)->definition, definition_id(TrackVendor::Generic, "001"));
    EXPECT_EQ(infra.tracks.find(2)->definition, definition_id(TrackVendor::Generic, "002"));
    EXPECT_EQ(infra.connectivities.sorted_ids(), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(infra.actuators.sorted_ids(), (std::vector<std::uint32_t>{1}));
    // Blocks, sensors, limits, levels and structures stay as they were.
    ASSERT_TRUE(infra.blocks.find(0));
    EXPECT_EQ(infra.blocks.find(0)->from, (PortReference{1, 11}));
    EXPECT_TRUE(infra.sensors.find(0));
    // Limit and structure are still filed under 1, the id of a dropped track. at() throws when the
    // key is missing, so a clean-up that went too far would fail the test here.
    EXPECT_EQ(infra.speed_limits.tracks.at(1), 30.0);
    EXPECT_EQ(infra.levels.size(), 1u);
    EXPECT_EQ(p.scenery.structures.at(1), TrackStructure::Tunnel);
    // The network was derived from what remains.
    EXPECT_FALSE(infra.network.port_links.empty());

    EXPECT_TRUE(p.locomotives.find(0)->active_functions.empty());
    struct Expect {
        TrainID id;
        TrainStatus status;
    };
    // Trains 0 and 1 still have a valid place after the pieces were dropped; the other three do
    // not. Both speeds must be zero in either case.
    for (const auto& e : std::vector<Expect>{{0, TrainStatus::stopped()},
                                             {1, TrainStatus::stopped()},
                                             {2, TrainStatus::off_network()},
                                             {3, TrainStatus::off_network()},
                                             {4, TrainStatus::off_network()}}) {
        SCOPED_TRACE(e.id);
        const Train* train = p.trains.find(e.id);
        ASSERT_TRUE(train);
        EXPECT_EQ(train->status, e.status);
        EXPECT_EQ(train->speed, 0.0);
        EXPECT_EQ(train->target_speed, 0.0);
    }
    EXPECT_EQ(p.interaction_mode, InteractionMode::Manual);
    EXPECT_TRUE(built.empty());
    // The cast gives null for a station of another type, so this pins the driver in use, while the
    // empty built shows that it did not come from the factory.
    EXPECT_NE(dynamic_cast<NullStation*>(p.command_station.get()), nullptr);
}

TEST_F(Loading, ABaseboardIsDerivedFromTheTerrain) {
    Project p = load("terrain_11x6.vlm");
    ASSERT_TRUE(p.baseboard);
    EXPECT_EQ(p.baseboard->outline, (std::vector<Point>{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}));
    ASSERT_TRUE(p.baseboard->template_);
    EXPECT_EQ(std::get<RectangleTemplate>(*p.baseboard->template_), (RectangleTemplate{{0, 0}, 1000.0, 500.0}));
    EXPECT_EQ(p.baseboard->margin, 0.0);
    // Four empty optionals, one for each edge of the derived rectangle.
    EXPECT_EQ(p.baseboard->edge_margins, (std::vector<std::optional<double>>(4)));
    EXPECT_FALSE(p.dirty);
}

TEST_F(Loading, ASavedBaseboardIsKeptBesideATerrain) {
    std::string text = fixtures::read_fixture("documents/terrain_11x6.vlm");
    // The last closing brace ends the root object, so the baseboard goes in as its last member.
    // Its outline has three points and cannot be mistaken for the derived rectangle, which has
    // four.
    text.insert(text.rfind('}'), R"(, "baseboard": {"outline": [[1, 1], [2, 1], [2, 2]]})");
    Project p = *project_from_json(write_temp("board.vlm", text));
    ASSERT_TRUE(p.baseboard);
    EXPECT_EQ(p.baseboard->outline.size(), 3u);
    EXPECT_FALSE(p.baseboard->template_);
}

TEST_F(Loading, TheDetectionStepRunsThroughItsSeamAfterTheTrainsAreSettled) {
    std::vector<TrainStatus> seen;
    // The callback refers to the local vector, which is gone once the test body ends; the reset in
    // TearDown keeps later loads from calling it. Comparing the whole vector afterwards also
    // proves that the step ran exactly once.
    set_load_detection_refresh([&](Project& p) {
        seen.push_back(p.trains.find(0)->status);
        EXPECT_FALSE(p.infra.network.port_links.empty());
    });
    load("unknown_piece.vlm");
    EXPECT_EQ(seen, (std::vector<TrainStatus>{TrainStatus::stopped()}));
}

TEST_F(Loading, FailuresAreOneErrorText) {
    auto missing = project_from_json(fixture("no_such_file.vlm"));
    ASSERT_FALSE(missing);
    // The texts carry the system's message and its number: 2 is ENOENT, and 21 in the next check
    // is EISDIR on Linux.
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

    auto directory = project_from_json(VELMORA_FIXTURES_DIR);
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error(), "Is a directory (os error 21)");

    auto broken = project_from_json(fixture("broken.vlm"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "key must be a string at line 3 column 13");

    auto not_utf8 = project_from_json(fixture("not_utf8.vlm"));
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error(), "stream did not contain valid UTF-8");

    // A name cut short at a NUL would open the file before it.
    const fs::path readable = write_temp("named.vlm", R"({"infra": {}, "locomotives": [0, {}], "mode": "Simulation"})");
    // The load of the plain name must succeed first, or the refusal below would prove nothing. The
    // mode is Simulation, so built can stay empty to the end of the test.
    ASSERT_TRUE(project_from_json(readable));
    // The length 5 counts the NUL and the four characters after it; without it the string
    // constructor would stop at the NUL and append nothing.
    auto with_nul = project_from_json(readable.native() + std::string("\0.bak", 5));
    ASSERT_FALSE(with_nul);
    EXPECT_EQ(with_nul.error(), "file name contained an unexpected NUL byte");

    struct Case {
        std::string text;
        std::string error;
    };
    // The count in a text is not simply the size of the input: an empty array is reported as
    // length 1. In the last case the error speaks of the 5 inside world and not of the object
    // around it, because unwrapping comes first.
    for (const auto& c : std::vector<Case>{
             {"", "EOF while parsing a value at line 1 column 0"},
             {"{}", "missing field `infra`"},
             {"[]", "invalid length 1, expected struct Project with 11 elements"},
             {"\"text\"", "invalid type: string \"text\", expected struct Project"},
             {R"({"world": 5})", "invalid type: integer `5`, expected struct Project"},
         }) {
        SCOPED_TRACE(c.text);
        auto result = project_from_json(write_temp("case.vlm", c.text));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_TRUE(built.empty());
}

// Files that never end, or cannot fit, end the load with a text instead of blocking it or
// ending the program.
TEST_F(Loading, WhatCannotBeReadWholeIsRefused) {
    // The device opens and reads without an error but has no end, so it is turned away by its file
    // type.
    auto zero = project_from_json("/dev/zero");
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error(), not_a_regular_file_error);

    // Written just to create dir, which is empty until the first write_temp; without it the path
    // of the pipe would be relative to the working directory.
    write_temp("placeholder", "");
    const fs::path fifo = dir / "pipe.vlm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Nobody writes to the pipe, so an ordinary blocking open for reading would hang the test
    // here.
    auto pipe = project_from_json(fifo);
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error(), not_a_regular_file_error);

    // Sparse: it takes no room on the disk.
    const fs::path huge = write_temp("huge.vlm", "{");
    std::error_code ec;
    // 2 to the power of 43 bytes are 8 TiB. A file system that cannot hold such a size reports it
    // through ec, and the skip then leaves out the check of the bound further down as well.
    fs::resize_file(huge, std::uintmax_t(1) << 43, ec);
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    auto too_large = project_from_json(huge);
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error(), "Cannot allocate memory (os error 12)");
    // Smaller than the machine's memory but far larger than a layout: refused before a byte is
    // read or an allocation is asked for.
    fs::resize_file(huge, max_project_file_size + 1);
    // One byte above the bound is the closest size on the refused side. The text equals that of
    // the huge file, so a caller cannot tell the two refusals apart.
    auto above_bound = project_from_json(huge);
    ASSERT_FALSE(above_bound);
    EXPECT_EQ(above_bound.error(), "Cannot allocate memory (os error 12)");
    EXPECT_TRUE(built.empty());
}

// The loader's value-tree path, stage by stage: what every document went through before the
// text readers, and what older documents and refused ones still go through.
LoadResult load_through_tree(const fs::path& path) {
    // Each stage needs the result of the one before, so the order is fixed. The first two results
    // hold other value types, which is why their errors are moved into a new unexpected, while a
    // failed project result is returned as it is. The completing step runs on the project in
    // place, after the document has been read whole. The comparisons below rest on these stages
    // matching the tree path of the loader.
    auto text = read_project_text(path);
    if (!text) return std::unexpected(std::move(text.error()));
    auto root = parse_project_text(*text);
    if (!root) return std::unexpected(std::move(root.error()));
    auto project = read_project_document(std::move(*root));
    if (!project) return project;
    complete_loaded_project(*project, path);
    return project;
}

std::string saved_text(const Project& p) {
    // Two projects are compared through this text. A failed write is reported without ending the
    // test, and whatever was written so far is returned.
    std::string out;
    EXPECT_TRUE(p.write_json(out));
    return out;
}

// True when the text readers take the document themselves instead of handing it to the tree.
bool read_by_text(const std::string& text) {
    // The result has two layers, and both must hold something: a failed outer result and an empty
    // inner one both count as not taken.
    auto read = current_project_from_whole_text(text);
    return read && *read;
}

// A document a little beside the writer's own form, but whole: members in another order than a
// value tree sorts them, in the array form, a member given twice (the tree keeps the last one).
const char* const unsorted_document = R"({"mode": "Simulation", "trains": {"next_id": 0, "entities": {}},
    "locomotives": {"next_id": 2, "entities": {"1": {"max_speed": 80.5, "address": 3, "name": "Loco", "id": 1}}},
    "infra": {"tracks": {"entities": {}, "next_id": 0}}, "metadata": {"unit": "Mm", "scale": "N", "name": "n", "id": "i"}})";

TEST_F(Loading, BrokenFilesGiveTheTextsOfTheValueTreeThroughTheTextReaders) {
    // Complete but for the mode, and without the outer braces, so that a case can add a mode of
    // its own or leave it out.
    const std::string whole = R"("infra": {}, "locomotives": {"next_id": 0, "entities": {}}, "trains": {"next_id": 0, "entities": {}})";
    struct Case {
        std::string name;
        std::string text;
    };
    // No expected texts are listed, because the error of the value tree is the measure. Two cases
    // go past a limit: the long array has 12 elements where 11 are expected, and 1e400 lies beyond
    // the largest double, about 1.8e308.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"only blanks", "  \n "},
        {"syntax", fixtures::read_text_file(fixture("broken.vlm"))},
        {"cut short", R"({"infra": {"tracks": {"next_id": 0, "entities": {"0": {"vendor": )"},
        {"trailing characters", "{" + whole + R"(, "mode": "Simulation"} x)"},
        {"no members", "{}"},
        {"empty array", "[]"},
        {"a string", "\"text\""},
        {"a number", "12"},
        {"missing mode", "{" + whole + "}"},
        {"unknown mode", "{" + whole + R"(, "mode": "Bogus"})"},
        {"mode as an object of two members", "{" + whole + R"(, "mode": {"Simulation": null, "Normal": null}})"},
        // The tree reads members in sorted order: its first refusal is that of "infra".
        {"two refusals", R"({"mode": "Bogus", "infra": 5, "locomotives": {"next_id": 0, "entities": {}}, "trains": 3})"},
        {"duplicate member, the last one broken", "{" + whole + R"(, "mode": "Simulation", "mode": 4})"},
        {"array form too long", R"([{"id": "i", "name": "n", "scale": "HO", "unit": "Mm"}, {}, [0, {}], [0, {}],
                                    "Simulation", "Edit", null, [], null, null, null, 5])"},
        {"negative id", "{" + whole + R"(, "mode": "Simulation", "floating_locomotives": [{"locomotive_id": -1}]})"},
        {"number too large", R"({"infra": {"tracks": {"next_id": 1e400, "entities": {}}}, "locomotives": [0, {}], "trains": [0, {}], "mode": "Normal"})"},
        {"key that is no number", R"({"infra": {"tracks": {"next_id": 0, "entities": {"x": {}}}}, "locomotives": [0, {}], "trains": [0, {}], "mode": "Normal"})"},
        {"broken track", R"({"infra": {"tracks": {"next_id": 1, "entities": {"0": {"vendor": "Nobody"}}}}, "locomotives": [0, {}], "trains": [0, {}], "mode": "Normal"})"},
        {"broken train status", R"({"infra": {}, "locomotives": [0, {}], "trains": {"next_id": 1, "entities": {"0": {"id": 0, "name": "t", "composition": [], "status": {"Derailed": 5}}}}, "mode": "Normal"})"},
        {"nested too deep", std::string(200, '[') + std::string(200, ']')},
        {"wrapped, broken inside", R"({"world": {"infra": 5}})"},
        {"wrapped, broken metadata", R"({"metadata": {"id": "x"}, "world": {"infra": {}, "locomotives": [0, {}], "mode": "Normal"}})"},
        {"older locomotives, broken entry", R"({"infra": {}, "locomotives": {"next_id": 1, "entities": {"0": {"id": "zero"}}}, "mode": "Normal"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = write_temp("broken.vlm", c.text);
        auto by_tree = load_through_tree(path);
        auto loaded = project_from_json(path);
        ASSERT_FALSE(by_tree);
        ASSERT_FALSE(loaded);
        // Keeps two empty texts from passing as equal.
        EXPECT_FALSE(by_tree.error().empty());
        EXPECT_EQ(loaded.error(), by_tree.error());
        // The text readers must not claim a broken document, or the tree would not get to word the
        // error.
        EXPECT_FALSE(read_by_text(c.text));
    }
    // Several cases ask for mode Normal and went down both paths, so this shows that a refused
    // document does not reach the factory.
    EXPECT_TRUE(built.empty());
}

// Which documents the text readers take: those that need no migration.
TEST_F(Loading, OnlyDocumentsOfTheCurrentFormAreReadStraightFromTheText) {
    // Holds neither trains nor mode, so each case decides what completes it.
    const std::string tables = R"("infra": {}, "locomotives": {"next_id": 0, "entities": {}})";
    struct Case {
        std::string text;
        bool by_text;
    };
    // The array form is taken too, provided it reaches the mode, its fifth element. The last case
    // has all it needs at the root and still goes to the tree, because a world member takes
    // precedence over what stands beside it.
    for (const auto& c : std::vector<Case>{
             {"{" + tables + R"(, "trains": {"next_id": 0, "entities": {}}, "mode": "Simulation"})", true},
             {R"([{"id": "i", "name": "n", "scale": "HO", "unit": "Mm"}, {}, [0, {}], [0, {}], "Simulation"])", true},
             {R"([{"id": "i", "name": "n", "scale": "HO", "unit": "Mm"}, {}, [0, {}]])", false},  // no mode
             {unsorted_document, true},
             // No trains beside the locomotives: an older document, migrated on the tree.
             {"{" + tables + R"(, "mode": "Simulation"})", false},
             // Wrapped: the members of the root are not the project, even when they would do.
             {R"({"world": {"infra": {}, "locomotives": [0, {}], "mode": "Normal"}})", false},
             {"{" + tables + R"(, "trains": [0, {}], "mode": "Simulation", "world": {"infra": {}, "locomotives": [0, {}], "mode": "Normal"}})", false},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_by_text(c.text), c.by_text);
    }
}

// Whatever the text readers take loads as the value tree loads it, and what they do not take
// still loads: the example projects, the fixture documents (older ones among them), the layouts
// the benchmarks generate, in both encodings, and texts a little beside the writer's own form.
TEST_F(Loading, TheTextReadersLoadTheSameProjectsAsTheValueTree) {
    struct Document {
        std::string name;
        std::string text;
        bool by_text;
    };
    std::vector<Document> documents;
    // Every .vlm file below the examples directory takes part, so a new example joins by itself
    // and has to be in the current form.
    for (const auto& entry : fs::recursive_directory_iterator(VELMORA_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".vlm") continue;
        documents.push_back({entry.path().string(), fixtures::read_text_file(entry.path()), true});
    }
    // An empty examples directory would otherwise go unnoticed, since the documents added below
    // keep the test running.
    ASSERT_FALSE(documents.empty());
    for (const char* name : {"minimal_compact.json", "minimal_pretty.json", "rich_compact.json", "rich_pretty.json",
                             "unknown_piece.vlm", "version_1_0.vlm"}) {
        documents.push_back({name, fixtures::read_text_file(fixture(name)), true});
    }
    // These load by way of the tree, so the loop covers the fallback as well as the direct path.
    for (const char* name : {"world_wrapper.vlm", "locomotives_only.vlm", "terrain_11x6.vlm"}) {
        documents.push_back({name, fixtures::read_text_file(fixture(name)), false});
    }
    // Built in memory and written by the project's own writer, so these check the readers against
    // what the writer puts out now.
    const std::pair<const char*, Project> generated[] = {{"catalogue layout", bench::make_catalogue_layout(1200)},
                                                         {"large project", bench::make_large_project(false)}};
    for (const auto& [name, project] : generated) {
        std::string pretty, compact;
        ASSERT_TRUE(project.write_pretty_json(pretty));
        ASSERT_TRUE(project.write_json(compact));
        documents.push_back({std::string(name) + ", pretty", std::move(pretty), true});
        documents.push_back({std::string(name) + ", compact", std::move(compact), true});
    }
    documents.push_back({"unsorted", unsorted_document, true});
    const std::string minimal = fixtures::read_text_file(fixture("minimal_compact.json"));
    // Cutting at the last closing brace removes it, and the appended text closes the object again
    // after one more mode. The text readers pass such a document on, and the tree settles which
    // value counts.
    documents.push_back({"a member twice", minimal.substr(0, minimal.rfind('}')) + R"(, "mode": "Normal"})", false});

    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        // Checked apart from the load: project_from_json gives the same project either way and
        // would hide a document that quietly fell back to the tree.
        EXPECT_EQ(read_by_text(d.text), d.by_text);
        const fs::path path = write_temp("document.vlm", d.text);
        auto by_tree = load_through_tree(path);
        auto loaded = project_from_json(path);
        ASSERT_TRUE(by_tree) << by_tree.error();
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(saved_text(*loaded), saved_text(*by_tree));
        // Compared directly, so that the test does not depend on these values showing in the saved
        // text.
        EXPECT_EQ(loaded->dirty, by_tree->dirty);
        EXPECT_EQ(loaded->infra.unknown_track_references, by_tree->infra.unknown_track_references);
        EXPECT_EQ(loaded->infra.network.port_links, by_tree->infra.network.port_links);
    }
}

TEST(TrackResolution, LinkingKeepsUnknownTracksAndDroppingRemovesThem) {
    Infrastructure infra;
    // The references are looked up in this catalogue, so it has to be filled before linking.
    build_track_catalogue(infra);
    TrackInstance known;
    known.vendor = TrackVendor::Generic;
    known.reference = "001";
    known.definition = 5;
    TrackInstance unknown = known;
    unknown.reference = "nope";
    // 7 goes in before 2, yet the result must list 2 first: it is ordered by id, not by insertion.
    infra.tracks.entities.emplace(7, unknown);
    infra.tracks.entities.emplace(2, unknown);
    infra.tracks.entities.emplace(4, known);
    // An entry from an earlier run: linking must leave this list alone, and resolving must replace
    // it, not add to it.
    infra.unknown_track_references = {{99, TrackVendor::Peco, "old"}};

    auto found = link_track_definitions(infra);
    EXPECT_EQ(found, (std::vector<UnknownTrackReference>{{2, TrackVendor::Generic, "nope"}, {7, TrackVendor::Generic, "nope"}}));
    EXPECT_EQ(infra.tracks.size(), 3u);
    EXPECT_EQ(infra.tracks.find(4)->definition, definition_id(TrackVendor::Generic, "001"));
    EXPECT_EQ(infra.tracks.find(7)->definition, 5u);  // an unknown track keeps what it had
    EXPECT_EQ(infra.unknown_track_references.size(), 1u);

    auto resolved = resolve_track_definitions(infra);
    EXPECT_EQ(resolved, found);
    EXPECT_EQ(infra.unknown_track_references, found);
    EXPECT_EQ(infra.tracks.sorted_ids(), (std::vector<std::uint32_t>{4}));

    // The second run finds nothing unknown, and it must also clear the list that the first one
    // left.
    EXPECT_TRUE(resolve_track_definitions(infra).empty());
    EXPECT_TRUE(infra.unknown_track_references.empty());
}

TEST(TrackResolution, RemoveActuatorEntry) {
    EntityManager<Actuator> actuators;
    Actuator a;
    a.label = "x";
    actuators.entities.emplace(3, a);
    actuators.next_id = 4;
    // The removed entry is handed back, and next_id stays 4, so id 3 is not given out again.
    // Removing the same id a second time returns nothing and is no error.
    auto removed = remove_actuator_entry(actuators, 3);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->label, "x");
    EXPECT_TRUE(actuators.empty());
    EXPECT_EQ(actuators.next_id, 4u);
    EXPECT_FALSE(remove_actuator_entry(actuators, 3));
}

}  // namespace
}  // namespace velmora
