/*
 * Calls UiProjectListener and compares the JSON text it hands to its emitter. Each payload has a
 * path into the project's state and the new value there, with null for something removed. A table
 * covers the events one at a time, each with its own listener and recorder, and compares the
 * complete list of payloads. The last test calls one listener from two threads and checks that the
 * events of each thread arrive complete and in order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "events/event_listener.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Collects payloads in the order sent. The emitter holds a pointer to this object, so it must
// outlive the listener and stay in place; the tests declare it before the listener for that
// reason.
struct Recorded {
    std::vector<std::string> payloads;
    EventEmitter emitter() {
        return [this](std::string_view event, std::string payload) {
            // Checked on each payload, so no event may go out under another name.
            EXPECT_EQ(event, "project-update");
            payloads.push_back(std::move(payload));
        };
    }
};

// Sets only the members that every track has. In the output flexible_data is then null and
// port_offsets is {}, while port_altitudes and real_length are left out.
TrackInstance plain_track(TrackID id) {
    TrackInstance t;
    t.id = id;
    t.vendor = TrackVendor::Peco;
    t.reference = "SL-E391F";
    // Too large for 32 bits but below 2^53, so even a reader that stores numbers as doubles gets
    // it exactly.
    t.definition = 3577477850757266;
    t.position = {1.5, -2.0};
    t.rotation = 90.0;
    t.active_path_id = 7;
    return t;
}

struct Case {
    std::string name;
    // A std::function and not a plain pointer, because some calls capture the objects built at the
    // top of the test.
    std::function<void(ProjectListener&)> call;
    // A list, since one call can send nothing, one payload or several, and their order counts.
    std::vector<std::string> expected;
};

TEST(UiProjectListener, SendsOnePayloadPerEventInOrder) {
    // Used twice, to tell missing segments from an empty list. Without a list only the sensor is
    // sent; with an empty one a second payload sets sensorSegments.4 to []. Removing the sensor
    // sends null to both paths.
    Sensor sensor;
    sensor.id = 4;
    sensor.address = SensorAddress::s88(3, 12);
    sensor.from = {1, 2, 0.5};
    sensor.to = {1, 2, 10.0};

    TrackInstance flexible = plain_track(3);
    flexible.flexible_data = FlexibleData{{FlexNode{{0, 0}, std::nullopt, Point{1, 1}}}, 12.5};
    flexible.port_altitudes[45] = 10.0;
    flexible.real_length = 99.0;
    // Port ids become text keys and are sorted as text, so "123" comes before "45" although the
    // number is larger.
    flexible.port_offsets[123] = 1.0;
    flexible.port_offsets[45] = 2.0;

    // Used by three cases: a finished travel sends nothing, an active one goes to the path of its
    // train, and the table form sends all trains at once. In that table the train ids are text
    // keys as well, so "12" stands before "6".
    Travel travel;
    travel.id = 9;
    travel.from = {1, BlockSide::End};
    travel.to = {2, BlockSide::Start};
    travel.routes = {5};
    // The seconds stand for 2026-03-01 14:05:09 UTC. The extra 250 ms show that the time is
    // written with three decimals, as 09.250Z.
    travel.start_time = UtcTime{std::chrono::seconds{1772373909} + std::chrono::milliseconds{250}};

    LocomotiveView view;
    view.locomotive.id = 2;
    // JSON has no NaN, and the library writes null in its place. The check at the end of this test
    // relies on that.
    view.speed = std::numeric_limits<double>::quiet_NaN();

    // Every member of the view: the locomotive's settings, then the run-time state of its train.
    LocomotiveView full;
    full.locomotive.id = 8;
    full.locomotive.name = "BB 9004";
    full.locomotive.address = 65535;
    // The first function has an icon and the second has none, which must appear as null and not be
    // left out.
    full.locomotive.functions = {LocoFunction{0, "Feux", FunctionType::Toggle, "light", false},
                                 LocoFunction{2, "Sifflet", FunctionType::Momentary, std::nullopt, true}};
    full.locomotive.active_functions = {2};
    full.locomotive.max_speed = 160.0;
    full.locomotive.scale = Scale::N;
    full.locomotive.speed_steps = 28;
    full.locomotive.calibration_table = {CalibrationEntry{10, 25.5}};
    full.locomotive.representation = VehicleRepresentation::with_model("bb9004.glb");
    full.locomotive.length_mm = 110.0;
    full.locomotive.decoder_reversed = true;
    full.locomotive.grade_sensitivity = 2.5;
    // The sign must survive: a negative speed is sent as it is, not as an absolute value.
    full.speed = -12.5;
    full.target_speed = -20.0;
    full.acceleration = 60.0;
    full.position = {4, 9, 33.25};
    full.forward_direction = false;
    // A status that carries a text becomes an object with one member, {"Derailed":"trop vite"}.
    full.status = TrainStatus::derailed("trop vite");
    full.reversed_in_train = true;
    full.position_lost = true;
    full.grade_factor = 0.75;

    // Members are expected in alphabetical order, as the JSON library sorts the keys of its
    // objects. The connectivity issue is the exception: its members come as id, track_id, port_id,
    // suggested_port_id, message. The comparison is of raw text, so a change in key order or
    // number format fails here even when the JSON means the same.
    const std::vector<Case> cases{
        {"two updated tracks then a removed one",
         [](ProjectListener& l) { l.tracks_changed({plain_track(1), plain_track(2)}, {7}); },
         {R"({"path":"infra.tracks.entities.1","value":{"active_path_id":7,"definition":3577477850757266,"flexible_data":null,"id":1,"port_offsets":{},"position":{"x":1.5,"y":-2.0},"reference":"SL-E391F","rotation":90.0,"vendor":"Peco"}})",
          R"({"path":"infra.tracks.entities.2","value":{"active_path_id":7,"definition":3577477850757266,"flexible_data":null,"id":2,"port_offsets":{},"position":{"x":1.5,"y":-2.0},"reference":"SL-E391F","rotation":90.0,"vendor":"Peco"}})",
          R"({"path":"infra.tracks.entities.7","value":null})"}},
        {"both track lists empty", [](ProjectListener& l) { l.tracks_changed({}, {}); }, {}},
        {"a track with every optional member",
         [&](ProjectListener& l) { l.tracks_changed({flexible}, {}); },
         {R"({"path":"infra.tracks.entities.3","value":{"active_path_id":7,"definition":3577477850757266,"flexible_data":{"length":12.5,"path":[{"left_handle":null,"position":{"x":0.0,"y":0.0},"right_handle":{"x":1.0,"y":1.0}}]},"id":3,"port_altitudes":{"45":10.0},"port_offsets":{"123":1.0,"45":2.0},"position":{"x":1.5,"y":-2.0},"real_length":99.0,"reference":"SL-E391F","rotation":90.0,"vendor":"Peco"}})"}},
        {"sensor without segments", [&](ProjectListener& l) { l.sensor_changed(sensor, std::nullopt); },
         {R"({"path":"infra.sensors.entities.4","value":{"address":{"module":3,"port":12,"type":"S88"},"block_id":null,"from":{"abscissa":0.5,"path_id":2,"track_id":1},"id":4,"is_inverted":false,"state":false,"to":{"abscissa":10.0,"path_id":2,"track_id":1}}})"}},
        {"sensor with an empty segment list", [&](ProjectListener& l) { l.sensor_changed(sensor, std::vector<TrackSegment>{}); },
         {R"({"path":"infra.sensors.entities.4","value":{"address":{"module":3,"port":12,"type":"S88"},"block_id":null,"from":{"abscissa":0.5,"path_id":2,"track_id":1},"id":4,"is_inverted":false,"state":false,"to":{"abscissa":10.0,"path_id":2,"track_id":1}}})",
          R"({"path":"sensorSegments.4","value":[]})"}},
        {"sensor removed", [](ProjectListener& l) { l.sensor_removed(4); },
         {R"({"path":"infra.sensors.entities.4","value":null})", R"({"path":"sensorSegments.4","value":null})"}},
        {"block", [](ProjectListener& l) { l.block_changed(Block{5, "Gare", {1, 10}, {2, 20}, 3u, true}); },
         {R"({"path":"infra.blocks.entities.5","value":{"from":{"port":10,"track":1},"id":5,"name":"Gare","occupied":true,"reserved_by":3,"to":{"port":20,"track":2}}})"}},
        {"actuator mapping in byte order",
         [](ProjectListener& l) {
             Actuator a;
             a.id = 1;
             // Given out of order on purpose. Byte order puts "a" before "ab", because a prefix
             // sorts first, and "b" last.
             a.mapping = {{"b", 2}, {"ab", 1}, {"a", 0}};
             l.actuator_changed(a);
         },
         {R"({"path":"infra.actuators.entities.1","value":{"address":0,"address_chosen":false,"id":1,"is_inverted":false,"kind":"Binary","label":"","mapping":{"a":0,"ab":1,"b":2},"role":"","state":"Straight","track_id":0}})"}},
        {"port links", [](ProjectListener& l) { l.connections_changed({{{1, 2}, {3, 4}}}); },
         {R"({"path":"infra.connections","value":[[{"port":2,"track":1},{"port":4,"track":3}]]})"}},
        {"travel finished sends nothing", [&](ProjectListener& l) { l.travel_finished(travel); }, {}},
        {"active travel",
         [&](ProjectListener& l) { l.active_travel_changed(6, travel); },
         {R"({"path":"travels.active.entities.6","value":{"current_route_index":0,"end_time":null,"from":{"block_id":1,"side":"End"},"id":9,"original_request":null,"paused":false,"routes":[5],"start_time":"2026-03-01T14:05:09.250Z","to":{"block_id":2,"side":"Start"}}})"}},
        {"queued request",
         [](ProjectListener& l) {
             // Only the id and the status are set. The optional members left unset must appear as
             // null, so the reader finds the same keys in each request.
             TravelRequest r;
             r.id = 1;
             r.status = I18nMessage{"travel.status.queued", {}};
             l.travel_queue_changed({r});
         },
         {R"({"path":"travels.queued","value":[{"exit_side":null,"id":1,"locomotive_id":0,"status":{"key":"travel.status.queued","params":{}},"submitted_at":null,"target_block_id":0,"target_side":null}]})"}},
        {"routes gathered by id, the later kept",
         [](ProjectListener& l) {
             // Both routes have id 0, and the table sent is keyed by id. Only one entry can
             // remain, and it is the second route, with its empty path.
             l.routes_changed({Route{0, {1, BlockSide::Start}, {2, BlockSide::End}, {{1, 2}}},
                               Route{0, {3, BlockSide::End}, {4, BlockSide::Start}, {}}});
         },
         {R"({"path":"infra.routes.entities","value":{"0":{"from":{"block_id":3,"side":"End"},"id":0,"path":[],"to":{"block_id":4,"side":"Start"}}}})"}},
        {"connectivity issue", [](ProjectListener& l) { l.connectivity_issues_changed({ConnectivityIssue{1, 2, 3, std::nullopt, "m"}}); },
         {R"({"path":"infra.connectivityIssues","value":[{"id":1,"track_id":2,"port_id":3,"suggested_port_id":null,"message":"m"}]})"}},
        {"execution mode", [](ProjectListener& l) { l.execution_mode_changed(true); }, {R"({"path":"mode","value":"Simulation"})"}},
        {"interaction mode", [](ProjectListener& l) { l.interaction_mode_changed(InteractionMode::Manual); },
         {R"({"path":"interaction_mode","value":"Manual"})"}},
        {"value passed through", [](ProjectListener& l) { l.value_changed("trackPower", json{{"z21", "on"}}); },
         {R"({"path":"trackPower","value":{"z21":"on"}})"}},
        {"locomotive view with every member",
         [&](ProjectListener& l) { l.locomotive_changed(full); },
         {R"({"path":"locomotives.entities.8","value":{"acceleration":60.0,"active_functions":[2],"address":65535,"calibration_table":[{"dcc_step":10,"mm_s":25.5}],"decoder_reversed":true,"forward_direction":false,"functions":[{"f_num":0,"func_type":"Toggle","icon":"light","label":"Feux","show_number":false},{"f_num":2,"func_type":"Momentary","icon":null,"label":"Sifflet","show_number":true}],"grade_factor":0.75,"grade_sensitivity":2.5,"id":8,"length_mm":110.0,"max_speed":160.0,"name":"BB 9004","position":{"abscissa":33.25,"path_id":9,"track_id":4},"position_lost":true,"representation":{"model":"bb9004.glb","type":"Glb"},"reversed_in_train":true,"scale":"N","speed":-12.5,"speed_steps":28,"status":{"Derailed":"trop vite"},"target_speed":-20.0}})"}},
        {"active travels as one table keyed by train id",
         [&](ProjectListener& l) { l.active_travels_changed({{6, travel}, {12, travel}}); },
         {R"({"path":"travels.active.entities","value":{"12":{"current_route_index":0,"end_time":null,"from":{"block_id":1,"side":"End"},"id":9,"original_request":null,"paused":false,"routes":[5],"start_time":"2026-03-01T14:05:09.250Z","to":{"block_id":2,"side":"Start"}},"6":{"current_route_index":0,"end_time":null,"from":{"block_id":1,"side":"End"},"id":9,"original_request":null,"paused":false,"routes":[5],"start_time":"2026-03-01T14:05:09.250Z","to":{"block_id":2,"side":"Start"}}}})"}},
        {"locomotive removed", [](ProjectListener& l) { l.locomotive_removed(2); }, {R"({"path":"locomotives.entities.2","value":null})"}},
    };
    for (const auto& c : cases) {
        Recorded recorded;
        UiProjectListener listener(recorded.emitter());
        c.call(listener);
        // The comparison follows the call with no wait, so a payload must have reached the emitter
        // before the call returns. An unexpected extra payload fails as well.
        EXPECT_EQ(recorded.payloads, c.expected) << c.name;
    }

    // Stands outside the table because only one member matters here, so the text is searched
    // instead of compared whole.
    Recorded recorded;
    UiProjectListener listener(recorded.emitter());
    listener.locomotive_changed(view);
    ASSERT_EQ(recorded.payloads.size(), 1u);
    EXPECT_NE(recorded.payloads[0].find(R"("speed":null)"), std::string::npos) << recorded.payloads[0];
}

TEST(UiProjectListener, EventsOfEachThreadKeepTheirOrder) {
    std::mutex mutex;
    std::vector<std::string> payloads;
    // The emitter runs on the threads that call the listener, so it takes its own lock before
    // touching the list and does not count on the listener to let calls in one at a time.
    auto listener = std::make_shared<UiProjectListener>([&](std::string_view, std::string payload) {
        std::lock_guard lock(mutex);
        payloads.push_back(std::move(payload));
    });
    auto run = [&](TrackID base) {
        // Each call removes one track and so gives one payload, with an id one higher than the
        // call before. The id thus doubles as a sequence number.
        for (TrackID i = 0; i < 200; ++i) listener->tracks_changed({}, {base + i});
    };
    // The ranges 0 to 199 and 1000 to 1199 do not overlap, so the id alone tells which thread sent
    // a payload.
    std::thread a(run, 0), b(run, 1000);
    // Both threads must have ended before the payloads are read below, as that loop takes no lock.
    a.join();
    b.join();
    std::vector<TrackID> seen_a, seen_b;
    for (const auto& p : payloads) {
        const auto parsed = json::parse(p);
        const std::string path = parsed["path"];
        // The id is the part of the path after the last dot, as in infra.tracks.entities.1005.
        const TrackID id = static_cast<TrackID>(std::stoul(path.substr(path.rfind('.') + 1)));
        (id < 1000 ? seen_a : seen_b).push_back(id);
    }
    // The counts show that nothing was lost or sent twice, which sorting alone would not reveal.
    ASSERT_EQ(seen_a.size(), 200u);
    ASSERT_EQ(seen_b.size(), 200u);
    // Rising ids mean that a thread's events kept their order. How the two threads mix is left
    // open, since that differs from run to run.
    EXPECT_TRUE(std::is_sorted(seen_a.begin(), seen_a.end()));
    EXPECT_TRUE(std::is_sorted(seen_b.begin(), seen_b.end()));
}

}  // namespace
}  // namespace velmora
