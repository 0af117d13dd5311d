/*
 * Runs the commands that add, move, join, trim, bend, measure and delete tracks against a project
 * with the built-in catalogue, and then the two path searches over the resulting network. A test
 * sends JSON through the harness, then reads the infrastructure directly and compares it with what
 * the recording listener and the undo stack hold. The serialised project is the yardstick for
 * "nothing changed" and for undo: a text taken before a command must equal the text after a
 * refusal, the step's snapshot, or the project after undo. Tests that count events clear the
 * recorder after their setup, since adding and joining tracks publishes too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "design/track_placement.hpp"
#include "fixtures/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "project/project_catalogue.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

// A harness whose project knows the built-in catalogue, with a recording listener.
struct Layout : fixtures::CommandHarness {
    // Holds what the infrastructure published since the layout was built: event names in order,
    // plus the tracks, connections and values that came with them.
    std::shared_ptr<fixture::RecordingListener> events;

    Layout() {
        // The catalogue has to be there before a track is added, because pieces are looked up in
        // it by vendor and reference. The recorder is attached after it, so the recording starts
        // with a project that is ready for commands.
        build_track_catalogue(open());
        events = fixture::record(open().infra);
    }

    Infrastructure& infra() { return open().infra; }

    const TrackDefinition& piece(TrackVendor vendor, std::string_view reference) {
        const TrackDefinition* definition = find_definition_by_reference(infra().catalogue, vendor, reference);
        EXPECT_NE(definition, nullptr) << reference;
        return *definition;
    }
    // Ports are picked by their place in the definition's list, which is how the tests avoid
    // writing catalogue ids. An index past the end throws from at().
    PortID port(TrackVendor vendor, std::string_view reference, std::size_t index) {
        return piece(vendor, reference).ports.at(index);
    }

    TrackID add(std::string_view vendor, std::string_view reference, json extra = json::object()) {
        json payload = {{"vendor", vendor}, {"reference", reference}, {"position", {0, 0}}, {"rotation", 0}};
        // Members of extra replace the defaults of the same name and add the others. With
        // {"position": {600, 200}} the piece lands there and still gets rotation 0.
        payload.update(extra);
        const auto answer = call("add_track_instance", payload);
        // GoogleTest allows a fatal ASSERT only in functions that return void, so a refusal is
        // noted with EXPECT here. The answer's value is then an error text, and converting it to
        // an id throws.
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.value.get<TrackID>();
    }
    // Straights added this way all lie on top of each other at the origin. That is enough for the
    // network tests, since connect_ports joins ports without asking that their ends meet.
    TrackID straight() { return add("Generic", "002"); }
    PortID straight_a() { return port(TrackVendor::Generic, "002", 0); }
    PortID straight_b() { return port(TrackVendor::Generic, "002", 1); }

    // Sends both ends in the array form, [track, port]. The ASSERT ends this helper and not the
    // test that called it, so a refused connection shows up as a failure here and again in the
    // checks that follow.
    void connect(PortReference a, PortReference b) {
        const auto answer = call("connect_ports", {{"a", {a.track, a.port}}, {"b", {b.track, b.port}}});
        ASSERT_TRUE(answer.ok) << answer.text;
    }
    // A connection is stored twice in port_links, once under each end. Both entries must be there
    // and point at each other, so a link that was removed or redirected on one side alone counts
    // as not linked.
    bool linked(PortReference a, PortReference b) {
        auto it = infra().network.port_links.find(a);
        auto back = infra().network.port_links.find(b);
        return it != infra().network.port_links.end() && it->second == b &&
               back != infra().network.port_links.end() && back->second == a;
    }
    // Looks at this port's own entry and not at entries that lead to it. To show that a connection
    // is gone, the tests ask for both ends.
    bool free(PortReference port) { return !infra().network.port_links.contains(port); }

    // Writes the whole project as JSON text. Undo snapshots are in the same form, so the two can
    // be compared as strings.
    std::string text() {
        std::string out;
        EXPECT_TRUE(open().write_json(out));
        return out;
    }
    // Matches the whole name: "tracks_changed+removed" is not counted as "tracks_changed".
    std::size_t count(std::string_view event) {
        return static_cast<std::size_t>(std::count(events->events.begin(), events->events.end(), event));
    }
};

std::vector<const Actuator*> actuators_of(const Infrastructure& infra, TrackID track) {
    std::vector<const Actuator*> found;
    for (const auto& [id, actuator] : infra.actuators.entities) {
        if (actuator.track_id == track) found.push_back(&actuator);
    }
    // Sorting by id makes the result independent of how the container is walked, and since ids are
    // handed out in role order it also puts the roles in order. The pointers lead into the
    // infrastructure's own entries, so they must not be used after those actuators are removed.
    std::ranges::sort(found, {}, &Actuator::id);
    return found;
}

}  // namespace

TEST(AddTrackInstance, GivesEachRoleOfThePieceOneActuatorInRoleOrder) {
    struct Case {
        const char* vendor;
        const char* reference;
        std::vector<std::string> roles;
    };
    const Case cases[] = {
        {"Peco", "SL-E391F", {"Motor"}},
        {"Peco", "SL-E390F", {"M1", "M2"}},
        {"Generic", "002", {}},
    };
    for (const Case& c : cases) {
        Layout h;
        h.straight();  // the new track is not the first one
        // The position goes in as an object here, while add() sends an array by default; the
        // command takes both forms.
        const TrackID id = h.add(c.vendor, c.reference, {{"position", {{"x", 12.5}, {"y", -3}}}, {"rotation", 30}});
        const TrackInstance* track = h.infra().tracks.find(id);
        ASSERT_NE(track, nullptr) << c.reference;
        const TrackDefinition* definition = find_definition(h.infra().catalogue, track->definition);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->reference, c.reference);
        // A new track starts on the first path its definition lists.
        EXPECT_EQ(track->active_path_id, definition->paths.front());
        EXPECT_EQ(track->position, (Point{12.5, -3}));
        EXPECT_EQ(track->rotation, 30.0);
        EXPECT_TRUE(track->port_offsets.empty());
        EXPECT_FALSE(track->real_length);
        EXPECT_FALSE(track->flexible_data);

        const auto actuators = actuators_of(h.infra(), id);
        ASSERT_EQ(actuators.size(), c.roles.size()) << c.reference;
        for (std::size_t i = 0; i < actuators.size(); ++i) {
            const Actuator& a = *actuators[i];
            EXPECT_EQ(a.role, c.roles[i]);
            // The label joins the track id and the role: role M2 on track 4 would read "Motor
            // 4/M2".
            EXPECT_EQ(a.label, "Motor " + std::to_string(id) + "/" + c.roles[i]);
            EXPECT_EQ(a.kind, ActuatorKind::Binary);
            EXPECT_EQ(a.state, "Straight");
            EXPECT_EQ(a.address, 0);
            EXPECT_FALSE(a.address_chosen);
            EXPECT_FALSE(a.is_inverted);
            EXPECT_TRUE(a.mapping.empty());
            if (i > 0) {
                EXPECT_EQ(a.id, actuators[i - 1]->id + 1) << "consecutive ids";
            }
        }
        // One event for each actuator made: two for SL-E390F and none for the plain piece. The
        // recorder is not cleared after the first straight, which works because that piece has no
        // roles and so adds no actuator events.
        EXPECT_EQ(h.count("actuator_changed"), c.roles.size());
        EXPECT_EQ(h.open().undo_stack.back().label, "history.add_track");
        EXPECT_TRUE(h.open().dirty);
    }
}

TEST(AddTrackInstance, StartsAFlexiblePieceWithTwoNodesOnItsPorts) {
    Layout h;
    const TrackID id = h.add("Peco", "SL-300F");
    const TrackDefinition& flex = h.piece(TrackVendor::Peco, "SL-300F");
    const Point a = find_port(h.infra().catalogue, flex.ports[0])->position;
    const Point b = find_port(h.infra().catalogue, flex.ports[1])->position;
    // The two nodes are expected on the piece's own ports, in the catalogue's coordinates. The
    // track itself is added at the origin without rotation, so nothing has to be transformed
    // before comparing.
    const auto& data = h.infra().tracks.find(id)->flexible_data;
    ASSERT_TRUE(data);
    ASSERT_EQ(data->path.size(), 2u);
    EXPECT_EQ(data->path[0].position, a);
    EXPECT_FALSE(data->path[0].left_handle);
    // Handles are absolute points, not offsets from their node. Each sits a third of the way to
    // the other node: with ports at 0 and 300 they would be at 100 and 200, which makes the cubic
    // curve a straight line. The handles that would point outwards, left of the first node and
    // right of the last, stay unset.
    EXPECT_EQ(data->path[0].right_handle, (Point{a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3}));
    EXPECT_EQ(data->path[1].position, b);
    EXPECT_EQ(data->path[1].left_handle, (Point{b.x + (a.x - b.x) / 3, b.y + (a.y - b.y) / 3}));
    EXPECT_FALSE(data->path[1].right_handle);
    // The curve is still straight, so its length is the distance between the two ports.
    EXPECT_NEAR(data->length, std::hypot(b.x - a.x, b.y - a.y), 1e-9);
}

TEST(AddTrackInstance, RaisesEveryPortToAnAltitudeOtherThanZero) {
    struct Case {
        json altitude;
        std::optional<double> stored;
    };
    // Zero and null both store nothing, so an unraised track has no altitude entries at all.
    // 12.3456 becomes 12.346, rounded to three decimals, and a negative altitude is kept like any
    // other.
    const Case cases[] = {{0, std::nullopt}, {nullptr, std::nullopt}, {12.3456, 12.346}, {-4.5, -4.5}};
    for (const char* command : {"add_track_instance", "place_track_instance"}) {
        for (const Case& c : cases) {
            Layout h;
            // One payload serves both commands. The empty connections list is there for
            // place_track_instance, and add_track_instance accepts the payload with it.
            json payload = {{"vendor", "Generic"}, {"reference", "020"}, {"position", {0, 0}}, {"rotation", 0},
                            {"altitude", c.altitude}, {"connections", json::array()}};
            const auto answer = h.call(command, payload);
            ASSERT_TRUE(answer.ok) << answer.text;
            const TrackInstance& track = *h.infra().tracks.find(answer.value.get<TrackID>());
            if (!c.stored) {
                EXPECT_TRUE(track.port_altitudes.empty()) << command << " " << c.altitude;
                continue;
            }
            // The piece has three ports, and each must have an entry of its own with the same
            // altitude.
            ASSERT_EQ(track.port_altitudes.size(), 3u) << command;
            for (const auto& [port, altitude] : track.port_altitudes) EXPECT_DOUBLE_EQ(altitude, *c.stored) << command;
        }
    }
}

// Where each command leaves its undo step when it is refused: record first (the step stays and
// restores the unchanged project) or withdrawn (place_track_instance takes it back).
TEST(TrackCommands, RefusedCommandsLeaveTheirUndoStepAsRecordedOrWithdrawn) {
    struct Case {
        const char* command;
        json payload;
        const char* error;
        const char* label;  // null: the step was withdrawn
    };
    const json unknown_piece = {{"vendor", "Peco"}, {"reference", "NOPE-1"}, {"position", {0, 0}}, {"rotation", 0}};
    json placed = unknown_piece;
    placed["connections"] = json::array();
    const Case cases[] = {
        {"add_track_instance", unknown_piece, "Definition not found: Peco reference NOPE-1", "history.add_track"},
        {"place_track_instance", placed, "Definition not found: Peco reference NOPE-1", nullptr},
        {"delete_track_instance", {{"id", 99}}, "Track not found", "history.delete_track"},
        {"update_track_instance", {{"id", 99}, {"position", {1, 2}}, {"rotation", 5}}, "Track not found",
         "history.move_track"},
        {"disconnect_track", {{"id", 99}}, "Track not found", "history.disconnect_track"},
        {"delete_track_instances", {{"ids", json::array()}}, "No track given", "history.delete_track"},
        {"delete_track_instances", {{"ids", {99}}}, "Track not found: 99", "history.delete_track"},
        {"update_track_instances", {{"moves", json::array()}}, "No track given", "history.move_track"},
        {"update_track_instances", {{"moves", {{{"id", 99}, {"position", {1, 2}}, {"rotation", 5}}}}},
         "Track not found: 99", "history.move_track"},
        {"update_track_offsets", {{"id", 99}, {"offsets", {{"1", 2.0}}}}, "Track not found", "history.trim_track"},
        {"set_tracks_real_length", {{"ids", json::array()}, {"total", 10}}, "No track given",
         "history.set_real_length"},
        {"set_tracks_real_length", {{"ids", {99}}, {"total", 10}}, "Track not found: 99", "history.set_real_length"},
        {"update_flexible_track_path", {{"id", 99}, {"path", json::array()}, {"commit", true}}, "Track not found",
         "history.edit_flexible_track"},
        {"update_flexible_track_path", {{"id", 99}, {"path", json::array()}, {"commit", false}}, "Track not found",
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh layout for each case keeps the step of one refusal out of the next. The straight
        // gives the project something to lose, and its "history.add_track" step is the one that
        // must be back on top after a withdrawal.
        Layout h;
        h.straight();
        // Adding the straight set the flag. It has to be cleared here, or the check after the
        // refusal could not tell whether the command set it.
        h.open().dirty = false;
        const std::string before = h.text();
        const std::size_t steps = h.open().undo_stack.size();
        h.shell->menu_changes.clear();

        const auto answer = h.call(c.command, c.payload);
        EXPECT_FALSE(answer.ok) << c.command;
        EXPECT_EQ(answer.value, c.error) << c.command;
        EXPECT_FALSE(h.open().dirty) << c.command << ": a refusal leaves the dirty flag alone";
        EXPECT_EQ(h.text(), before) << c.command;
        // A null label also covers update_flexible_track_path with commit false, which records no
        // step even when it succeeds. With commit true the same refusal leaves its step behind.
        if (c.label) {
            ASSERT_EQ(h.open().undo_stack.size(), steps + 1) << c.command;
            EXPECT_EQ(h.open().undo_stack.back().label, c.label);
            // The snapshot is taken before the command does its work, so undoing the step of a
            // refused command gives back the same project.
            EXPECT_EQ(h.open().undo_stack.back().snapshot, before) << c.command << ": the step restores the project";
        } else {
            EXPECT_EQ(h.open().undo_stack.size(), steps) << c.command;
            EXPECT_EQ(h.open().undo_stack.back().label, "history.add_track") << c.command;
        }
    }
}

TEST(PlaceTrackInstance, WithdrawingItsStepRefreshesTheEditMenuFromTheLastSteps) {
    Layout h;
    h.straight();
    // Leaves in the list just the menu changes of the refused command, not those of adding the
    // straight.
    h.shell->menu_changes.clear();
    const auto answer = h.call("place_track_instance", {{"vendor", "Generic"}, {"reference", "999"},
                                                        {"position", {0, 0}}, {"rotation", 0},
                                                        {"connections", json::array()}});
    ASSERT_FALSE(answer.ok);
    ASSERT_FALSE(h.shell->menu_changes.empty());
    // The last refresh names the step still on top: the added straight.
    const auto undo_text = std::find_if(h.shell->menu_changes.rbegin(), h.shell->menu_changes.rend(),
                                        [](const std::string& change) { return change.starts_with("undo text"); });
    // The search runs from the end because the menu may be refreshed more than once during the
    // command: recording the step and withdrawing it can both change it, and what the user is left
    // with is the last text.
    ASSERT_NE(undo_text, h.shell->menu_changes.rend());
    EXPECT_NE(undo_text->find("Add"), std::string::npos) << *undo_text;
}

TEST(PlaceTrackInstance, JoinsTheNewPieceToTheTracksStillThereAndSkipsTheOthers) {
    Layout h;
    const TrackID kept = h.straight();
    const TrackID gone = h.straight();
    ASSERT_TRUE(h.call("delete_track_instance", {{"id", gone}}).ok);
    const PortID a = h.straight_a(), b = h.straight_b();

    // An entry pairs a port already in the layout with a port of the new piece, in that order. The
    // new piece has no id yet, so its side is a bare port id. The first entry gives the existing
    // port as an array, the second as an object.
    const auto answer = h.call("place_track_instance",
                               {{"vendor", "Generic"}, {"reference", "002"}, {"position", {100, 0}}, {"rotation", 0},
                                {"connections", {{{kept, b}, a}, {{{"track", gone}, {"port", b}}, b}}}});
    ASSERT_TRUE(answer.ok) << answer.text;
    const TrackID placed = answer.value.get<TrackID>();
    EXPECT_TRUE(h.linked({kept, b}, {placed, a}));
    // This port was meant for the deleted track. That entry is skipped without refusing the
    // command, so the port stays free and just one connectivity record is made.
    EXPECT_TRUE(h.free({placed, b}));
    EXPECT_EQ(h.infra().connectivities.entities.size(), 1u);
    EXPECT_EQ(h.open().undo_stack.back().label, "history.add_track");
}

TEST(ConnectPorts, RelinkingAPortDropsItsOldConnection) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight(), c = h.straight();
    const PortID pa = h.straight_b(), pin = h.straight_a();
    // The first connection takes up the port that the second one will claim. Track c must then end
    // up free, not still pointing at a port that now leads elsewhere.
    h.connect({a, pa}, {c, pin});
    h.events->connections.clear();
    h.connect({a, pa}, {b, pin});

    EXPECT_TRUE(h.linked({a, pa}, {b, pin}));
    EXPECT_TRUE(h.free({c, pin}));
    ASSERT_EQ(h.infra().connectivities.entities.size(), 1u);
    const Connectivity& record = h.infra().connectivities.entities.begin()->second;
    // The record keeps the order of the command's arguments, "a" first. The replaced connection
    // leaves no record behind, so there is one in total.
    EXPECT_EQ(record.a, (PortReference{a, pa}));
    EXPECT_EQ(record.b, (PortReference{b, pin}));

    ASSERT_FALSE(h.events->connections.empty());
    // The last publication is the one that matters, as it is the state listeners end up with. It
    // holds the connection twice, once from each end, and the loop accepts the two in either
    // order.
    const auto& published = h.events->connections.back();
    ASSERT_EQ(published.size(), 2u) << "the one connection, from both ends";
    for (const auto& [from, to] : published) {
        EXPECT_TRUE((from == PortReference{a, pa} && to == PortReference{b, pin}) ||
                    (from == PortReference{b, pin} && to == PortReference{a, pa}));
    }
    EXPECT_EQ(h.open().undo_stack.back().label, "history.connect_tracks");
}

TEST(DisconnectPorts, UnlinksTheFirstPortWhateverItLedToAndRecomputesTheRoutes) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight(), c = h.straight();
    h.connect({a, h.straight_b()}, {b, h.straight_a()});
    // Builds a chain a-b-c, so that cutting the first joint can be seen to leave the second one
    // alone.
    h.connect({b, h.straight_b()}, {c, h.straight_a()});
    h.open().dirty = false;
    h.events->events.clear();

    // "b" names another port: only "a" counts.
    ASSERT_TRUE(h.call("disconnect_ports", {{"a", {a, h.straight_b()}}, {"b", {{"track", 0}, {"port", 0}}}}).ok);
    EXPECT_TRUE(h.free({a, h.straight_b()}));
    EXPECT_TRUE(h.free({b, h.straight_a()}));
    EXPECT_TRUE(h.linked({b, h.straight_b()}, {c, h.straight_a()}));
    EXPECT_EQ(h.infra().connectivities.entities.size(), 1u);
    EXPECT_EQ(h.count("routes_changed"), 1u);

    // A free port: nothing unlinked, but the step, the dirty flag and the routes all the same.
    h.open().dirty = false;
    h.events->events.clear();
    const std::size_t steps = h.open().undo_stack.size();
    ASSERT_TRUE(h.call("disconnect_ports", {{"a", {a, h.straight_b()}}, {"b", {a, h.straight_b()}}}).ok);
    // Disconnecting a port that is already free is accepted as a command in its own right: it
    // costs an undo step and recomputes the routes, but publishes no connections because none
    // changed.
    EXPECT_EQ(h.open().undo_stack.size(), steps + 1);
    EXPECT_EQ(h.open().undo_stack.back().label, "history.disconnect_tracks");
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.count("routes_changed"), 1u);
    EXPECT_EQ(h.count("connections_changed"), 0u);
}

TEST(DisconnectTrack, FreesEveryPortOfTheTrackAndRecomputesRoutesOnce) {
    Layout h;
    const TrackID left = h.straight(), middle = h.straight(), right = h.straight();
    h.connect({left, h.straight_b()}, {middle, h.straight_a()});
    h.connect({middle, h.straight_b()}, {right, h.straight_a()});
    h.events->events.clear();

    ASSERT_TRUE(h.call("disconnect_track", {{"id", middle}}).ok);
    EXPECT_TRUE(h.infra().network.port_links.empty());
    EXPECT_TRUE(h.infra().connectivities.entities.empty());
    EXPECT_EQ(h.count("routes_changed"), 1u);
    // Two links are dropped and the connections are published twice, while the routes are computed
    // a single time for the whole command. The track itself stays in the project.
    EXPECT_EQ(h.count("connections_changed"), 2u);
    EXPECT_NE(h.infra().tracks.find(middle), nullptr);
}

TEST(UpdateTrackInstance, MovesTheTrackAndLeavesItsLinks) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight();
    h.connect({a, h.straight_b()}, {b, h.straight_a()});
    h.events->events.clear();
    ASSERT_TRUE(h.call("update_track_instance", {{"id", b}, {"position", {{"x", 400}, {"y", 50}}}, {"rotation", 90}}).ok);
    const TrackInstance& moved = *h.infra().tracks.find(b);
    EXPECT_EQ(moved.position, (Point{400, 50}));
    EXPECT_EQ(moved.rotation, 90.0);
    // Links are kept by port and not worked out from geometry. The move to (400, 50) with a turn
    // of 90 degrees therefore leaves the joint in place even though the ends do not meet.
    EXPECT_TRUE(h.linked({a, h.straight_b()}, {b, h.straight_a()}));
    // The complete list is compared, so a route or connection event would fail the test: a move
    // does not change the network.
    EXPECT_EQ(h.events->events, std::vector<std::string>{"tracks_changed"});
    EXPECT_EQ(h.open().undo_stack.back().label, "history.move_track");
}

TEST(DeleteTrackInstances, RemovesTheWholeBatchAsOneUndoStep) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight(), c = h.straight(), kept = h.straight();
    h.connect({a, h.straight_b()}, {b, h.straight_a()});
    // Joins one track of the batch to a track outside it. Its neighbour must survive the deletion
    // with its port free.
    h.connect({c, h.straight_b()}, {kept, h.straight_a()});
    const std::string before = h.text();
    const std::size_t steps = h.open().undo_stack.size();

    // A repeated id is the same track, not a second one that is missing.
    ASSERT_TRUE(h.call("delete_track_instances", {{"ids", {c, a, b, a}}}).ok);
    EXPECT_EQ(h.infra().tracks.find(a), nullptr);
    EXPECT_EQ(h.infra().tracks.find(b), nullptr);
    EXPECT_EQ(h.infra().tracks.find(c), nullptr);
    EXPECT_NE(h.infra().tracks.find(kept), nullptr);
    EXPECT_TRUE(h.free({kept, h.straight_a()}));
    // Three tracks go with a single step, so one undo has to restore the tracks and both
    // connections together.
    EXPECT_EQ(h.open().undo_stack.size(), steps + 1);

    ASSERT_TRUE(h.call("undo").ok);
    EXPECT_EQ(h.text(), before) << "one undo brings all three back with their links";
}

TEST(TrackBatches, OneMissingTrackRefusesTheWholeBatch) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight();
    h.connect({a, h.straight_b()}, {b, h.straight_a()});
    const std::string before = h.text();
    // A valid move put in front of the missing track. If moves were applied while the list is
    // being read, track a would be left at (5, 5) and the text comparison would fail.
    const json move_a = {{"id", a}, {"position", {5, 5}}, {"rotation", 0}};
    struct Case {
        const char* command;
        json payload;
    };
    // The missing track 99 appears in the middle of the ids, in a second move, and in the last
    // case just in the link list, behind a valid move and a valid unlink. All of these have to be
    // looked up before the first change.
    const Case cases[] = {
        {"delete_track_instances", {{"ids", {a, 99, b}}}},
        {"update_track_instances", {{"moves", {move_a, {{"id", 99}, {"position", {1, 2}}, {"rotation", 5}}}}}},
        {"update_track_instances",
         {{"moves", {move_a}}, {"unlink", {{{a, h.straight_b()}, {b, h.straight_a()}}}}, {"link", {{{a, 1}, {99, 1}}}}}},
    };
    // One layout serves all cases, since a refused batch must leave the project as it was for the
    // next one.
    for (const Case& c : cases) {
        const auto answer = h.call(c.command, c.payload);
        EXPECT_FALSE(answer.ok) << c.command;
        EXPECT_EQ(answer.value, "Track not found: 99") << c.command;
        EXPECT_EQ(h.text(), before) << c.command << ": nothing done in part";
    }
}

TEST(UpdateTrackInstances, MovesUnlinksAndLinksAsOneUndoStep) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight(), c = h.straight();
    const PortID pa = h.straight_a(), pb = h.straight_b();
    h.connect({a, pb}, {b, pa});
    const std::string before = h.text();
    const std::size_t steps = h.open().undo_stack.size();

    // Tracks b and c move 100 apart, the length of a straight, as a group dragged away from track
    // a would.
    const json moves = {{{"id", b}, {"position", {{"x", 400}, {"y", 50}}}, {"rotation", 90}},
                        {{"id", c}, {"position", {{"x", 500}, {"y", 50}}}, {"rotation", 90}}};
    const auto answer = h.call("update_track_instances", {{"moves", moves},
                                                          // The page sends its port references as objects.
                                                          {"unlink", {{{{"track", a}, {"port", pb}}, {{"track", b}, {"port", pa}}}}},
                                                          {"link", {{{b, pb}, {c, pa}}}}});
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(h.infra().tracks.find(b)->position, (Point{400, 50}));
    EXPECT_EQ(h.infra().tracks.find(c)->rotation, 90.0);
    // The same command drops the joint a-b and makes the joint b-c. Both show in the network
    // afterwards, and together with the moves they take one undo step.
    EXPECT_TRUE(h.free({a, pb}));
    EXPECT_TRUE(h.linked({b, pb}, {c, pa}));
    EXPECT_EQ(h.open().undo_stack.size(), steps + 1);
    EXPECT_EQ(h.open().undo_stack.back().label, "history.move_track");

    ASSERT_TRUE(h.call("undo").ok);
    EXPECT_EQ(h.text(), before);
}

TEST(UpdateTrackOffsets, UnlinksOnlyThePortsWhoseTrimChanged) {
    Layout h;
    const TrackID a = h.straight(), b = h.straight(), c = h.straight();
    const PortID pa = h.straight_a(), pb = h.straight_b();
    h.connect({a, pb}, {b, pa});
    h.connect({b, pb}, {c, pa});
    // Sends the complete set of trims for track b. The set replaces the stored one, so a port left
    // out of it loses its trim.
    const auto trim = [&](json offsets) {
        const auto answer = h.call("update_track_offsets", {{"id", b}, {"offsets", offsets}});
        ASSERT_TRUE(answer.ok) << answer.text;
    };
    // Port ids are written as strings because they are the keys of a JSON object.
    trim({{std::to_string(pa), 5.0}, {std::to_string(pb), 7.5}});
    EXPECT_TRUE(h.free({b, pa})) << "trimmed";
    EXPECT_TRUE(h.free({b, pb})) << "trimmed";

    // The first trim cut both joints, so they are made again before the next call. With the trims
    // already at 5.0 and 7.5, the same values count as no change and the joints must hold.
    h.connect({a, pb}, {b, pa});
    h.connect({b, pb}, {c, pa});
    trim({{std::to_string(pa), 5.0}, {std::to_string(pb), 7.5}});
    EXPECT_TRUE(h.linked({a, pb}, {b, pa})) << "the same trims unlink nothing";
    EXPECT_TRUE(h.linked({b, pb}, {c, pa}));

    // Port pa goes from 5.0 to no trim, which is a change and frees it. Port pb keeps 7.5 and
    // stays linked.
    trim({{std::to_string(pb), 7.5}});
    EXPECT_TRUE(h.free({b, pa})) << "a trim removed";
    EXPECT_TRUE(h.linked({b, pb}, {c, pa}));
    const auto& offsets = h.infra().tracks.find(b)->port_offsets;
    EXPECT_EQ(offsets, (std::unordered_map<PortID, double>{{pb, 7.5}}));
    EXPECT_EQ(h.open().undo_stack.back().label, "history.trim_track");
}

TEST(DeleteTrackInstance, TakesATurnoutsActuatorsLinksAndLimitsWithIt) {
    Layout h;
    const TrackID before = h.straight();
    const TrackID turnout = h.add("Peco", "SL-E390F");  // two motors
    const TrackID after = h.straight();
    const TrackDefinition& slip = h.piece(TrackVendor::Peco, "SL-E390F");
    h.connect({before, h.straight_b()}, {turnout, slip.ports[0]});
    h.connect({turnout, slip.ports[1]}, {after, h.straight_a()});
    // The limits are written straight into the maps, not through the commands, which publishes
    // nothing and adds no undo steps. The limit of the track after the turnout is there to show
    // that deletion removes the turnout's entries and no others.
    h.infra().speed_limits.tracks[turnout] = 40;
    h.infra().speed_limits.diverging[turnout] = 20;
    h.infra().speed_limits.tracks[after] = 60;
    h.events->events.clear();

    ASSERT_TRUE(h.call("delete_track_instance", {{"id", turnout}}).ok);
    EXPECT_EQ(h.infra().tracks.find(turnout), nullptr);
    EXPECT_TRUE(actuators_of(h.infra(), turnout).empty());
    EXPECT_EQ(h.count("actuator_removed"), 2u);
    EXPECT_TRUE(h.infra().network.port_links.empty()) << "the neighbours' ports are free";
    EXPECT_TRUE(h.infra().connectivities.entities.empty());
    EXPECT_EQ(h.infra().speed_limits.tracks, (std::map<TrackID, double>{{after, 60}}));
    EXPECT_TRUE(h.infra().speed_limits.diverging.empty());
    // The turnout had two links, yet deletion publishes the connections once, whereas
    // disconnect_track publishes them for each link it drops.
    EXPECT_EQ(h.count("connections_changed"), 1u);
    EXPECT_EQ(h.count("tracks_changed+removed"), 1u);
    // Finds the first value published under this key. It must already show the map without the
    // turnout, so listeners are not left with a limit for a track that is gone.
    const auto limits = std::ranges::find(h.events->values, "infra.speedLimits",
                                          &std::pair<std::string, json>::first);
    ASSERT_NE(limits, h.events->values.end());
    EXPECT_EQ(limits->second["tracks"], json({{std::to_string(after), 60}}));
    EXPECT_EQ(h.open().undo_stack.back().label, "history.delete_track");
}

TEST(SetTracksRealLength, SharesTheTotalOverTheDrawnLengths) {
    Layout h;
    const TrackID short_one = h.straight();  // drawn 100
    const TrackID flex = h.add("Peco", "SL-300F");
    ASSERT_TRUE(h.call("update_flexible_track_path",
                       {{"id", flex}, {"path", {{{"position", {0, 0}}}, {{"position", {300, 0}}}}}, {"commit", true}})
                    .ok);
    const auto real_length = [&](TrackID id) { return h.infra().tracks.find(id)->real_length; };

    // The drawn lengths are 100 and 300, 400 in all, so a total of 500 scales them by 1.25 to 125
    // and 375. The flexible track is named twice but counts once; counted twice, the drawn sum
    // would be 700 and the straight would get about 71.
    ASSERT_TRUE(h.call("set_tracks_real_length", {{"ids", {flex, short_one, flex}}, {"total", 500}}).ok);
    EXPECT_EQ(real_length(short_one), 125.0);
    EXPECT_EQ(real_length(flex), 375.0);
    ASSERT_FALSE(h.events->tracks.empty());
    ASSERT_EQ(h.events->tracks.back().size(), 2u) << "one publication, the repeated id once";
    // The straight comes first in the publication although the command named the flexible track
    // first.
    EXPECT_EQ(h.events->tracks.back()[0].id, short_one);

    // Refusals change no length.
    struct Refusal {
        json total;
        const char* error;
    };
    const Refusal refusals[] = {
        {0, "A real length must be positive"},
        {-3, "A real length must be positive"},
        {1e7, "A real length must be at most 1000000 mm"},
    };
    // The lengths are still 125 and 375 from the accepted call. A refused total must neither
    // overwrite them nor clear them, and that includes zero, which is an error here and not a way
    // to remove a length.
    for (const Refusal& r : refusals) {
        const auto answer = h.call("set_tracks_real_length", {{"ids", {short_one, flex}}, {"total", r.total}});
        EXPECT_FALSE(answer.ok) << r.total;
        EXPECT_EQ(answer.value, r.error);
        EXPECT_EQ(real_length(short_one), 125.0) << r.total;
        EXPECT_EQ(real_length(flex), 375.0) << r.total;
    }

    // Null is the way to remove a real length, and it clears every track in the list.
    ASSERT_TRUE(h.call("set_tracks_real_length", {{"ids", {short_one, flex}}, {"total", nullptr}}).ok);
    EXPECT_FALSE(real_length(short_one));
    EXPECT_FALSE(real_length(flex));
}

TEST(SetTracksRealLength, RefusesPiecesThatCannotTakeOne) {
    Layout h;
    const TrackID straight = h.straight();
    // This piece has a straight and a diverging path, so there is no single drawn length to scale.
    const TrackID turnout = h.add("Generic", "020");
    const TrackID flex = h.add("Peco", "SL-300F");
    // A flexible track drawn with no length leaves nothing to share, with or without a total.
    ASSERT_TRUE(h.call("update_flexible_track_path",
                       {{"id", flex}, {"path", {{{"position", {0, 0}}}}}, {"commit", true}}).ok);
    struct Case {
        json ids;
        json total;
        std::string error;
    };
    const Case cases[] = {
        {{straight, turnout}, 300,
         "Track " + std::to_string(turnout) + " has more than one path: it cannot take a real length"},
        {{flex}, 300, "A real length must be positive"},
        {{flex}, nullptr, "A real length must be positive"},
        {{straight, 77}, 300, "Track not found: 77"},
    };
    // The plain straight comes first in two of the lists and could take a length by itself. It
    // must stay without one, because a single unsuitable or missing track refuses the whole list.
    for (const Case& c : cases) {
        const auto answer = h.call("set_tracks_real_length", {{"ids", c.ids}, {"total", c.total}});
        EXPECT_FALSE(answer.ok) << c.ids;
        EXPECT_EQ(answer.value, c.error);
        EXPECT_FALSE(h.infra().tracks.find(straight)->real_length) << c.ids;
    }
}

TEST(UpdateFlexibleTrackPath, StoresTheNodesWithTheirLengthWithoutTouchingTheNetwork) {
    Layout h;
    const TrackID before = h.straight();
    const TrackID flex = h.add("Peco", "SL-300F");
    const PortID flex_a = h.port(TrackVendor::Peco, "SL-300F", 0);
    h.connect({before, h.straight_b()}, {flex, flex_a});
    h.events->events.clear();
    const std::size_t steps = h.open().undo_stack.size();
    // Taken after the connection is made, so the snapshot checked below includes the link as well
    // as the old shape.
    const std::string before_drag = h.text();

    // The first call of a drag commits, in the object form of the nodes.
    ASSERT_TRUE(h.call("update_flexible_track_path",
                       {{"id", flex},
                        {"path", {{{"position", {0, 0}}, {"right_handle", {100, 0}}, {"left_handle", nullptr}},
                                  {{"position", {{"x", 100}, {"y", 100}}}, {"left_handle", {0, 100}}}}},
                        {"commit", true}})
                    .ok);
    ASSERT_EQ(h.open().undo_stack.size(), steps + 1);
    EXPECT_EQ(h.open().undo_stack.back().label, "history.edit_flexible_track");
    EXPECT_EQ(h.open().undo_stack.back().snapshot, before_drag);
    // The handles bend the curve into an S between (0, 0) and (100, 100), which makes it longer
    // than the direct distance of 141.42. The right handle of the first node is the point (100, 0)
    // itself, not an offset.
    EXPECT_NEAR(h.infra().tracks.find(flex)->flexible_data->length, 167.5644, 5e-5);

    // Later calls, in the array form: no step, but dirty, the title and "infra-updated".
    h.open().dirty = false;
    h.shell->titles.clear();
    ASSERT_TRUE(h.call("update_flexible_track_path",
                       {{"id", flex}, {"path", {{{0, 0}, nullptr, nullptr}, {{100, 100}, nullptr, nullptr}}},
                        {"commit", false}})
                    .ok);
    // With commit false the shape is replaced without a new step, so a whole drag is undone by the
    // step of its first call.
    EXPECT_EQ(h.open().undo_stack.size(), steps + 1);
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.shell->titles, std::vector<std::string>{"Velmora - Untitled*"});
    const auto names = h.event_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "infra-updated"), 1);

    const TrackInstance& track = *h.infra().tracks.find(flex);
    // Without handles the segment is straight: 100 times the square root of 2. The handles of the
    // first call are gone, because a path replaces the stored one whole.
    EXPECT_NEAR(track.flexible_data->length, 141.4214, 5e-5);
    ASSERT_EQ(track.flexible_data->path.size(), 2u);
    EXPECT_FALSE(track.flexible_data->path[0].right_handle);
    EXPECT_TRUE(h.linked({before, h.straight_b()}, {flex, flex_a})) << "links stay";
    EXPECT_EQ(h.events->events, (std::vector<std::string>{"tracks_changed", "tracks_changed"}))
        << "only the track is published: no routes, no connections";
}

TEST(UpdateFlexibleTrackPath, ADragThatMovesAnEndFromOnePortToAnotherIsOneUndoStep) {
    Layout h;
    const TrackID before = h.straight();
    const TrackID other = h.add("Generic", "002", {{"position", {600, 200}}});
    const TrackID flex = h.add("Peco", "SL-300F");
    const PortID flex_a = h.port(TrackVendor::Peco, "SL-300F", 0);
    h.connect({before, h.straight_b()}, {flex, flex_a});
    // Both counted and snapshot after the end has been joined to its first port, so undoing the
    // drag means getting that joint back.
    const std::size_t steps = h.open().undo_stack.size();
    const std::string before_drag = h.text();
    const json bent = {{{"position", {0, 0}}}, {{"position", {300, 100}}}};

    // The end leaves its port with the first update and is dropped on the other track's port.
    ASSERT_TRUE(h.call("update_flexible_track_path", {{"id", flex},
                                                     {"path", bent},
                                                     {"commit", true},
                                                     {"unlink", {{{"track", flex}, {"port", flex_a}}}}})
                    .ok);
    // The unlink list names single ports of the track being edited, not pairs of ports as in
    // update_track_instances. Freeing the flexible end frees its neighbour too.
    EXPECT_TRUE(h.free({before, h.straight_b()}));
    ASSERT_TRUE(h.call("update_flexible_track_path",
                       {{"id", flex},
                        {"path", bent},
                        {"commit", false},
                        {"link", {{{{"track", other}, {"port", h.straight_a()}}, {{"track", flex}, {"port", flex_a}}}}}})
                    .ok);
    EXPECT_TRUE(h.linked({other, h.straight_a()}, {flex, flex_a}));
    // The second call changes the network as well as the shape but does not commit. It falls under
    // the first call's step, whose snapshot still holds the joint to the track the end came from.
    ASSERT_EQ(h.open().undo_stack.size(), steps + 1);
    EXPECT_EQ(h.open().undo_stack.back().snapshot, before_drag) << "one step holds the shape and the link before";

    // Refused whole before anything changes: another track's end, or a link to no track.
    const json refusals[] = {
        {{"unlink", {{{"track", before}, {"port", h.straight_b()}}}}},
        {{"link", {{{{"track", 99}, {"port", 1}}, {{"track", flex}, {"port", flex_a}}}}}},
    };
    const std::string dropped = h.text();
    for (const json& extra : refusals) {
        json payload = {{"id", flex}, {"path", {{{"position", {0, 0}}}, {{"position", {10, 0}}}}}, {"commit", true}};
        payload.update(extra);
        EXPECT_FALSE(h.call("update_flexible_track_path", payload).ok) << extra;
        EXPECT_EQ(h.text(), dropped) << extra;
        // These requests ask to commit, yet leave no step. That differs from an unknown track id
        // with commit true, where the step stays on the stack.
        EXPECT_EQ(h.open().undo_stack.size(), steps + 1) << extra;
    }
}

TEST(UpdateFlexibleTrackPath, RefusesMalformedNodesBeforeAnythingHappens) {
    const json cases[] = {
        json::array({json::object({{"left_handle", {0, 0}}})}),                          // no position
        json::array({json::array({json::array({0, 0}), nullptr})}),                        // two elements
        json::array({json::object({{"position", {0, 0}}, {"right_handle", "east"}})}),  // not a point
    };
    for (const json& path : cases) {
        Layout h;
        const TrackID flex = h.add("Peco", "SL-300F");
        const std::size_t steps = h.open().undo_stack.size();
        const auto answer = h.call("update_flexible_track_path", {{"id", flex}, {"path", path}, {"commit", true}});
        // The path is parsed before the command runs, so a malformed node is reported as an
        // invalid argument and does not reach the undo stack, even with commit true. The length of
        // the list is no concern here: one node is accepted elsewhere, but it needs a position
        // that can be read.
        EXPECT_FALSE(answer.ok) << path;
        EXPECT_TRUE(answer.value.get<std::string>().starts_with("invalid args `path` for command "
                                                                "`update_flexible_track_path`"))
            << answer.value;
        EXPECT_EQ(h.open().undo_stack.size(), steps);
    }
}

TEST(UpdateFlexibleTrackPath, RefusesAShapeTooLargeToMeasure) {
    Layout h;
    const TrackID flex = h.add("Peco", "SL-300F");
    // Both coordinates are finite doubles, but their distance, 2e308, is beyond the largest double
    // of about 1.8e308 and becomes infinite. The request must be refused and the stored length
    // left as it was.
    const double length_before = h.infra().tracks.find(flex)->flexible_data->length;
    const auto answer = h.call("update_flexible_track_path",
                               {{"id", flex}, {"path", {{{"position", {-1e308, 0}}}, {{"position", {1e308, 0}}}}},
                                {"commit", false}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(h.infra().tracks.find(flex)->flexible_data->length, length_before);
}

// A turnout whose straight and diverging legs are joined by a loop of two straights, and a spur
// of one straight at its points:
//
//   spur a-b -- common T straight -- a L1 b -- a L2 b -- diverging T
TEST(FindTrackPath, SearchesTheNetworkOrStaysOnOneTrack) {
    Layout h;
    const TrackDefinition& turnout_piece = h.piece(TrackVendor::Generic, "020");
    const PortID common = turnout_piece.ports[0], straight_leg = turnout_piece.ports[1],
                 diverging_leg = turnout_piece.ports[2];
    // The first path joins the common port to the straight leg, the second joins it to the
    // diverging leg. No path joins the two legs directly.
    const PathID straight_path = turnout_piece.paths[0], diverging_path = turnout_piece.paths[1];
    const PathID straight_piece_path = h.piece(TrackVendor::Generic, "002").paths[0];
    const PortID a = h.straight_a(), b = h.straight_b();
    const TrackID spur = h.straight();
    const TrackID turnout = h.add("Generic", "020");
    const TrackID l1 = h.straight(), l2 = h.straight();
    h.connect({spur, b}, {turnout, common});
    h.connect({turnout, straight_leg}, {l1, a});
    h.connect({l1, b}, {l2, a});
    h.connect({l2, b}, {turnout, diverging_leg});
    const auto pair = [](TrackID track, PathID path) { return json::array({track, path}); };

    // The start port is where the first track is entered and the goal port is where the last one
    // is left. Starting at port b of the spur therefore leads out through port a, which is free,
    // and the search ends there.
    struct Case {
        const char* name;
        PortReference from;
        PortReference to;
        bool allow_turnouts;
        json reply;  // a path, or an error text
    };
    // The long way round shows the rule for the goal: to leave L1 through a it has to be entered
    // through b. The search may not stop on reaching a from the turnout, so it takes the diverging
    // leg and L2 first. When start and goal are on the same track the search does not go out into
    // the network, so leg to leg fails in spite of the loop.
    const Case cases[] = {
        {"one track, from one end", {turnout, common}, {turnout, straight_leg}, true,
         json::array({pair(turnout, straight_path)})},
        {"one turnout, turnouts not allowed", {turnout, common}, {turnout, straight_leg}, false,
         "No path found (track disallowed by validator)"},
        {"one track, from the other end", {turnout, straight_leg}, {turnout, common}, true,
         json::array({pair(turnout, straight_path)})},
        {"one track, no path joins the ports", {turnout, straight_leg}, {turnout, diverging_leg}, true,
         "No path found within single track"},
        {"through the turnout", {spur, a}, {l1, b}, true,
         json::array({pair(spur, straight_piece_path), pair(turnout, straight_path), pair(l1, straight_piece_path)})},
        {"turnouts not allowed", {spur, a}, {l1, b}, false, "No path found"},
        {"the goal is left through its port, here the long way round", {spur, a}, {l1, a}, true,
         json::array({pair(spur, straight_piece_path), pair(turnout, diverging_path), pair(l2, straight_piece_path),
                      pair(l1, straight_piece_path)})},
        {"a port the piece lacks enters nothing", {spur, 999}, {l1, b}, true, "No path found"},
        {"a dead end", {spur, b}, {l1, b}, true, "No path found"},
        {"a disallowed turnout on the way round", {l1, a}, {spur, a}, false, "No path found"},
        {"an unknown start track", {77, a}, {l1, b}, true, "Track not found"},
    };
    for (const Case& c : cases) {
        const auto answer = h.call("find_track_path", {{"from", {c.from.track, c.from.port}},
                                                       {"to", {{"track", c.to.track}, {"port", c.to.port}}},
                                                       {"allowTurnouts", c.allow_turnouts}});
        // The expected reply decides what success means: an array is a path, a string is an error
        // text.
        EXPECT_EQ(answer.ok, c.reply.is_array()) << c.name;
        EXPECT_EQ(answer.value, c.reply) << c.name;
    }
}

TEST(FindSimplePath, GivesTheStretchesBetweenTwoPositionsOrRefuses) {
    Layout h;
    const TrackID first = h.straight(), second = h.straight(), apart = h.straight();
    h.connect({first, h.straight_b()}, {second, h.straight_a()});
    const PathID path = h.piece(TrackVendor::Generic, "002").paths[0];

    // Positions are a track, a path and an abscissa, sent once as an array and once as an object
    // with named members.
    const auto found = h.call("find_simple_path", {{"from", {first, path, 20.0}},
                                                   {"to", {{"track_id", second}, {"path_id", path}, {"abscissa", 30}}}});
    ASSERT_TRUE(found.ok) << found.text;
    // A stretch gives track, path, start and end. The straight is 100 long, so the way from 20 on
    // the first to 30 on the second splits into 20 to 100 and 0 to 30.
    EXPECT_EQ(found.value, json::parse("[[" + std::to_string(first) + "," + std::to_string(path) + ",20.0,100.0],[" +
                                       std::to_string(second) + "," + std::to_string(path) + ",0.0,30.0]]"));

    // The third straight has no links, so no way leads to it, although it lies at the same place
    // as the other two.
    const auto none = h.call("find_simple_path", {{"from", {first, path, 20.0}}, {"to", {apart, path, 30.0}}});
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.value, "No simple path found");
}
