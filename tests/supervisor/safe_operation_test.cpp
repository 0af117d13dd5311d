// Automatic operation on small layouts, each showing one way a train could be run into another,
// off its route or past what holds it back, driven as the user does: through the commands and
// the execution loop in simulation.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_harness.hpp"
#include "fixtures/log_mark.hpp"
#include "network/connectivity.hpp"
#include "network/geometry_queries.hpp"
#include "network/tracks.hpp"
#include "network/train_extent.hpp"
#include "project/loading.hpp"
#include "trains/execution_manager.hpp"

namespace velmora {
namespace {

using namespace fixture;
using namespace std::chrono_literals;
using nlohmann::json;

// A project in Simulation and Auto over a network, with trains of one locomotive (and a wagon
// when longer than 60 mm), ticked by the execution loop.
struct Operation {
    CommandHarness h;
    ExecutionManager manager{MonotonicTime{}};
    // Simulated time: it starts at the same zero as the manager and moves in tick() alone, so a
    // run does not depend on how fast the machine is.
    MonotonicTime now{};

    // Takes over the network alone. The lists of IDs a layout keeps beside it (loop.a,
    // line.blocks) stay usable after the caller has moved its infra in here.
    explicit Operation(Infrastructure infra) : h(std::move(infra)) { start(); }
    // A whole project, such as an example as it opens.
    explicit Operation(Project opened) {
        // The assignment replaces the whole project, network included, so the recording is taken
        // up again on the new network before start() sends the first commands.
        project() = std::move(opened);
        h.listener = record(project().infra);
        start();
    }
    // Both constructors end here. The project's last tick is put on the fixture's own clock, so
    // the first tick() comes 50 ms after it, and the mode becomes Simulation before Auto is
    // switched on.
    void start() {
        project().last_tick = now;
        EXPECT_TRUE(h.call("set_execution_mode", {{"mode", "Simulation"}}).ok);
        mode("Auto");
    }

    Project& project() { return h.project(); }
    void mode(const char* name) { EXPECT_TRUE(h.call("set_interaction_mode", {{"mode", name}}).ok); }

    // The train is off the network until place() puts it somewhere. A length of 220 gives a
    // locomotive of 60 mm and a wagon of 160 mm; a length up to 60 gives a locomotive of that
    // length and no wagon.
    TrainID add_train(double length = 60.0, double acceleration = 100.0, double sensitivity = 0.0) {
        Locomotive locomotive;
        locomotive.length_mm = std::min(length, 60.0);
        locomotive.max_speed = 200.0;
        locomotive.grade_sensitivity = sensitivity;
        Train train;
        // The locomotive has to come first: locomotive_of() takes the front of the composition,
        // and std::get throws if it finds a wagon there.
        train.composition = {LocomotiveVehicle{project().locomotives.add(locomotive), false}};
        if (length > 60.0) train.composition.emplace_back(Wagon{{}, length - 60.0, false});
        train.status = TrainStatus::off_network();
        train.acceleration = acceleration;
        train.cruise_speed = 100.0;
        return project().trains.add(train);
    }
    LocomotiveID locomotive_of(TrainID id) {
        return std::get<LocomotiveVehicle>(train(id).composition.front()).id;
    }
    // A live reference into the project, so speeds and positions read through it change from tick
    // to tick. The ID must belong to a train of the project, since the result of find is
    // dereferenced without a test; the same goes for block().
    Train& train(TrainID id) { return *project().trains.find(id); }
    const Block& block(BlockID id) { return *project().infra.blocks.find(id); }

    // Places the train with its locomotive's middle at the abscissa.
    CommandHarness::Answer place(TrainID id, TrackID track, double abscissa, bool forward) {
        // The answer is returned unchecked, because some tests expect a refusal. With forward true
        // the locomotive faces the straight_b end, which in a chain is the way to the next track.
        // The path is fixed to straight_path, so the track has to be a straight.
        return h.call("assign_locomotive", {{"locoId", locomotive_of(id)},
                                            {"pos", {{"track_id", track}, {"path_id", straight_path}, {"abscissa", abscissa}}},
                                            {"forward", forward}});
    }
    // Creates the request, then passes the ID it answers with to "goto". The travel need not be
    // active on return: it may wait in the queue with a reason, so tests tick until travelling()
    // holds. A failed ASSERT here leaves this helper only; the calling test runs on.
    void go(TrainID id, BlockID target, std::optional<const char*> exit = std::nullopt,
            std::optional<const char*> arrival = std::nullopt) {
        json args{{"trainId", id}, {"targetBlockId", target}};
        // A side that was not asked for is left out of the arguments, not sent as null.
        if (exit) args["exitSide"] = *exit;
        if (arrival) args["targetSide"] = *arrival;
        const auto created = h.call("create_travel_request", args);
        ASSERT_TRUE(created.ok) << created.value.dump();
        ASSERT_TRUE(h.call("goto", {{"id", created.value}}).ok);
    }

