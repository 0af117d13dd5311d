// The getters that fill the page's mirror: what each answers for a new project, that the
// entity lists come ascending by id in the very form the change events give each entity, and
// the tables derived from the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/logger.hpp"
#include "catalogue/catalogue.hpp"
#include "commands/dispatcher.hpp"
#include "events/event_values.hpp"
#include "fixtures/network_fixtures.hpp"
#include "fixtures/project_fixtures.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "network/routes.hpp"
#include "shell_fake/recording_shell.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_views.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

// One project behind the application's command table. Tasks run inside dispatch, so even an
// asynchronous command has answered by the time it returns. The project is moved in, which is why
// tests copy or rebuild whatever they want to compare with.
struct Getters {
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    ProjectHandle project;
    Dispatcher dispatcher{application_command_table(), [](std::function<void()> task) { task(); }};

    explicit Getters(Project p) {
        std::tie(shell, app) = fake::make_recording_app();
        project = make_shared_project(std::move(p));
        app.state().manage(project);
    }

    // The reply's text as the page receives it.
    std::string call_text(const std::string& command, const json& args = json::object()) {
        fake::CapturedReply captured;
        Invocation inv{command, args, app, captured.make()};
        EXPECT_TRUE(dispatcher.dispatch(inv)) << command << " is registered";
        EXPECT_EQ(captured.answers->size(), 1u) << command;
        // The check above does not stop the test, so this gives callers text they can still parse
        // and keeps front() off an empty list.
        if (captured.answers->empty()) return "null";
        EXPECT_TRUE(captured.answers->front().ok) << command << ": " << captured.answers->front().text;
        return captured.answers->front().text;
    }

    // For comparing values. Parsing into json sorts object members by key, so tests of member
    // order must use call_text.
    json call(const std::string& command, const json& args = json::object()) {
        return json::parse(call_text(command, args));
    }
};

// Keeps the order of the list, so comparing with sorted_ids checks the order as well as the ids.
std::vector<std::uint32_t> ids_of(const json& list) {
    std::vector<std::uint32_t> ids;
    for (const auto& entry : list) ids.push_back(entry.at("id").get<std::uint32_t>());
    return ids;
}

}  // namespace

TEST(GetterCommands, ANewProjectAnswersEmptyTablesAndItsDefaults) {
    Getters g(fixtures::make_minimal_project());
    // The form of emptiness matters: lists answer [], tables keyed by id answer {}, and a
    // baseboard that is not there answers null. Speed limits keep their three tables even when
    // empty.
    const std::vector<std::pair<std::string, json>> expected = {
        {"get_all_tracks", json::array()},
        {"get_all_connections", json::array()},
        {"get_all_sensors", json::array()},
        {"get_all_sensor_segments", json::object()},
        {"get_all_blocks", json::array()},
        {"get_all_routes", json::array()},
        {"get_all_track_to_block", json::object()},
        {"get_all_actuators", json::array()},
        {"audit_infrastructure", json::array()},
        {"get_speed_limits", json{{"tracks", json::object()}, {"blocks", json::object()}, {"diverging", json::object()}}},
        {"get_queued_travels", json::array()},
        {"get_active_travels", json::object()},
        {"get_finished_travels", json::array()},
        {"get_floating_locomotives", json::array()},
        {"get_interaction_mode", "Edit"},
        {"get_execution_mode", "Simulation"},
        {"get_station_statuses", json::object()},
        {"get_track_powers", json::object()},
        {"get_station_details", json::object()},
        {"get_missing_locomotives", json::array()},
        {"get_baseboard", nullptr},
        {"get_all_locomotives", json::array()},
        {"get_all_trains", json::array()},
        {"get_auto_speeds", json::object()},
    };
    for (const auto& [command, value] : expected) EXPECT_EQ(g.call(command), value) << command;

    json levels = g.call("get_levels");
    EXPECT_EQ(levels.at("entities"), json::object());
    // Only the type is checked, so the test does not depend on where the numbering of levels
    // starts.
    EXPECT_TRUE(levels.at("next_id").is_number_unsigned());
    json scenery = g.call("get_scenery");
    EXPECT_EQ(scenery.at("objects").at("entities"), json::object());
    EXPECT_TRUE(scenery.at("terrain").is_null());
    json stations = g.call("get_hardware_config").at("command_stations");
    // Must hold before the station is read by index below.
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].at("id"), "z21");
    EXPECT_EQ(stations[0].at("kind"), "Z21");
    EXPECT_EQ(stations[0].at("port"), 21105);
}

