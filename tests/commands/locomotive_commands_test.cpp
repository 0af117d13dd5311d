/*
 * Runs the locomotive commands on a small network and checks replies, project, queued orders and
 * published values. Address, length and active functions sit in the Locomotive; position, status
 * and speed sit in the Train that carries it, so many tests reach the train through
 * Layout::train_of. Layout::create goes through the real command and therefore already costs an
 * undo step and marks the project dirty; tests that check these count from there or reset them
 * first. Direct edits of the project set up states such as a locomotive in no train.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_harness.hpp"
#include "model/pending_order.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

constexpr DefinitionID short_def = 900;
constexpr PortID short_a = 901, short_b = 902;
constexpr PathID short_path = 903;

// A complete payload that create_locomotive accepts, and update_locomotive too once an id is
// added. lengthMm, gradeSensitivity and decoderReversed are absent, so a test sees their defaults,
// or the kept values on update, unless it adds them.
json locomotive_args(std::string name) {
    return {{"name", std::move(name)},
            {"address", 3},
            {"forwardDirection", true},
            {"scale", "HO"},
            {"speedSteps", 128},
            {"maxSpeed", 200.0},
            {"calibrationTable", json::array()},
            {"functions", json::array({{{"f_num", 0}, {"label", "Light"}, {"func_type", "Toggle"}}})},
            {"representation", {{"type", "Default"}, {"color", "#123456"}}}};
}

// Two straights and a 30 mm piece in a row.
struct Layout {
    // Must stay declared before h: members are initialised in declaration order, and the
    // initialiser of h fills t through network(t). In the other order t would be written before
    // its constructor ran.
    std::vector<TrackID> t;
    CommandHarness h;

    Layout() : h(network(t)) {}

    static Infrastructure network(std::vector<TrackID>& tracks) {
        NetworkBuilder b;
        tracks = b.chain(2);
        b.define(short_def, "short", TrackType::Fixed, {short_a, short_b}, {{short_path, short_a, short_b, 30.0, {}}});
        tracks.push_back(b.place(short_def, short_path));
        b.connect(at(tracks[1], straight_b), at(tracks[2], short_a));
        return std::move(b.infra);
    }

    // Expects the command to succeed, so tests of refusals call create_locomotive themselves. Keys
    // in extra replace whole top-level entries of the default payload without merging into them.
    LocomotiveID create(std::string name, json extra = json::object()) {
        json args = locomotive_args(std::move(name));
        args.update(extra);
        auto answer = h.call("create_locomotive", args);
        EXPECT_TRUE(answer.ok) << answer.value.dump();
        return answer.value.get<LocomotiveID>();
    }
    // Both lookups are dereferenced unchecked, so the locomotive must be in a train. The second
    // one gives the train in the project itself, to be changed in place.
    Train& train_of(LocomotiveID id) { return *h.project().trains.find(train_of_locomotive(h.project(), id)->id); }
    // Puts the locomotive's train on the network, stopped, its front at the abscissa.
    Train& place(LocomotiveID id, TrackID track, double abscissa, PathID path = straight_path) {
        // Nothing is validated here, which lets a test use a track id that does not exist. The
        // status is overwritten as well, so a test that wants another one sets it afterwards.
        Train& train = train_of(id);
        train.position = {track, path, abscissa};
        train.status = TrainStatus::stopped();
        return train;
    }
};

TEST(LocomotiveCommands, CreateGivesALocomotiveAndAnOffNetworkTrainOfItsOwn) {
    Layout l;
    const std::size_t trains_before = l.h.project().trains.size();
    const LocomotiveID first = l.create("BR 01");
    const LocomotiveID second = l.create("BR 50", {{"forwardDirection", false}});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(l.h.project().trains.size(), trains_before + 2);
    for (auto [id, name, forward] : {std::tuple{first, "BR 01", true}, std::tuple{second, "BR 50", false}}) {
        const Train& train = l.train_of(id);
        EXPECT_EQ(train.name, name);
        EXPECT_EQ(train.composition, (std::vector<Vehicle>{LocomotiveVehicle{id, false}}));
        EXPECT_EQ(train.status, TrainStatus::off_network());
        EXPECT_EQ(train.forward_direction, forward);
        EXPECT_EQ(train.acceleration, 60.0);
        EXPECT_FALSE(train.cruise_speed);
    }
    const Locomotive& made = *l.h.project().locomotives.find(first);
    EXPECT_EQ(made.grade_sensitivity, 5.0);
    EXPECT_FALSE(made.decoder_reversed);
    EXPECT_EQ(made.functions.size(), 1u);
    EXPECT_EQ(l.h.undo_steps(), 2u);
    EXPECT_TRUE(l.h.project().dirty);
    EXPECT_EQ(l.h.call("get_locomotives").value, json::array({first, second}));
    EXPECT_EQ(l.h.call("get_locomotive", {{"id", first}}).value.at("status"), "OffNetwork");
}

TEST(LocomotiveCommands, LengthFallsBackToThePrototypeAtScale) {
    struct Case {
        json length;
        json representation;
        const char* scale;
        double expected;
    };
    // A length that is null, zero or negative is replaced by the prototype's length over the scale
    // ratio, 87 for HO, 160 for N and 220 for Z: the second row is 21200 / 160 = 132.5. Without a
    // known model the prototype counts as 20000 mm: 20000 / 220 = 90.909. The lower-case bb67000
    // also gets 20000 / 160 = 125, so model names are matched by case. A positive length, 150.5,
    // is taken as given.
    const std::vector<Case> cases{
        {nullptr, {{"type", "Glb"}, {"model", "BB67000"}}, "HO", 196.4367816091954},
        {0, {{"type", "Glb"}, {"model", "EAD-X"}}, "N", 132.5},
        {-3, {{"type", "Default"}, {"color", "#fff"}}, "Z", 90.9090909090909},
        {nullptr, {{"type", "Glb"}, {"model", "141-R"}}, "HO", 24130.0 / 87.0},
        {nullptr, {{"type", "Glb"}, {"model", "bb67000"}}, "N", 125.0},
        {150.5, {{"type", "Glb"}, {"model", "EAD-X"}}, "N", 150.5},
    };
    for (const Case& c : cases) {
        Layout l;
        const LocomotiveID id =
            l.create("L", {{"lengthMm", c.length}, {"representation", c.representation}, {"scale", c.scale}});
        EXPECT_DOUBLE_EQ(l.h.project().locomotives.find(id)->length_mm, c.expected) << c.representation.dump();
    }
}

TEST(LocomotiveCommands, UpdateKeepsWhatItIsNotGivenAndRenamesOnlyALeadingLocomotive) {
    Layout l;
    const LocomotiveID lead = l.create("Lead", {{"gradeSensitivity", 2.0}, {"decoderReversed", true}});
    const LocomotiveID second = l.create("Second");
    l.h.project().locomotives.find(lead)->active_functions = {4};
    // Takes second out of its own train before coupling it behind lead, so it is in one train and
    // not at its head. Renaming it later must leave that train's name alone.
    l.h.project().trains.remove(l.train_of(second).id);
    l.train_of(lead).composition.push_back(LocomotiveVehicle{second, false});

    json edit = locomotive_args("Renamed");
    // A negative gradeSensitivity counts as not given and keeps 2.0, and the missing
    // decoderReversed keeps true instead of falling back to the create default of false.
    edit.update({{"id", lead}, {"gradeSensitivity", -1}, {"lengthMm", 120}});
    ASSERT_TRUE(l.h.call("update_locomotive", edit).ok);
    const Locomotive& edited = *l.h.project().locomotives.find(lead);
    EXPECT_EQ(edited.name, "Renamed");
    EXPECT_EQ(edited.grade_sensitivity, 2.0);
    EXPECT_TRUE(edited.decoder_reversed);
    EXPECT_EQ(edited.active_functions, (std::unordered_set<std::uint8_t>{4}));
    EXPECT_EQ(edited.length_mm, 120.0);
    EXPECT_EQ(l.train_of(lead).name, "Renamed");

    edit = locomotive_args("Other");
    edit.update({{"id", second}});
    ASSERT_TRUE(l.h.call("update_locomotive", edit).ok);
    EXPECT_EQ(l.train_of(lead).name, "Renamed");
}

TEST(LocomotiveCommands, UpdateKeepsAPlacedLocomotiveWhereItStood) {
    Layout l;
    const LocomotiveID id = l.create("L", {{"lengthMm", 40}});
    // The train's position is that of its front. With a length of 40 and the front at 60 the
    // middle is at 40; with a length of 80 the front has to go to 60 + (80 - 40) / 2 = 80 for the
    // middle to stay.
    l.place(id, l.t[1], 60.0);
    const NetworkPosition before = locomotive_state_view(l.h.project(), id)->position;
    // An entry for the edit to clear: the recent sensors do not survive this change of length.
    l.train_of(id).recent_sensors.push_back({});

    json edit = locomotive_args("L");
    edit.update({{"id", id}, {"lengthMm", 80}});
    ASSERT_TRUE(l.h.call("update_locomotive", edit).ok);
    const Train& train = l.train_of(id);
    EXPECT_EQ(locomotive_state_view(l.h.project(), id)->position, before);
    EXPECT_DOUBLE_EQ(train.position.abscissa, 80.0) << "the front moves half the added length ahead";
    EXPECT_TRUE(train.recent_sensors.empty());
}

TEST(LocomotiveCommands, MissingLocomotivesAreNamedAndTheUndoStepStays) {
    Layout l;
    const std::string missing = "Locomotive with ID LocomotiveID(7) not found";
    json edit = locomotive_args("X");
    edit["id"] = 7;
    EXPECT_EQ(l.h.error("update_locomotive", edit), missing);
    EXPECT_EQ(l.h.error("get_locomotive_speed_steps", {{"id", 7}, {"speedMms", 10}}), missing);
    EXPECT_EQ(l.h.error("set_locomotive_function", {{"id", 7}, {"index", 1}, {"active", true}}), missing);
    // Three refused calls leave one undo step between them, and neither a dirty project nor a
    // queued order.
    EXPECT_EQ(l.h.undo_steps(), 1u);
    EXPECT_FALSE(l.h.project().dirty);
    EXPECT_TRUE(l.h.project().pending_orders.empty());
    // Reading an unknown locomotive is no error but replies null, and setting its status is
    // accepted too.
    EXPECT_EQ(l.h.call("get_locomotive", {{"id", 7}}).value, nullptr);
    EXPECT_TRUE(l.h.call("set_locomotive_status", {{"id", 7}, {"status", "Stopped"}}).ok);
}

TEST(LocomotiveCommands, ALocomotiveInNoTrainIsListedButHasNoView) {
    Layout l;
    const LocomotiveID kept = l.create("Kept");
    const LocomotiveID loose = l.create("Loose");
    // Removing the train leaves the locomotive in the project, but views need a train:
    // get_locomotives still lists the id, get_all_locomotives returns one entry and get_locomotive
    // replies null.
    l.h.project().trains.remove(l.train_of(loose).id);
    EXPECT_EQ(l.h.call("get_locomotives").value, json::array({kept, loose}));
    EXPECT_EQ(l.h.call("get_all_locomotives").value.size(), 1u);
    EXPECT_EQ(l.h.call("get_locomotive", {{"id", loose}}).value, nullptr);
}

TEST(LocomotiveCommands, SpeedIsOnlyAStopWhileEditing) {
    struct Case {
        InteractionMode mode;
        bool simulation;
        double speed;
        const char* refusal;  // empty when accepted
        std::size_t queued;
    };
    // While editing, 0 is accepted and 0.5 refused. In manual mode a speed of either sign sets the
    // train running; under simulation the train changes in the same way but no order is queued.
    const std::vector<Case> cases{
        {InteractionMode::Edit, false, 0.0, "", 1},
        {InteractionMode::Edit, false, 0.5, "Locomotives can only be stopped while editing the layout", 0},
        {InteractionMode::Manual, false, 30.0, "", 1},
        {InteractionMode::Manual, true, 30.0, "", 0},
        {InteractionMode::Manual, false, -30.0, "", 1},
    };
    for (const Case& c : cases) {
        Layout l;
        const LocomotiveID id = l.create("L");
        l.place(id, l.t[0], 50.0);
        l.h.project().interaction_mode = c.mode;
        l.h.project().simulation = c.simulation;
        // Clears what create left behind, so that the checks at the end see the speed command
        // alone.
        l.h.project().dirty = false;
        l.h.listener->values.clear();
        auto answer = l.h.call("set_locomotive_speed", {{"id", id}, {"speed", c.speed}});
        const Train& train = l.train_of(id);
        if (*c.refusal) {
            EXPECT_EQ(answer.value, c.refusal);
            EXPECT_EQ(train.target_speed, 0.0);
            EXPECT_EQ(train.status, TrainStatus::stopped());
        } else {
            EXPECT_TRUE(answer.ok) << c.speed;
            EXPECT_EQ(train.target_speed, c.speed);
            EXPECT_EQ(train.status, c.speed == 0.0 ? TrainStatus::stopped() : TrainStatus::running());
        }
        ASSERT_EQ(l.h.project().pending_orders.size(), c.queued) << c.speed;
        if (c.queued) {
            // The order names the train, although the command was given a locomotive.
            EXPECT_EQ(l.h.project().pending_orders[0], PendingOrder(TrainSpeed{train.id, c.speed}));
        }
        // Setting a speed neither marks the project dirty nor publishes a value, accepted or not.
        EXPECT_FALSE(l.h.project().dirty);
        EXPECT_TRUE(l.h.listener->values.empty());
    }
}

TEST(LocomotiveCommands, SpeedKeepsADerailedOrOffNetworkStatus) {
    // These two states outlast a speed command: it succeeds, yet does not turn them into Running
    // as it would a stopped train.
    for (const TrainStatus& status : {TrainStatus::derailed("curve"), TrainStatus::off_network()}) {
        Layout l;
        const LocomotiveID id = l.create("L");
        l.h.project().interaction_mode = InteractionMode::Manual;
        l.train_of(id).status = status;
        ASSERT_TRUE(l.h.call("set_locomotive_speed", {{"id", id}, {"speed", 30}}).ok);
        EXPECT_EQ(l.train_of(id).status, status);
    }
    Layout l;
    l.h.project().interaction_mode = InteractionMode::Manual;
    const LocomotiveID loose = l.create("Loose");
    l.h.project().trains.remove(l.train_of(loose).id);
    EXPECT_EQ(l.h.error("set_locomotive_speed", {{"id", loose}, {"speed", 30}}), "Locomotive not found");
}

// A train put back is kept 20 mm from both ends of its path: 95 on a 100 mm straight becomes 80
// and 5 becomes 20, while 50 stays. The 30 mm piece has no room for two such margins, so 3 goes to
// the middle, 15.
TEST(LocomotiveCommands, PuttingADerailedTrainBackKeepsItInsideItsPath) {
    struct Case {
        int track;
        PathID path;
        double abscissa;
        double expected;
    };
    // The straights run 0..100, the short piece 0..30.
    const std::vector<Case> cases{
        {0, straight_path, 95.0, 80.0},
        {0, straight_path, 5.0, 20.0},
        {0, straight_path, 50.0, 50.0},
        {2, short_path, 3.0, 15.0},
        {3, straight_path, 7.0, 7.0},  // no such track: left where it is
    };
    for (const Case& c : cases) {
        Layout l;
        const LocomotiveID id = l.create("L");
        Train& train = l.place(id, c.track < 3 ? l.t[c.track] : 99, c.abscissa, c.path);
        // Has to follow place, which leaves the train stopped.
        train.status = TrainStatus::derailed("x");
        l.h.project().dirty = false;
        ASSERT_TRUE(l.h.call("set_locomotive_status", {{"id", id}, {"status", "Stopped"}}).ok);
        EXPECT_DOUBLE_EQ(train.position.abscissa, c.expected) << c.abscissa;
        EXPECT_EQ(train.status, TrainStatus::stopped());
        EXPECT_FALSE(l.h.project().dirty);
    }
}

TEST(LocomotiveCommands, DerailingStopsAtOnceAndRunningMovesNothing) {
    Layout l;
    const LocomotiveID id = l.create("L");
    Train& train = l.place(id, l.t[0], 95.0);
    train.speed = 40.0;
    train.target_speed = 50.0;
    // Derailed is an object holding its reason, while Stopped and Running are plain strings. The
    // speed drops from 40 to 0 with the command itself, without braking down.
    ASSERT_TRUE(l.h.call("set_locomotive_status", {{"id", id}, {"status", {{"Derailed", "too fast"}}}}).ok);
    EXPECT_EQ(train.status, TrainStatus::derailed("too fast"));
    EXPECT_EQ(train.speed, 0.0);
    EXPECT_EQ(train.target_speed, 0.0);

    train.target_speed = 10.0;
    ASSERT_TRUE(l.h.call("set_locomotive_status", {{"id", id}, {"status", "Running"}}).ok);
    EXPECT_EQ(train.status, TrainStatus::running());
    EXPECT_EQ(train.target_speed, 10.0);
    // 95 lies within 20 mm of the end, where putting the derailed train back as Stopped would move
    // it to 80; Running leaves the position alone.
    EXPECT_EQ(train.position.abscissa, 95.0);
    EXPECT_TRUE(l.h.project().pending_orders.empty());

    // Derailed without a reason, Stopped with one and an unknown word are refused, and the train
    // keeps Running.
    for (const json& bad : {json("Derailed"), json({{"Stopped", "why"}}), json("Parked")}) {
        EXPECT_FALSE(l.h.call("set_locomotive_status", {{"id", id}, {"status", bad}}).ok) << bad.dump();
    }
    EXPECT_EQ(train.status, TrainStatus::running());
}

TEST(LocomotiveCommands, FunctionsAreQueuedInEveryModeAndPublished) {
    // Unlike speeds, functions are queued under simulation too.
    for (bool simulation : {true, false}) {
        Layout l;
        const LocomotiveID id = l.create("L");
        l.h.project().simulation = simulation;
        l.h.listener->values.clear();
        ASSERT_TRUE(l.h.call("set_locomotive_function", {{"id", id}, {"index", 2}, {"active", true}}).ok);
        EXPECT_EQ(l.h.project().locomotives.find(id)->active_functions, (std::unordered_set<std::uint8_t>{2}));
        // Function 5 was not on, so the active set does not change, but the off order is queued
        // all the same.
        ASSERT_TRUE(l.h.call("set_locomotive_function", {{"id", id}, {"index", 5}, {"active", false}}).ok);
        EXPECT_EQ(l.h.project().locomotives.find(id)->active_functions, (std::unordered_set<std::uint8_t>{2}));
        EXPECT_EQ(l.h.project().pending_orders,
                  (std::vector<PendingOrder>{LocomotiveFunction{id, 2, LocoFunctionAction::On},
                                             LocomotiveFunction{id, 5, LocoFunctionAction::Off}}));
        EXPECT_EQ(l.h.listener->values.size(), 2u) << "the train is published each time";
        EXPECT_TRUE(l.h.project().dirty);
    }
}

TEST(LocomotiveCommands, SpeedStepsOfASpeed) {
    Layout l;
    const LocomotiveID id = l.create("L");
    // At a maxSpeed of 200 and with an empty calibration table, 100 gives step 64. For -400 the
    // sign is dropped and the result stops at a ceiling of 126.
    EXPECT_EQ(l.h.call("get_locomotive_speed_steps", {{"id", id}, {"speedMms", 100}}).value, 64);
    EXPECT_EQ(l.h.call("get_locomotive_speed_steps", {{"id", id}, {"speedMms", -400}}).value, 126);
    EXPECT_EQ(l.h.undo_steps(), 1u);
}

TEST(LocomotiveCommands, MalformedArgumentsChangeNothing) {
    // Each entry overwrites one field of an otherwise valid payload, so the refusal comes from
    // that field: a wrong shape, a missing key, an unknown name or a number out of range, such as
    // 70000 for a 16-bit address.
    const std::vector<json> bad{
        {{"calibrationTable", json::array({json::array({1})})}},
        {{"calibrationTable", json::array({{{"dcc_step", 300}, {"mm_s", 1}}})}},
        {{"functions", json::array({{{"f_num", 1}, {"label", "x"}}})}},
        {{"functions", json::array({{{"f_num", 1}, {"label", "x"}, {"func_type", "Latch"}}})}},
        {{"representation", {{"color", "#fff"}}}},
        {{"representation", {{"type", "Sprite"}}}},
        {{"scale", "OO"}},
        {{"address", 70000}},
    };
    for (const json& change : bad) {
        Layout l;
        json args = locomotive_args("L");
        args.update(change);
        EXPECT_FALSE(l.h.call("create_locomotive", args).ok) << change.dump();
        EXPECT_TRUE(l.h.project().locomotives.empty());
        EXPECT_EQ(l.h.undo_steps(), 0u);
    }
}

}  // namespace
// An address the configured station cannot carry would drive another locomotive (masked) or
// every locomotive (0, the broadcast address): refused at create and edit, naming the range.
TEST(LocomotiveCommands, AddressesTheStationCannotCarryAreRefusedAtCreateAndEdit) {
    struct Case {
        CommandStationKind station;
        std::uint16_t address;
        bool accepted;
        json params;  // of the refusal
    };
    const auto z21 = Z21Endpoint{"127.0.0.1", 21105};
    const auto ecos = EcosEndpoint{"127.0.0.1", 15471};
    const auto lenz = LenzEndpoint{"/dev/ttyUSB0", std::nullopt};
    // The range depends on the station: 1 to 16383, the largest 14-bit number, for Z21 and Lenz,
    // and up to 65535 for ECoS, so 20000 is refused by one and accepted by another. Cut to 14
    // bits, 20000 would become 3616.
    const std::vector<Case> cases = {
        {z21, 0, false, {{"address", "0"}, {"station", "Z21"}, {"min", "1"}, {"max", "16383"}}},
        {z21, 1, true, {}},
        {z21, 16383, true, {}},
        {z21, 20000, false, {{"address", "20000"}, {"station", "Z21"}, {"min", "1"}, {"max", "16383"}}},
        {lenz, 16384, false, {{"address", "16384"}, {"station", "Lenz"}, {"min", "1"}, {"max", "16383"}}},
        {ecos, 0, false, {{"address", "0"}, {"station", "ECoS"}, {"min", "1"}, {"max", "65535"}}},
        {ecos, 20000, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << station_kind_name(c.station.index()) << " " << c.address);
        Layout l;
        l.h.project().hardware.command_stations = {CommandStationConfig{"s", c.station}};
        const std::size_t before = l.h.project().locomotives.size();
        auto created = l.h.call("create_locomotive", [&] {
            json args = locomotive_args("BR 01");
            args["address"] = c.address;
            return args;
        }());
        EXPECT_EQ(created.ok, c.accepted) << created.value;
        if (!c.accepted) {
            EXPECT_EQ(created.value, (json{{"key", "locomotive.error.address_out_of_range"}, {"params", c.params}}));
            EXPECT_EQ(l.h.project().locomotives.size(), before);
            EXPECT_EQ(l.h.undo_steps(), 0u) << "a refusal records no step";
        }

        // The default address 3 is in range for all three stations, so this create succeeds, and a
        // refused edit must leave that 3 in place.
        const LocomotiveID id = l.create("BR 50");
        json edit = locomotive_args("BR 50");
        edit["id"] = id;
        edit["address"] = c.address;
        const auto edited = l.h.call("update_locomotive", edit);
        EXPECT_EQ(edited.ok, c.accepted) << edited.value;
        EXPECT_EQ(l.h.project().locomotives.find(id)->address, c.accepted ? c.address : 3);
    }
}

}  // namespace velmora

namespace velmora {

// A function the configured station cannot switch is refused before the model changes, so the
// card's key shows what the layout has; turning it off stays possible.
TEST(LocomotiveCommands, FunctionsTheStationCannotSwitchAreRefusedBeforeTheModelChanges) {
    struct Case {
        CommandStationKind station;
        std::uint8_t index;
        bool accepted;
        json params;  // of the refusal
    };
    const auto z21 = Z21Endpoint{"127.0.0.1", 21105};
    const auto lenz = LenzEndpoint{"/dev/ttyUSB0", std::nullopt};
    const auto ecos = EcosEndpoint{"127.0.0.1", 15471};
    // Z21 goes up to function 63 and Lenz up to 28, so the rows sit on either side of those
    // limits; for ECoS the test shows just that 200 is accepted.
    const std::vector<Case> cases = {
        {z21, 63, true, {}},
        {z21, 64, false, {{"index", "64"}, {"station", "Z21"}, {"max", "63"}}},
        {lenz, 28, true, {}},
        {lenz, 29, false, {{"index", "29"}, {"station", "Lenz"}, {"max", "28"}}},
        {ecos, 200, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << station_kind_name(c.station.index()) << " F" << int(c.index));
        Layout l;
        l.h.project().hardware.command_stations = {CommandStationConfig{"s", c.station}};
        const LocomotiveID id = l.create("L");
        // create marks the project dirty, which would hide whether the refused call does.
        l.h.project().dirty = false;
        const auto on = l.h.call("set_locomotive_function", {{"id", id}, {"index", c.index}, {"active", true}});
        EXPECT_EQ(on.ok, c.accepted) << on.value;
        const auto& active = l.h.project().locomotives.find(id)->active_functions;
        EXPECT_EQ(active.contains(c.index), c.accepted);
        if (c.accepted) continue;
        EXPECT_EQ(on.value, (json{{"key", "locomotive.error.function_unsupported"}, {"params", c.params}}));
        // Has to be checked before the call below, since switching off is accepted and queues an
        // order of its own.
        EXPECT_TRUE(l.h.project().pending_orders.empty());
        EXPECT_FALSE(l.h.project().dirty);
        // The limit applies to switching on; off is accepted for the same index.
        EXPECT_TRUE(l.h.call("set_locomotive_function", {{"id", id}, {"index", c.index}, {"active", false}}).ok);
    }
}

}  // namespace velmora