    // One step of 50 ms: a train at the cruise speed of 100 mm/s covers 5 mm in it, which sets how
    // finely the tests can observe a movement.
    void tick() {
        now += 50ms;
        manager.tick(project(), now);
    }
    // Ticks until the condition holds, at most `limit` times; whether it came to hold.
    template <class Condition>
    bool tick_until(Condition condition, int limit = 3000) {
        // The condition is looked at before each tick and once more after the last, so one that
        // already holds costs no tick. Since it sees each state in turn, tests also use it to
        // gather values on the way. The default limit of 3000 ticks is 150 s of simulated time.
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            tick();
        }
        return condition();
    }
    // True for active travels only. A request still in the queue gives false, just as a finished
    // travel does, so a wait for the end must first have seen the start.
    bool travelling(TrainID id) { return project().supervisor.active.contains(id); }
    // Both speeds count: a braking train has a target of zero but still moves, and one about to
    // start has a speed of zero but already a target.
    bool stands(TrainID id) { return train(id).speed == 0.0 && train(id).target_speed == 0.0; }
    // Empty for a track that belongs to no block, such as the turnouts of the passing loop.
    // Comparing that empty result with a block ID gives false.
    std::optional<BlockID> block_of(TrackID track) {
        auto it = project().infra.network.track_to_block.find(track);
        if (it == project().infra.network.track_to_block.end()) return std::nullopt;
        return it->second;
    }
    // Looks at the whole body, where block_of(position.track_id) tells the block of the front
    // alone. A train across a joint covers both blocks.
    bool covers(TrainID id, BlockID block) {
        for (const TrackSpan& span : extent_or_position(train(id))) {
            if (block_of(span.track_id) == block) return true;
        }
        return false;
    }
    // Compares each stretch of one train with each stretch of the other. The path is not compared,
    // so two trains on different roads of one turnout count as overlapping when their abscissas
    // meet.
    bool overlap(TrainID a, TrainID b) {
        for (const TrackSpan& x : extent_or_position(train(a))) {
            for (const TrackSpan& y : extent_or_position(train(b))) {
                // The ends of a span may come in either order, hence the min and max. Touching
                // counts: 10 to 70 and 130 to 70 share the point 70, and 70 <= 70 holds.
                if (x.track_id == y.track_id && std::max(std::min(x.from, x.to), std::min(y.from, y.to)) <=
                                                    std::min(std::max(x.from, x.to), std::max(y.from, y.to))) {
                    return true;
                }
            }
        }
        return false;
    }
    std::string status_key_of_queued(TrainID id) { return status_of_queued(id).key; }
    // The first queued request of the train that carries a status decides. Without one the message
    // is empty, so a non-empty key proves both that the request still waits and that it was given
    // a reason. The request's locomotive_id is matched against the train's ID.
    I18nMessage status_of_queued(TrainID id) {
        for (const TravelRequest& request : project().supervisor.queue) {
            if (request.locomotive_id == id && request.status) return *request.status;
        }
        return {};
    }
    TrainID train_named(const std::string& name) {
        for (const auto& [id, train] : project().trains.entities) {
            if (train.name == name) return id;
        }
        // The failure is recorded but does not stop the test, which goes on with ID 0.
        // block_named() does the same.
        ADD_FAILURE() << "no train " << name;
        return 0;
    }
    BlockID block_named(const std::string& name) {
        for (const auto& [id, block] : project().infra.blocks.entities) {
            if (block.name == name) return id;
        }
        ADD_FAILURE() << "no block " << name;
        return 0;
    }
    // Sends the train to the block and runs until its travel has ended; whether it ended there
    // without an error.
    bool travel_to(TrainID id, BlockID target) {
        // Waits for the list of finished travels to grow, not for travelling() to turn false,
        // which would also be the case before the travel has started. The limit of 6000 ticks is
        // 300 s of simulated time.
        const std::size_t before = project().supervisor.finished.size();
        go(id, target);
        if (!tick_until([&] { return project().supervisor.finished.size() > before; }, 6000)) {
            ADD_FAILURE() << "never ended; queued with " << status_key_of_queued(id);
            return false;
        }
        // The travel that ended last is read from the front of the list.
        const Travel& ended = project().supervisor.finished.front();
        const bool faulty = ended.original_request->status->key == "travel.error.train_off_route";
        // The travel's target alone would not show that the train got there, so the block under
        // its front is compared as well.
        return !faulty && ended.to.block_id == target && block_of(train(id).position.track_id) == target;
    }
};

// A line of blocks of three straights each, named in order, with dead ends at both ends.
struct Line {
    std::vector<TrackID> s;
    std::vector<BlockID> blocks;
    Infrastructure infra;