TEST(GetterCommands, EntityListsComeAscendingInTheFormOfTheirChangeEvents) {
    Project rich = fixtures::make_rich_project();
    const Infrastructure& infra = rich.infra;
    // The fixture is built a second time because Getters takes its project over; the first one
    // stays here as the source of expected values. Both must come out alike for the comparisons to
    // hold.
    Getters g(fixtures::make_rich_project());

    json tracks = g.call("get_all_tracks");
    EXPECT_EQ(ids_of(tracks), infra.tracks.sorted_ids());
    // Each entry is looked up by its own id and written again by the function for change events,
    // so a member present in only one of the two forms fails.
    for (const auto& entry : tracks) EXPECT_EQ(entry, track_value(*infra.tracks.find(entry.at("id")))) << entry;

    json sensors = g.call("get_all_sensors");
    EXPECT_EQ(ids_of(sensors), infra.sensors.sorted_ids());
    for (const auto& entry : sensors) EXPECT_EQ(entry, sensor_value(*infra.sensors.find(entry.at("id")))) << entry;

    json blocks = g.call("get_all_blocks");
    EXPECT_EQ(ids_of(blocks), infra.blocks.sorted_ids());
    for (const auto& entry : blocks) EXPECT_EQ(entry, block_value(*infra.blocks.find(entry.at("id")))) << entry;

    json actuators = g.call("get_all_actuators");
    EXPECT_EQ(ids_of(actuators), infra.actuators.sorted_ids());
    for (const auto& entry : actuators) {
        EXPECT_EQ(entry, actuator_value(*infra.actuators.find(entry.at("id")))) << entry;
    }

    // From here on only sizes and the kind of baseboard are compared, not the single entries.
    EXPECT_EQ(g.call("get_levels").at("entities").size(), infra.levels.size());
    EXPECT_EQ(g.call("get_scenery").at("objects").at("entities").size(), rich.scenery.objects.size());
    EXPECT_EQ(g.call("get_floating_locomotives").size(), rich.floating_locomotives.size());
    EXPECT_EQ(g.call("get_baseboard").at("template").at("type"), "L");
    EXPECT_EQ(g.call("get_hardware_config").at("command_stations").size(), rich.hardware.command_stations.size());
}

TEST(GetterCommands, TrainsAndTheirLocomotivesComeAsTheirChangeEventsGiveThem) {
    // Called twice, for the expected values and for the tested project, so both hold the same
    // additional locomotive that belongs to no train.
    const auto with_spare = [] {
        Project project = fixtures::make_rich_project();
        Locomotive spare;
        spare.name = "In no train";
        project.locomotives.add(spare);
        return project;
    };
    Project rich = with_spare();
    for (TrainID id : rich.trains.sorted_ids()) {
        // The expected views are made from this copy, so the extents of its trains are first
        // worked out from its tracks and locomotives. The project given to Getters gets no such
        // call here.
        train_refresh_extent(*rich.trains.find(id), rich.infra, rich.locomotives);
    }
    Getters g(with_spare());

    json trains = g.call("get_all_trains");
    EXPECT_EQ(ids_of(trains), rich.trains.sorted_ids());
    for (const auto& entry : trains) {
        const Train& train = *rich.trains.find(entry.at("id"));
        EXPECT_EQ(entry, train_view_value(train_view(train, rich.infra, rich.locomotives))) << entry;
    }

    json locomotives = g.call("get_all_locomotives");
    EXPECT_EQ(ids_of(locomotives), (std::vector<std::uint32_t>{0, 1})) << "the one in no train is left out";
    // A set: the two writers may list it in different orders.
    const auto sorted_functions = [](json view) {
        auto& active = view.at("active_functions");
        std::sort(active.begin(), active.end());
        return view;
    };
    for (const auto& entry : locomotives) {
        EXPECT_EQ(sorted_functions(entry), sorted_functions(locomotive_view_value(*locomotive_state_view(rich, entry.at("id")))))
            << entry;
    }

    json speeds = g.call("get_auto_speeds");
    std::vector<std::string> keys;
    for (const auto& [key, value] : speeds.items()) keys.push_back(key);
    // Keys of a json object come out in text order whatever the reply's order, so this checks
    // which ids are present. There is no entry for 3.
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2", "4"}));
    // Here the speed equals the cruise speed, 45, and the cause is the train itself.
    EXPECT_EQ(speeds.at("0"), (json{{"speed", 45.0}, {"cause", {{"type", "Train"}}}, {"cruise", 45.0}}));
}

