/*
 * Tests the sensor commands on a small network of two joined straights, from creating and updating
 * to toggling and querying. The fixture supplies the network, a listener for published values and
 * both ends of the hardware event channel. Toggling does not change the sensor: it sends an event
 * on that channel, and the test reads it from the receiving end. Undo snapshots and the dirty flag
 * show what a refused command leaves behind.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixtures/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "stations/hardware_events.hpp"

using namespace velmora;
using namespace velmora::fixture;
using nlohmann::json;

namespace {

// Two straights in a row, with the event channel the simulated toggle sends on.
struct Sensors : fixtures::CommandHarness {
    // Shared with the application state, where the toggle command finds the sending end.
    std::shared_ptr<SharedEventTx> events = std::make_shared<SharedEventTx>();
    // Optional so that a test can destroy the receiver and thereby close the channel.
    std::optional<HardwareEventReceiver> rx;
    std::shared_ptr<RecordingListener> recorded;
    std::vector<TrackID> chain;

    // The order matters: the chain is laid before the builder's network is moved into the project,
    // the network is rebuilt there, and the listener is attached last so that it records sensor
    // changes and not the setup.
    Sensors() {
        auto [tx, receiver] = make_channel<HardwareEvent>();
        events->tx = std::move(tx);
        rx.emplace(std::move(receiver));
        app.state().manage(events);
        NetworkBuilder builder;
        chain = builder.chain(2);
        open().infra = std::move(builder.infra);
        rebuild_infrastructure(open().infra);
        recorded = record(open().infra);
    }

    // Builds a valid request from 10 on the first straight to 40 on the second. The two ends are
    // written differently on purpose of coverage: one as an array, the other as an object, and
    // both forms must be accepted. Entries in extra replace whole top-level members, so a new
    // address does not mix with the old one.
    json placement(json extra = json::object()) const {
        json payload = {{"address", {{"type", "S88"}, {"module", 2}, {"port", 7}}},
                        {"isInverted", false},
                        {"from", {chain[0], straight_path, 10.0}},
                        {"to", {{"track_id", chain[1]}, {"path_id", straight_path}, {"abscissa", 40}}}};
        payload.update(extra);
        return payload;
    }
    SensorID create(json extra = json::object()) {
        const auto answer = call("create_sensor", placement(extra));
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.value.get<SensorID>();
    }
    // The id must belong to an existing sensor, because the result of the lookup is dereferenced
    // directly.
    Sensor& sensor(SensorID id) { return *open().infra.sensors.find(id); }
    // Gives the whole project as text, to be compared with the snapshot in an undo step.
    std::string text() {
        std::string out;
        EXPECT_TRUE(open().write_json(out));
        return out;
    }
};

}  // namespace

TEST(CreateSensor, StoresThePlacementAsGivenAndPublishesItsStretches) {
    Sensors s;
    const SensorID first = s.create({{"blockId", 42}});
    const Sensor& sensor = s.sensor(first);
    EXPECT_EQ(sensor.address, SensorAddress::s88(2, 7));
    EXPECT_EQ(sensor.block_id, 42u) << "not checked against the blocks";
    EXPECT_FALSE(sensor.state);
    EXPECT_EQ(s.open().undo_stack.back().label, "history.add_sensor");
    ASSERT_EQ(s.recorded->sensors.size(), 1u);
    // Block 42 does not exist, so the stretch is traced over the whole network.
    ASSERT_TRUE(s.recorded->sensors.back().second);
    // The placement begins on one straight and ends on the next, which gives two stretches.
    EXPECT_EQ(s.recorded->sensors.back().second->size(), 2u);
    EXPECT_EQ(s.call("get_sensor", {{"id", first}}).value["block_id"], 42);

    // Ids are never reused.
    const SensorID second = s.create({{"blockId", nullptr}});
    ASSERT_TRUE(s.call("delete_sensor", {{"id", first}}).ok);
    // Deleting the first sensor frees a lower id, yet the next one must be second + 1.
    EXPECT_EQ(s.create(), second + 1);
    EXPECT_FALSE(s.sensor(second).block_id);
    EXPECT_EQ(s.call("get_sensors").value, json({second, second + 1}));
}

TEST(UpdateSensor, ReplacesThePlacementAndKeepsTheState) {
    Sensors s;
    const SensorID id = s.create();
    // The state comes from the hardware and is not part of the request, so an update must carry it
    // over.
    s.sensor(id).state = true;
    ASSERT_TRUE(s.call("update_sensor", s.placement({{"id", id}, {"address", {{"type", "Wio"}, {"node", 3}, {"pin", 5}}},
                                                     {"isInverted", true}}))
                    .ok);
    EXPECT_EQ(s.sensor(id).address, SensorAddress::wio(3, 5));
    EXPECT_TRUE(s.sensor(id).is_inverted);
    EXPECT_TRUE(s.sensor(id).state);
    EXPECT_EQ(s.open().undo_stack.back().label, "history.update_sensor");
}

TEST(SensorCommands, AnUnknownIdLeavesAStepThatRestoresTheProject) {
    for (const char* command : {"update_sensor", "delete_sensor"}) {
        Sensors s;
        s.create();
        // Creating the sensor is a change of its own; clearing the flag lets the check below speak
        // for the failing command alone.
        s.open().dirty = false;
        const std::string before = s.text();
        const auto answer = s.call(command, s.placement({{"id", 99}}));
        EXPECT_EQ(answer.value, "Sensor not found") << command;
        // The step is recorded before the id is looked up. Undoing it is harmless, as its snapshot
        // equals the project before the call.
        EXPECT_EQ(s.open().undo_stack.back().snapshot, before) << command;
        EXPECT_FALSE(s.open().dirty) << command;
    }
    Sensors s;
    EXPECT_EQ(s.call("toggle_sensor", {{"id", 99}}).value, "Sensor not found");
    // Toggling is not an edit of the project, so even its failure leaves no undo step.
    EXPECT_TRUE(s.open().undo_stack.empty());
}

TEST(ToggleSensor, SendsTheRawValueThatTurnsTheStateOver) {
    struct Case {
        bool state;
        bool inverted;
        bool sent;
    };
    // The raw value is the wanted state, turned over again if the sensor is inverted. For the last
    // case the state is true, so false is wanted, and the inversion makes the sent value true.
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        Sensors s;
        const SensorID id = s.create({{"address", {{"type", "RS"}, {"module", 2}, {"input", 7}}}});
        s.sensor(id).state = c.state;
        s.sensor(id).is_inverted = c.inverted;
        s.open().dirty = false;
        const std::size_t steps = s.open().undo_stack.size();
        const auto before = fixtures::last_log_id();
        ASSERT_TRUE(s.call("toggle_sensor", {{"id", id}}).ok);
        // Reads without waiting, which works because the event is already in the channel when the
        // command returns.
        const auto event = s.rx->try_recv();
        ASSERT_TRUE(event);
        EXPECT_EQ(*event, (HardwareEvent{SensorAddress::rs(2, 7), c.sent, EventOrigin::Simulated}))
            << c.state << c.inverted;
        // Applied as the event thread does, the state turns over.
        EXPECT_EQ(c.sent != c.inverted, !c.state);
        EXPECT_EQ(s.sensor(id).state, c.state) << "the command itself changes nothing";
        EXPECT_EQ(s.open().undo_stack.size(), steps);
        EXPECT_FALSE(s.open().dirty);
        EXPECT_EQ(fixtures::logged_since("log.backend.sim_sensor_toggled", before), 1u);
    }
    const auto logged = log_history_snapshot();
    ASSERT_FALSE(logged.empty());
    // The last record comes from the last case; its address is written out with the variant and
    // field names and not as the JSON of the request.
    EXPECT_EQ(logged.back().params.at("address"), "Rs { module: 2, input: 7 }");
}

TEST(ToggleSensor, AClosedChannelIsAnErrorAndLogged) {
    Sensors s;
    const SensorID id = s.create();
    // Destroying the receiver closes the channel, so the next send has to fail.
    s.rx.reset();
    const auto before = fixtures::last_log_id();
    EXPECT_EQ(s.call("toggle_sensor", {{"id", id}}).value, "Failed to send simulated sensor event");
    EXPECT_EQ(fixtures::logged_since("log.backend.sim_sensor_failed", before), 1u);
    EXPECT_EQ(log_history_snapshot().back().params.at("error"), "sending on a closed channel");
}

TEST(SensorQueries, EmptyTablesAnswerEmptyForms) {
    Sensors s;
    // The texts differ because sensors are listed in an array while segments come as an object,
    // and a caller relies on that form even when there is nothing in it.
    EXPECT_EQ(s.call("get_all_sensors").text, "[]");
    EXPECT_EQ(s.call("get_all_sensor_segments").text, "{}");
}