    // Block b takes the tracks from b * n to b * n + n - 1, n being the tracks per block: with
    // three, C is s[6] to s[8]. Neighbouring blocks meet directly, with no free track between
    // them.
    explicit Line(int block_count, int tracks_per_block = 3) {
        NetworkBuilder net;
        s = net.chain(block_count * tracks_per_block);
        for (int b = 0; b < block_count; ++b) {
            blocks.push_back(net.block(std::string(1, static_cast<char>('A' + b)), at(s[b * tracks_per_block], straight_a),
                                       at(s[b * tracks_per_block + tracks_per_block - 1], straight_b)));
        }
        // The network is rebuilt once all blocks are declared, then the active paths are
        // synchronised, and infra is moved out last. ring() and PassingLoop keep the same order.
        rebuild_infrastructure(net.infra);
        sync_all_active_paths(net.infra);
        infra = std::move(net.infra);
    }
};

// A ring of four blocks A, B, C, D of three straights each.
Infrastructure ring(std::vector<TrackID>& s, std::vector<BlockID>& blocks) {
    NetworkBuilder net;
    s = net.chain(12);
    // Joins the end of D to the start of A, so a train that faces onwards from C can reach B by
    // going round through D and A.
    net.connect(at(s[11], straight_b), at(s[0], straight_a));
    for (int b = 0; b < 4; ++b) {
        blocks.push_back(net.block(std::string(1, static_cast<char>('A' + b)), at(s[b * 3], straight_a),
                                   at(s[b * 3 + 2], straight_b)));
    }
    rebuild_infrastructure(net.infra);
    sync_all_active_paths(net.infra);
    // The network is a member of the local builder, not a local itself, so a plain return would
    // copy it.
    return std::move(net.infra);
}

// A, a passing loop between the turnouts W and E (P on their straight roads, five straights; Q on
// their diverging roads, two straights: the shorter way), then B; dead ends beyond A and B. E has
// a motor; W has one only when asked, and stands as asked.
struct PassingLoop {
    std::vector<TrackID> a, p, q, b;
    TrackID west = 0, east = 0;
    std::optional<ActuatorID> west_motor;
    BlockID block_a = 0, block_p = 0, block_q = 0, block_b = 0;
    Infrastructure infra;

    // The four chains all run the same way: A ends at W, P and Q start at W and end at E, and B
    // starts at E. "Start" of P or Q is therefore its west end. Both turnouts lie outside the
    // blocks.
    PassingLoop(bool motor_on_west, PathID west_stands_on) {
        NetworkBuilder net;
        a = net.chain(3);
        p = net.chain(5);
        q = net.chain(2);
        b = net.chain(3);
        west = net.place(turnout_def, west_stands_on);
        east = net.turnout();
        if (motor_on_west) {
            // The motor's state has to agree with the road W was placed on: "Straight" for the
            // straight path, "Thrown" for the diverging one.
            west_motor = net.actuator(west, "Motor", west_stands_on == turnout_straight_path ? "Straight" : "Thrown");
        }
        net.actuator(east, "Motor", "Straight");
        net.connect(at(a.back(), straight_b), at(west, turnout_common));
        net.connect(at(west, turnout_straight), at(p.front(), straight_a));
        net.connect(at(west, turnout_diverging), at(q.front(), straight_a));
        net.connect(at(p.back(), straight_b), at(east, turnout_straight));
        net.connect(at(q.back(), straight_b), at(east, turnout_diverging));
        net.connect(at(east, turnout_common), at(b.front(), straight_a));
        const auto block = [&](std::string name, const std::vector<TrackID>& chain) {
            return net.block(std::move(name), at(chain.front(), straight_a), at(chain.back(), straight_b));
        };
        block_a = block("A", a);
        block_p = block("P", p);
        block_q = block("Q", q);
        block_b = block("B", b);
        rebuild_infrastructure(net.infra);
        sync_all_active_paths(net.infra);
        infra = std::move(net.infra);
    }
};

// How the messages name a track in these tests: track 7 gives "T:7".
std::string window_track_label(TrackID track) { return "T:" + std::to_string(track); }

TEST(SafeOperation, ATravelIsNeverGivenAWayThroughATurnoutThatCannotBeSet) {
    PassingLoop loop(false, turnout_straight_path);
    Operation op(std::move(loop.infra));
    const TrainID id = op.add_train();
    ASSERT_TRUE(op.place(id, loop.a[1], 50.0, true).ok);

    // Q's west end lies only behind W's diverging road: the travel waits, naming the turnout.
    op.go(id, loop.block_q, std::nullopt, "Start");
    // 30 ticks are 1.5 s of simulated time, in which the request has to stay queued.
    for (int i = 0; i < 30; ++i) op.tick();
    EXPECT_FALSE(op.travelling(id));
    EXPECT_EQ(op.status_of_queued(id),
              (I18nMessage{"travel.error.turnout_cannot_be_set", {{"turnout", window_track_label(loop.west)}, {"role", "Motor"}}}));
    EXPECT_TRUE(op.stands(id));
    // A travel that is refused may not hold blocks ahead, or it would bar other trains while it
    // waits.
    for (BlockID held : {loop.block_p, loop.block_q, loop.block_b}) EXPECT_FALSE(op.block(held).reserved_by) << held;

    // B is reached the long way, through P, over W standing straight.
    ASSERT_TRUE(op.h.call("cancel_all_travels").ok);
    op.go(id, loop.block_b);
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(id); }));
    // Gathered on every tick, because the end position in B would not tell which side of the loop
    // the train took.
    bool entered_q = false;
    ASSERT_TRUE(op.tick_until([&] {
        entered_q = entered_q || op.covers(id, loop.block_q);
        return !op.travelling(id);
    }));
    EXPECT_FALSE(entered_q);
    EXPECT_EQ(op.block_of(op.train(id).position.track_id), loop.block_b);
    // A travel that ends well keeps the status it was queued with; an error would have replaced
    // it.
    EXPECT_EQ(op.project().supervisor.finished.front().original_request->status->key, "travel.status.queued");
}