TEST(GetterCommands, DerivedTablesFollowTheNetwork) {
    fixture::NetworkBuilder net;
    auto chain = net.chain(3);
    // The block runs from the outer end of the first track to the outer end of the last, so the
    // middle track lies inside it without being named.
    BlockID block = net.block("Gare", fixture::at(chain[0], fixture::straight_a), fixture::at(chain[2], fixture::straight_b));
    // Brings the derived tables up to date with the connections and the block just made; it has to
    // come before the infrastructure is moved into the project.
    rebuild_infrastructure(net.infra);
    Project project = fixtures::make_minimal_project();
    project.infra = std::move(net.infra);
    Getters g(std::move(project));

    json connections = g.call("get_all_connections");
    // Three tracks in a row have 3 - 1 = 2 joints, and each joint is listed from both sides: 2 * 2
    // = 4.
    EXPECT_EQ(connections.size(), 4u) << "two connections, each from both ends";
    for (const auto& pair : connections) {
        EXPECT_TRUE(pair.is_array() && pair.size() == 2u);
        EXPECT_TRUE(pair[0].contains("track") && pair[0].contains("port"));
    }
    json track_to_block = g.call("get_all_track_to_block");
    // Includes the middle track, which is found only if the block was followed along the
    // connections and not just at its two ends.
    for (TrackID track : chain) EXPECT_EQ(track_to_block.at(std::to_string(track)), block) << track;
    EXPECT_TRUE(g.call("get_all_routes").is_array());
}