TEST(SafeOperation, ATurnoutWithoutAMotorThatStandsRightMayBeUsed) {
    PassingLoop loop(false, turnout_diverging_path);
    Operation op(std::move(loop.infra));
    const TrainID id = op.add_train();
    ASSERT_TRUE(op.place(id, loop.a[1], 50.0, true).ok);
    op.go(id, loop.block_q);
    // The missing motor is no reason to refuse by itself: W already stands on the road to Q, so
    // nothing has to be set.
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(id); })) << op.status_key_of_queued(id);
    ASSERT_TRUE(op.tick_until([&] { return !op.travelling(id); }));
    EXPECT_EQ(op.block_of(op.train(id).position.track_id), loop.block_q);
}

// The net under every other fault: W is thrown back straight under the travel's feet (by hand on
// the layout, or an order that never reached it) while the train runs towards it for Q.
TEST(SafeOperation, ATrainFoundOffItsRouteIsStoppedAtOnceAndItsTravelEndsNamingWhereItIs) {
    PassingLoop loop(true, turnout_straight_path);
    Operation op(std::move(loop.infra));
    const TrainID id = op.add_train();
    op.train(id).name = "Rapide";
    ASSERT_TRUE(op.place(id, loop.a[1], 50.0, true).ok);
    op.go(id, loop.block_b);
    ASSERT_TRUE(op.tick_until([&] { return op.train(id).speed > 50.0; }));
    // Checks the premise: B is sent the shorter way, through Q, so W has been thrown from straight
    // to diverging. Without this, setting it straight below would change nothing.
    ASSERT_EQ(op.project().infra.tracks.find(loop.west)->active_path_id, turnout_diverging_path) << "set for Q";
    // Changes the network directly, past the commands and the supervisor, so the travel learns of
    // it only by where its train turns up.
    set_actuator_state(op.project().infra, *loop.west_motor, "Straight");

    // Marked after the start of the travel, so that the entries compared below are those of the
    // stop alone.
    const fixtures::SourceLogMark log("Supervisor");
    ASSERT_TRUE(op.tick_until([&] { return !op.travelling(id); }));
    EXPECT_TRUE(op.stands(id)) << "stopped at once, not braking";
    EXPECT_EQ(op.train(id).position.track_id, loop.west);
    EXPECT_EQ(op.train(id).position.path_id, turnout_straight_path);
    // At 5 mm a tick, 10 mm is two ticks of cruising: the train has to be caught almost as soon as
    // it is on the wrong road.
    EXPECT_LT(op.train(id).position.abscissa, 10.0) << "just onto the wrong road";
    const I18nMessage error{"travel.error.train_off_route",
                            {{"train", "Rapide"}, {"track", window_track_label(loop.west)}, {"block", "$t(travel.error.outside_blocks)"}}};
    ASSERT_EQ(op.project().supervisor.finished.size(), 1u);
    EXPECT_EQ(op.project().supervisor.finished.front().original_request->status, error);
    EXPECT_TRUE(op.project().supervisor.finished.front().end_time);
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"Error log.supervisor.train_off_route block=$t(travel.error.outside_blocks) "
                                                       "track=" + window_track_label(loop.west) + " train=Rapide"}));
    for (BlockID freed : {loop.block_q, loop.block_b}) EXPECT_FALSE(op.block(freed).reserved_by) << freed;
    // The front is on W, which belongs to no block, but the body reaches back into A. Freeing A by
    // the front's position would let another train run into the tail.
    EXPECT_EQ(op.block(loop.block_a).reserved_by, id) << "it still stands in A";
    // For two more seconds nothing may set the train going again.
    for (int i = 0; i < 40; ++i) op.tick();
    EXPECT_TRUE(op.stands(id));
    EXPECT_FALSE(op.covers(id, loop.block_p));
}

// The small station shipped as an example, as it was before its turnouts had motors: the train in
// North sent to Platform 2, behind the east turnout's diverging road.
TEST(SafeOperation, TheStationExampleWithoutMotorsKeepsATravelToPlatform2Queued) {
    auto opened = project_from_json(std::string(VELMORA_EXAMPLES_DIR) + "/en/2-station/N-fleischmann.vlm");
    ASSERT_TRUE(opened) << opened.error();
    std::string east;
    for (const auto& [_, actuator] : opened->infra.actuators.entities) {
        // The turnout's label is worked out now, because the actuators that lead to it are removed
        // below.
        if (actuator.label == "East turnout") east = window_track_label(actuator.track_id);
    }
    ASSERT_NE(east, "");
    opened->infra.actuators = {};
    Operation op(std::move(*opened));
    const TrainID north = op.train_named("V 100"), platform = op.train_named("BR 50");
    op.go(north, op.block_named("Platform 2"));
    for (int i = 0; i < 200; ++i) {
        op.tick();
        // Checked on each tick, since a collision in passing would not show in the final
        // positions. ASSERT ends the test at the first one and names its tick.
        ASSERT_FALSE(op.overlap(north, platform)) << "tick " << i;
    }
    EXPECT_FALSE(op.travelling(north));
    EXPECT_EQ(op.status_of_queued(north),
              (I18nMessage{"travel.error.turnout_cannot_be_set", {{"turnout", east}, {"role", "Motor"}}}));
    EXPECT_TRUE(op.stands(north));
    EXPECT_EQ(op.block_of(op.train(north).position.track_id), op.block_named("North"));
}

// With their motors, the station examples take a newcomer's trains to either platform.
TEST(SafeOperation, EveryPlatformOfTheStationExamplesIsReached) {
    for (const char* file : {"en/2-station/HO-maerklin-c.vlm", "en/2-station/N-fleischmann.vlm", "en/2-station/Z-maerklin.vlm",
                             "fr/2-station/HO-maerklin-c.vlm", "fr/2-station/N-fleischmann.vlm", "fr/2-station/Z-maerklin.vlm"}) {
        SCOPED_TRACE(file);
        auto opened = project_from_json(std::string(VELMORA_EXAMPLES_DIR) + "/" + file);
        ASSERT_TRUE(opened) << opened.error();
        const bool french = std::string(file).starts_with("fr");
        Operation op(std::move(*opened));
        const TrainID north = op.train_named("V 100"), platform = op.train_named("BR 50");
        // The three travels build on one another: each starts from where the one before left the
        // trains, and V 100 is sent on to the other platform only after BR 50 has gone south. The
        // blocks are named in the language of the example, the trains alike in both.
        EXPECT_TRUE(op.travel_to(north, op.block_named(french ? "Voie 2" : "Platform 2")));
        EXPECT_TRUE(op.travel_to(platform, op.block_named(french ? "Sud" : "South")));
        EXPECT_TRUE(op.travel_to(north, op.block_named(french ? "Voie 1" : "Platform 1")));
    }
}