// The page and other readers see these replies as text: each member in its fixed place.
TEST(GetterCommands, RepliesWriteTheirMembersInTheirFixedOrder) {
    fixture::NetworkBuilder net;
    auto chain = net.chain(3);
    // Blocks on the outer tracks only: the middle one stays free, so a route between A and B has a
    // track to pass over.
    net.block("A", fixture::at(chain[0], fixture::straight_a), fixture::at(chain[0], fixture::straight_b));
    net.block("B", fixture::at(chain[2], fixture::straight_a), fixture::at(chain[2], fixture::straight_b));
    rebuild_infrastructure(net.infra);
    Project project = fixtures::make_minimal_project();
    project.infra = std::move(net.infra);
    // Ascending by id as numbers: 9 before 10, which a text order would swap.
    project.infra.speed_limits.tracks = {{10, 30.0}, {9, 12.5}};
    project.infra.speed_limits.diverging = {{2, 15.0}};
    // One station of each endpoint kind and a second Lenz without an address, to show what becomes
    // of an optional member that is not set.
    project.hardware.command_stations = {
        {"z", Z21Endpoint{"10.0.0.2", 21105}},
        {"e", EcosEndpoint{"ecos.local", 15471}},
        {"l", LenzEndpoint{"/dev/ttyUSB0", std::uint8_t{30}}},
        {"m", LenzEndpoint{"/dev/ttyS1", std::nullopt}},
    };
    // Collected before the project is moved away in the next line; afterwards there would be
    // nothing left to compare with.
    const std::vector<Route> routes = collect_routes(project.infra.network.routes);
    Getters g(std::move(project));

    // The pairs come in the link table's own order: compared as a set of texts.
    std::vector<std::string> pairs;
    // ordered_json keeps members as they were received. Plain json would sort port before track
    // and hide a wrong order in the reply.
    for (const auto& pair : nlohmann::ordered_json::parse(g.call_text("get_all_connections"))) pairs.push_back(pair.dump());
    std::ranges::sort(pairs);
    const auto port = [](TrackID track, PortID id) { return "{\"track\":" + std::to_string(track) + ",\"port\":" + std::to_string(id) + "}"; };
    std::vector<std::string> expected_pairs;
    // Writing i + 1 < size avoids size - 1, which would wrap round on an empty chain. Three tracks
    // give i = 0 and 1, and so four directed pairs.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const std::string a = port(chain[i], fixture::straight_b), b = port(chain[i + 1], fixture::straight_a);
        expected_pairs.push_back("[" + a + "," + b + "]");
        expected_pairs.push_back("[" + b + "," + a + "]");
    }
    std::ranges::sort(expected_pairs);
    EXPECT_EQ(pairs, expected_pairs);

    // Without a route the expected text would be a bare [] and the comparison would say nothing
    // about the members.
    ASSERT_FALSE(routes.empty());
    const auto end = [](const BlockEnd& e) {
        return "{\"block_id\":" + std::to_string(e.block_id) + ",\"side\":\"" + std::string(block_side_name(e.side)) + "\"}";
    };
    std::string expected_routes = "[";
    for (const Route& route : routes) {
        // A length above 1 means that a route already follows the opening bracket, so a comma is
        // due.
        if (expected_routes.size() > 1) expected_routes += ",";
        expected_routes += "{\"id\":" + std::to_string(route.id) + ",\"from\":" + end(route.from) + ",\"to\":" + end(route.to) + ",\"path\":[";
        for (std::size_t i = 0; i < route.path.size(); ++i) {
            // A step of the path is a bare pair, track id then path id, not an object with named
            // members.
            expected_routes += (i ? ",[" : "[") + std::to_string(route.path[i].track_id) + "," + std::to_string(route.path[i].path_id) + "]";
        }
        expected_routes += "]}";
    }
    expected_routes += "]";
    EXPECT_EQ(g.call_text("get_all_routes"), expected_routes);
    // An empty path would be written "path":[] so the double bracket proves that some route has at
    // least one step, and that the step form was really compared.
    EXPECT_NE(expected_routes.find("\"path\":[["), std::string::npos) << "a route through the middle track";

    // Whole speeds keep their decimal point, as in 30.0, and the empty table of blocks is still
    // written.
    EXPECT_EQ(g.call_text("get_speed_limits"), R"({"tracks":{"9":12.5,"10":30.0},"blocks":{},"diverging":{"2":15.0}})");
    // The stations keep the order of the project's list, not that of their ids. The unset Lenz
    // address is left out altogether, not written as null.
    EXPECT_EQ(g.call_text("get_hardware_config"),
              R"({"command_stations":[{"id":"z","kind":"Z21","host":"10.0.0.2","port":21105},)"
              R"({"id":"e","kind":"ECoS","host":"ecos.local","port":15471},)"
              R"({"id":"l","kind":"Lenz","serial_port":"/dev/ttyUSB0","xpressnet_address":30},)"
              R"({"id":"m","kind":"Lenz","serial_port":"/dev/ttyS1"}]})");
}

TEST(GetterCommands, TheAuditListsAndLogsEveryPortThatIsNotThere) {
    fixture::NetworkBuilder net;
    auto chain = net.chain(2);
    // The chain's first track has no port 999, which makes this end of the connection the fault
    // the audit must find.
    net.connect(fixture::at(chain[0], 999), fixture::at(chain[1], fixture::straight_a));
    rebuild_infrastructure(net.infra);
    Project project = fixtures::make_minimal_project();
    project.infra = std::move(net.infra);
    Getters g(std::move(project));

    // The log history is shared by the whole process and may already hold entries, so only the
    // growth is measured.
    const auto logged_before = log_history_snapshot().size();
    json issues = g.call("audit_infrastructure");
    // At least one, since the exact number is not the point here; the log must match whatever
    // number is reported.
    ASSERT_GE(issues.size(), 1u);
    EXPECT_EQ(issues[0].at("track_id"), chain[0]);
    EXPECT_EQ(issues[0].at("port_id"), 999);
    auto log = log_history_snapshot();
    // One log entry per issue and no others. As the newest entry must carry the message of the
    // last issue, this also ties the order of the log to that of the reply.
    ASSERT_EQ(log.size(), logged_before + issues.size());
    EXPECT_EQ(log.back().key, "log.infrastructure.connectivity_issue");
    EXPECT_EQ(log.back().severity, Severity::Error);
    EXPECT_EQ(log.back().params.at("message"), issues.back().at("message"));
}