TEST(SafeOperation, ATrainCancelledWithItsRearInTheNextBlockIsFollowedFromWhereItsTravelStarts) {
    // Y X A B: train 1 backs from B towards A and is cancelled with its rear in A; train 0
    // stands at the far end of Y.
    Line line(4);
    // The letters here are this test's own: Line names the same four blocks A, B, C and D. So the
    // test's A is s[6] to s[8] and its B is s[9] to s[11].
    const BlockID y = line.blocks[0], x = line.blocks[1], a = line.blocks[2], b = line.blocks[3];
    Operation op(std::move(line.infra));
    const TrainID standing = op.add_train();
    const TrainID backing = op.add_train();
    ASSERT_TRUE(op.place(standing, line.s[0], 40.0, false).ok);
    ASSERT_TRUE(op.place(backing, line.s[9], 80.0, true).ok);  // facing away from A
    op.go(backing, a);
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(backing); }));
    // A negative target speed means backing, which this test depends on: the rear leads, and the
    // position stays at the trailing front.
    ASSERT_LT(op.train(backing).target_speed, 0.0);
    ASSERT_TRUE(op.tick_until([&] { return op.covers(backing, a); }));
    ASSERT_EQ(op.block_of(op.train(backing).position.track_id), b) << "the front still in B";
    ASSERT_TRUE(op.h.call("cancel_travel", {{"trainId", backing}}).ok);
    ASSERT_TRUE(op.tick_until([&] { return op.stands(backing); }));
    ASSERT_TRUE(op.covers(backing, a));
    ASSERT_EQ(op.block_of(op.train(backing).position.track_id), b);

    // The train now stands across the joint of A and B, its front still in B. The new travel has
    // to be followed by the leading rear, which is already in A; measured from the wrong end, the
    // stop would come too late and the train could run on into Y.
    op.go(backing, x);
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(backing); }));
    ASSERT_TRUE(op.tick_until([&] { return !op.travelling(backing); }));
    EXPECT_EQ(op.train(backing).status, TrainStatus::stopped());
    // The last span of the extent is the rear, which leads when backing. The position would give
    // the front instead.
    EXPECT_EQ(op.block_of(op.train(backing).extent.back().track_id), x) << "stopped in X";
    EXPECT_FALSE(op.covers(backing, y));
    EXPECT_FALSE(op.overlap(backing, standing));
    EXPECT_EQ(op.project().supervisor.finished.front().to.block_id, x);
}

TEST(SafeOperation, PlacingATrainAgainKeepsTheBlockUnderItsTailOccupiedAndReserved) {
    std::vector<TrackID> s;
    std::vector<BlockID> blocks;
    Operation op(ring(s, blocks));
    const BlockID a = blocks[0], c = blocks[2], d = blocks[3];
    // With the locomotive's middle at 30 the front is at 60, so 160 of the 220 mm lie behind the
    // start of A, in D.
    const TrainID long_one = op.add_train(220.0);
    const TrainID other = op.add_train();
    // Its locomotive's middle 30 mm into A, facing round the ring: its tail lies in D.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(op.place(long_one, s[0], 30.0, true).ok) << i;
        op.tick();
    }
    ASSERT_TRUE(op.covers(long_one, d));
    ASSERT_TRUE(op.place(other, s[7], 50.0, true).ok);  // in C
    // Leaving Auto and coming back must also find D held again, although the front is in A.
    op.mode("Manual");
    op.tick();
    op.mode("Auto");
    op.tick();
    for (BlockID held : {a, d}) {
        EXPECT_EQ(op.block(held).reserved_by, long_one) << held;
        EXPECT_TRUE(op.block(held).occupied) << held;
    }

    // D is the very next block for this train, and the tail of the long one is in it. For 30 s of
    // simulated time it may not set off.
    op.go(other, d);
    for (int i = 0; i < 600; ++i) {
        op.tick();
        ASSERT_FALSE(op.overlap(long_one, other)) << "tick " << i;
    }
    EXPECT_FALSE(op.travelling(other));
    EXPECT_NE(op.status_key_of_queued(other), "") << "refused, with the reason";
    EXPECT_EQ(op.block_of(op.train(other).position.track_id), c);
}

TEST(SafeOperation, ATravelForATrainOffTheNetworkIsRefusedAndHoldsNothing) {
    std::vector<TrackID> s;
    std::vector<BlockID> blocks;
    Operation op(ring(s, blocks));
    const TrainID gone = op.add_train();
    const TrainID other = op.add_train();
    ASSERT_TRUE(op.place(gone, s[1], 50.0, true).ok);   // in A
    ASSERT_TRUE(op.place(other, s[7], 50.0, true).ok);  // in C
    op.tick();
    ASSERT_TRUE(op.h.call("remove_locomotive_from_network", {{"id", op.locomotive_of(gone)}}).ok);
    // The commands accept the request, as go() asserts; the refusal shows up later, as the status
    // of the queued request.
    op.go(gone, blocks[1]);
    for (int i = 0; i < 30; ++i) op.tick();
    EXPECT_FALSE(op.travelling(gone));
    EXPECT_EQ(op.status_key_of_queued(gone), "travel.error.train_off_network");
    // A is included: the reservation the train had while it stood there has to be gone, or the
    // next travel could not pass.
    for (BlockID id : blocks) EXPECT_NE(op.block(id).reserved_by, gone) << id;

    op.go(other, blocks[1]);  // round through D and A, where the removed train stood
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(other); }));
    EXPECT_TRUE(op.tick_until([&] { return !op.travelling(other); }));
    EXPECT_EQ(op.block_of(op.train(other).position.track_id), blocks[1]);
}