TEST(GetterCommands, TheCatalogueAnswersEachRecordInItsOwnMemberOrder) {
    Project project = fixtures::make_minimal_project();
    build_track_catalogue(project.infra.catalogue);
    // A copy made before the project is moved; the iterators and references below point into it
    // and stay valid for the whole test.
    const CatalogueTables catalogue = project.infra.catalogue;
    Getters g(std::move(project));

    std::vector<DefinitionID> ids;
    for (const auto& [id, definition] : catalogue.definitions) ids.push_back(id);
    // Sorted here so that the comparison rests on the reply's ascending order and not on how the
    // table happens to be walked.
    std::ranges::sort(ids);
    EXPECT_EQ(g.call("get_track_definitions").get<std::vector<DefinitionID>>(), ids);

    auto generic = std::ranges::find_if(catalogue.definitions, [](const auto& entry) {
        return entry.second.vendor == TrackVendor::Generic;
    });
    // The iterator is followed in the next line, so a catalogue without a generic piece has to
    // stop the test here.
    ASSERT_NE(generic, catalogue.definitions.end());
    const TrackDefinition& piece = generic->second;
    std::string text = g.call_text("get_track_definition", {{"id", piece.id}});
    // The beginning of the raw text fixes the first three members in their order; the parsed form
    // below can only check values.
    EXPECT_TRUE(text.starts_with(R"({"id":)" + std::to_string(piece.id) + R"(,"vendor":"Generic","reference":)")) << text;
    json definition = json::parse(text);
    EXPECT_EQ(definition.at("ports").get<std::vector<PortID>>(), piece.ports);
    EXPECT_EQ(definition.at("paths").get<std::vector<PathID>>(), piece.paths);
    // A generic piece has neither scale nor series, and both members are still present with null.
    EXPECT_TRUE(definition.at("scale").is_null());
    EXPECT_TRUE(definition.at("series").is_null());

    // Looks for a path that depends on exactly one setting, so the reply's table of settings is
    // tested with something in it.
    auto diverging = std::ranges::find_if(catalogue.paths, [](const auto& entry) {
        return entry.second.required_settings.size() == 1;
    });
    ASSERT_NE(diverging, catalogue.paths.end());
    json path = g.call("get_path", {{"id", diverging->first}});
    EXPECT_EQ(path.at("from_port"), diverging->second.from_port);
    EXPECT_EQ(path.at("required_settings"), json(diverging->second.required_settings));
    // The opposite case: the piece's first path needs no setting and answers an empty object, not
    // null.
    EXPECT_EQ(g.call("get_path", {{"id", piece.paths.front()}}).at("required_settings"), json::object());

    const TrackPort& port = catalogue.ports.at(piece.ports.front());
    std::string port_text = g.call_text("get_port", {{"id", port.id}});
    EXPECT_EQ(json::parse(port_text),
              (json{{"id", port.id}, {"label", port.label}, {"position", {{"x", port.position.x}, {"y", port.position.y}}},
                    {"rotation", port.rotation}}));
    // The comparison above ignores member order, so the places of the names in the text are
    // compared: label, then position, then rotation.
    EXPECT_LT(port_text.find("\"label\""), port_text.find("\"position\""));
    EXPECT_LT(port_text.find("\"position\""), port_text.find("\"rotation\""));

    for (const char* command : {"get_track_definition", "get_path", "get_port"}) {
        // An id found in none of the three tables is answered with null as a success; a refusal
        // would already fail inside call_text.
        EXPECT_TRUE(g.call(command, {{"id", 1}}).is_null()) << command;
    }
}

// The one reply holds every record in id order, each exactly as its own getter writes it.
TEST(GetterCommands, TheWholeCatalogueIsAnsweredAtOnceAsEachRecordIsAlone) {
    Project project = fixtures::make_minimal_project();
    build_track_catalogue(project.infra.catalogue);
    const CatalogueTables catalogue = project.infra.catalogue;
    Getters g(std::move(project));
    ASSERT_FALSE(catalogue.definitions.empty());
    json whole = json::parse(g.call_text("get_track_catalogue"));
    const std::pair<const char*, const char*> tables[] = {
        {"definitions", "get_track_definition"}, {"paths", "get_path"}, {"ports", "get_port"}};
    // Read by the same index as tables, so the two lists must keep the same order: definitions,
    // paths, ports.
    const std::size_t sizes[] = {catalogue.definitions.size(), catalogue.paths.size(), catalogue.ports.size()};
    for (std::size_t t = 0; t < 3; ++t) {
        const auto& [member, getter] = tables[t];
        const json& list = whole.at(member);
        ASSERT_EQ(list.size(), sizes[t]) << member;
        for (std::size_t i = 1; i < list.size(); ++i) {
            // Strictly less, so an id that came twice would fail as well as one out of order.
            EXPECT_LT(list[i - 1].at("id").get<std::uint64_t>(), list[i].at("id").get<std::uint64_t>()) << member;
        }
        // First, middle and last record stand for the rest, which spares a call for every record.
        // A list of 9 entries would be sampled at 0, 4 and 8.
        for (std::size_t i : {std::size_t{0}, list.size() / 2, list.size() - 1}) {
            EXPECT_EQ(list[i], g.call(getter, {{"id", list[i].at("id")}})) << member << " " << i;
        }
    }
}

TEST(GetterCommands, TheDirtyFlagIsAnsweredAsItStands) {
    // Both values are tried, so a getter with a fixed answer would fail one of the two rounds.
    for (bool dirty : {false, true}) {
        Project project = fixtures::make_minimal_project();
        project.dirty = dirty;
        Getters g(std::move(project));
        EXPECT_EQ(g.call("is_project_dirty"), json(dirty));
    }
}

TEST(GetterCommands, TheCameraIsStoredAsTheViewSendsItAndMarksTheProjectChanged) {
    Getters g(fixtures::make_minimal_project());
    // Before a view has sent one, there is no camera and the answer is null.
    EXPECT_TRUE(g.call("get_camera_state").is_null());

    // Whole numbers and a member that is not part of the camera are mixed in on purpose, to see
    // what is kept.
    const json camera = {{"is_3d", false}, {"position", {1, 2.5, 20}}, {"target", {1, 2.5, 0}}, {"zoom", 30}, {"extra", 1}};
    EXPECT_TRUE(g.call("set_camera_state", {{"cameraState", camera}}).is_null());
    // The stored camera is typed: 20 comes back as 20.0, the unknown member extra is gone, and the
    // members have their fixed order.
    EXPECT_EQ(g.call_text("get_camera_state"), R"({"is_3d":false,"position":[1.0,2.5,20.0],"target":[1.0,2.5,0.0],"zoom":30.0})");
    EXPECT_EQ(g.call("is_project_dirty"), json(true));

    // Gives the error text, or an empty string both when the call was accepted and when no answer
    // came, so a non-empty result always means a refusal. It dispatches by itself because
    // call_text would fail the test on a refusal.
    const auto refused = [&](const json& value) {
        fake::CapturedReply captured;
        Invocation inv{"set_camera_state", {{"cameraState", value}}, g.app, captured.make()};
        g.dispatcher.dispatch(inv);
        return captured.answers->empty() || captured.answers->front().ok ? std::string() : captured.answers->front().text;
    };
    json without_zoom = camera;
    without_zoom.erase("zoom");
    // The text has to name the missing member, so that the sender can tell what was wrong.
    EXPECT_NE(refused(without_zoom).find("zoom"), std::string::npos);
    json long_position = camera;
    // Four numbers where three belong: the surplus must be refused, not cut off.
    long_position["position"] = {1, 2, 3, 4};
    EXPECT_FALSE(refused(long_position).empty());
    EXPECT_FALSE(refused(nullptr).empty());
    // The same text as after the accepted call. A camera written member by member before it was
    // fully checked could show here, for example with the position of a refused one.
    EXPECT_EQ(g.call_text("get_camera_state"), R"({"is_3d":false,"position":[1.0,2.5,20.0],"target":[1.0,2.5,0.0],"zoom":30.0})")
        << "a refused camera leaves the stored one";
}