TEST(SafeOperation, ABlockACancelCouldNotFreeIsReleasedWhenTheTrainLeavesIt) {
    Line line(4);
    const BlockID a = line.blocks[0], b = line.blocks[1], c = line.blocks[2], d = line.blocks[3];
    Operation op(std::move(line.infra));
    const TrainID first = op.add_train(120.0);
    const TrainID second = op.add_train();
    // The front is at 80 and the tail 120 mm behind it, on s[3], so the whole train starts inside
    // B.
    ASSERT_TRUE(op.place(first, line.s[4], 50.0, true).ok);   // in B, facing C
    ASSERT_TRUE(op.place(second, line.s[1], 50.0, true).ok);  // in A
    op.go(first, c);
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(first); }));
    ASSERT_TRUE(op.tick_until([&] { return op.block_of(op.train(first).position.track_id) == c; }));
    // Cancelled as soon as the front is in C, while the rest of the train is still in B. It stops
    // across the joint, and B cannot be given up yet.
    ASSERT_TRUE(op.h.call("cancel_travel", {{"trainId", first}}).ok);
    ASSERT_TRUE(op.tick_until([&] { return op.stands(first); }));
    ASSERT_TRUE(op.covers(first, b)) << "the rear stands in B";
    ASSERT_EQ(op.block(b).reserved_by, first);

    op.go(first, d);
    // The count is needed as well, since travelling() is also false before the start. It is 1 and
    // not 2 because the cancelled travel is not listed as finished.
    ASSERT_TRUE(op.tick_until([&] { return !op.travelling(first) && op.project().supervisor.finished.size() == 1; }));
    EXPECT_FALSE(op.covers(first, b));
    EXPECT_FALSE(op.block(b).reserved_by) << "left behind, given up";

    op.go(second, b);
    // Only 30 ticks are allowed: B has to be free already, not released at some later time.
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(second); }, 30)) << op.status_key_of_queued(second);
    EXPECT_EQ(op.block(a).reserved_by, second);
}

TEST(SafeOperation, OnADescentLimitsAndTheStopPointHold) {
    // A flat, then B and C falling 5 %: a locomotive of sensitivity 20 runs there 1.5 times as
    // fast as its speed. B is limited to 40 mm/s; C ends at a dead end.
    Line line(3, 4);
    // With four tracks a block, s[4] is the first of B. Each straight from there on gets the same
    // fall of its own, from 0 to -5; the heights are not summed along the line.
    for (std::size_t i = 4; i < line.s.size(); ++i) {
        TrackInstance& track = *line.infra.tracks.find(line.s[i]);
        track.port_altitudes[straight_a] = 0.0;
        track.port_altitudes[straight_b] = -5.0;
    }
    line.infra.speed_limits.blocks[line.blocks[1]] = 40.0;
    Operation op(std::move(line.infra));
    const TrainID id = op.add_train(60.0, 60.0, 20.0);
    ASSERT_TRUE(op.place(id, line.s[1], 50.0, true).ok);
    op.go(id, line.blocks[2]);
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(id); }));
    double fastest_in_b = 0.0;
    const bool ended = op.tick_until([&] {
        const Train& train = op.train(id);
        // The limit applies to the speed over the track, which is the train's speed times the
        // grade factor: at 1.5, a speed of about 26.7 already makes 40. It is measured while any
        // part of the train is in B, so a tail still inside counts.
        if (op.covers(id, line.blocks[1])) fastest_in_b = std::max(fastest_in_b, std::abs(train.speed) * train.grade_factor);
        return !op.travelling(id);
    });
    ASSERT_TRUE(ended);
    EXPECT_LE(fastest_in_b, 40.0 + 0.01) << "over the track, grade included";
    // Shows that the train was really measured while running in B; a maximum left at zero would
    // pass the check above.
    EXPECT_GT(fastest_in_b, 20.0);
    EXPECT_EQ(op.train(id).status, TrainStatus::stopped()) << "short of the dead end at the far end of C";
    EXPECT_EQ(op.block_of(op.train(id).position.track_id), line.blocks[2]);
}

TEST(SafeOperation, InAutoATrainFromOffTheNetworkIsCheckedOverItsWholeBody) {
    Line line(3);
    Operation op(std::move(line.infra));
    // The standing train covers 20 to 80 on s[2]. The one placed below at 60 on s[3] has its front
    // at 90 and its tail 130 mm before the start of B, so the two would overlap although their
    // fronts are in different blocks.
    const TrainID standing = op.add_train();
    const TrainID placed = op.add_train(220.0);
    ASSERT_TRUE(op.place(standing, line.s[2], 50.0, true).ok);  // in A, by its end
    op.tick();
    // The front in B, the body back over the standing train in A.
    const auto refused = op.place(placed, line.s[3], 60.0, true);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.value["key"], "locomotive.error.block_already_reserved");
    // A refused placement has to leave the train as it was, so that it can be placed elsewhere
    // afterwards.
    EXPECT_EQ(op.train(placed).status, TrainStatus::off_network());

    ASSERT_TRUE(op.place(placed, line.s[7], 50.0, true).ok) << "in C, clear of it";
    op.tick();
    // The front is at 80 on s[7], so the tail lies 140 mm before that track, beyond s[6], the
    // first track of C.
    EXPECT_EQ(op.block(line.blocks[1]).reserved_by, placed) << "its tail reaches back into B";
}

TEST(SafeOperation, InAutoATrainIsNotPlacedOnTheWayOfAnotherTrainsTravel) {
    // A, a straight between the blocks, B.
    NetworkBuilder net;
    const auto s = net.chain(7);
    const BlockID a = net.block("A", at(s[0], straight_a), at(s[2], straight_b));
    net.block("B", at(s[4], straight_a), at(s[6], straight_b));
    rebuild_infrastructure(net.infra);
    Operation op(std::move(net.infra));
    const TrainID travelling = op.add_train(60.0, 40.0);
    const TrainID placed = op.add_train();
    ASSERT_TRUE(op.place(travelling, s[0], 40.0, true).ok);
    op.go(travelling, op.block_of(s[5]).value());
    ASSERT_TRUE(op.tick_until([&] { return op.travelling(travelling); }));
    // The travelling train is still in A, so s[3] is clear of it and belongs to no block that
    // could be reserved. What refuses the placement below is the route of the travel alone.
    ASSERT_EQ(op.block_of(op.train(travelling).position.track_id), a);

    const auto refused = op.place(placed, s[3], 50.0, true);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.value["key"], "locomotive.error.on_travel_route");
    // The parameter holds the ID of the train whose travel is in the way, as text, not that of the
    // train being placed.
    EXPECT_EQ(refused.value["params"]["locomotive_id"], std::to_string(travelling));
    EXPECT_EQ(op.train(placed).status, TrainStatus::off_network());
    ASSERT_TRUE(op.tick_until([&] { return !op.travelling(travelling); }));
    EXPECT_TRUE(op.place(placed, s[3], 50.0, true).ok) << "once the travel has ended";
}

TEST(SafeOperation, PlacingATravellingTrainElsewhereEndsItsTravelAndStopsIt) {
    Line line(4);
    Operation op(std::move(line.infra));
    const TrainID id = op.add_train();
    ASSERT_TRUE(op.place(id, line.s[1], 50.0, true).ok);
    op.go(id, line.blocks[2]);
    ASSERT_TRUE(op.tick_until([&] { return op.train(id).speed > 50.0; }));
    // Into D, facing its dead end.
    ASSERT_TRUE(op.place(id, line.s[10], 50.0, true).ok);
    // Checked before the next tick: the placement itself ends the travel and stops the train. The
    // travel is dropped without being listed as finished.
    EXPECT_FALSE(op.travelling(id));
    EXPECT_TRUE(op.project().supervisor.finished.empty());
    EXPECT_TRUE(op.stands(id));
    // Over 10 s of simulated time the train has to stay put; a speed left over from the old travel
    // would drive it towards the dead end.
    for (int i = 0; i < 200; ++i) op.tick();
    EXPECT_EQ(op.train(id).status, TrainStatus::stopped());
    EXPECT_EQ(op.train(id).position.track_id, line.s[10]);
    // The old travel's start, way and target are all given back, and D is held because the train
    // now stands there.
    for (BlockID held : {line.blocks[0], line.blocks[1], line.blocks[2]}) EXPECT_FALSE(op.block(held).reserved_by);
    EXPECT_EQ(op.block(line.blocks[3]).reserved_by, id);
}

}  // namespace
}  // namespace velmora
