/*
 * Drives the travel commands through an operation layout and checks how requests pass from
 * registered to queued to active to finished. A request is first registered, goto puts a copy of
 * it in the queue, and processing the queue turns a copy into an active travel kept under its
 * train's id. Tests that need a running or finished travel put it into the supervisor directly and
 * then send pause, resume, cancel, stop or history commands. Results are read from the supervisor,
 * the pending speed orders and the events the listener recorded. Goto, resubmitting and resuming
 * need Auto mode, so most tests set it before they act.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/operation_layout.hpp"
#include "supervisor/travel_queue.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

const json not_found_message = {{"key", "train.error.train_not_found"}, {"params", json::object()}};

std::size_t count(const std::vector<std::string>& events, const std::string& name) {
    // The range count is signed; the cast lets it be compared with unsigned literals such as 2u.
    return static_cast<std::size_t>(std::ranges::count(events, name));
}

// A travel that has ended, as the history keeps it.
Travel finished_travel(TravelID id, std::optional<TravelRequest> original) {
    Travel travel;
    travel.id = id;
    travel.original_request = std::move(original);
    return travel;
}

TEST(TravelCommands, CreateTravelRequestChoosesTheTrainAndDecodesTheSides) {
    OperationLayout layout;
    const TrainID first = layout.add_train("first");
    const TrainID second = layout.add_train("second");
    const LocomotiveID seconds_locomotive = layout.locomotive_of(second);
    struct Case {
        json args;
        std::optional<TrainID> train;  // none: refused with the message
    };
    // A trainId that exists wins, even when locomotiveId belongs to another train. If it is
    // unknown or absent, the train of the locomotive is used: 99 with the second train's
    // locomotive gives second. With neither usable, the request is refused.
    const std::vector<Case> cases = {
        {{{"trainId", first}, {"locomotiveId", seconds_locomotive}, {"targetBlockId", 2}}, first},
        {{{"trainId", 99}, {"locomotiveId", seconds_locomotive}, {"targetBlockId", 2}}, second},
        {{{"locomotiveId", seconds_locomotive}, {"targetBlockId", 2}}, second},
        {{{"trainId", 99}, {"targetBlockId", 2}}, std::nullopt},
        {{{"targetBlockId", 2}}, std::nullopt},
        {{{"locomotiveId", 77}, {"targetBlockId", 2}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A reference to the live map, so the size compared after the call includes what the call
        // registered.
        auto& requests = layout.project().supervisor.requests;
        const std::size_t before = requests.size();
        auto answer = layout.h.call("create_travel_request", c.args);
        if (!c.train) {
            EXPECT_FALSE(answer.ok) << c.args.dump();
            EXPECT_EQ(answer.value, not_found_message) << c.args.dump();
            EXPECT_EQ(requests.size(), before) << "nothing registered: " << c.args.dump();
            continue;
        }
        ASSERT_TRUE(answer.ok) << c.args.dump() << " " << answer.value.dump();
        // The request's locomotive_id holds the id of the chosen train, also when the caller named
        // only a locomotive.
        EXPECT_EQ(requests.at(answer.value.get<TravelRequestID>()).locomotive_id, *c.train) << c.args.dump();
    }
    EXPECT_TRUE(layout.project().supervisor.queue.empty()) << "registered, not queued";

    struct SideCase {
        json side;
        std::optional<BlockSide> decoded;
        bool ok = true;
    };
    // A side may be null for either side, a plain string, or an object with the side as key and
    // null as value. An object with any other value, such as 1, is refused, as are an unknown name
    // and a number.
    const std::vector<SideCase> sides = {
        {nullptr, std::nullopt},      {"Start", BlockSide::Start},        {{{"End", nullptr}}, BlockSide::End},
        {"Any", std::nullopt, false}, {{{"End", 1}}, std::nullopt, false}, {3, std::nullopt, false},
    };
    for (const auto& c : sides) {
        // The same value goes in under both keys, so one call checks the decoding of exitSide and
        // targetSide alike.
        auto answer = layout.h.call("create_travel_request",
                                    {{"trainId", first}, {"exitSide", c.side}, {"targetBlockId", 2}, {"targetSide", c.side}});
        ASSERT_EQ(answer.ok, c.ok) << c.side.dump() << " " << answer.value.dump();
        if (!c.ok) continue;
        const TravelRequest& request = layout.project().supervisor.requests.at(answer.value.get<TravelRequestID>());
        EXPECT_EQ(request.exit_side, c.decoded) << c.side.dump();
        EXPECT_EQ(request.target_side, c.decoded) << c.side.dump();
    }
    // Only exitSide is given here, so the message can be pinned exactly, with the key and the
    // command it names.
    EXPECT_EQ(layout.h.error("create_travel_request", {{"trainId", first}, {"exitSide", "Any"}, {"targetBlockId", 2}}),
              "invalid args `exitSide` for command `create_travel_request`: unknown variant `Any`, expected `Start` or "
              "`End`");
    // A key that is absent means either side too.
    auto absent = layout.h.call("create_travel_request", {{"trainId", first}, {"targetBlockId", 999}});
    ASSERT_TRUE(absent.ok) << "an unknown target is the queue's problem";
    EXPECT_EQ(layout.project().supervisor.requests.at(absent.value.get<TravelRequestID>()).exit_side, std::nullopt);
}

TEST(TravelCommands, GotoQueuesACopyEachTimeAndOneDropTakesThemAll) {
    OperationLayout layout;
    const TrainID train = layout.add_train("runner");
    ASSERT_TRUE(layout.place(train, layout.s[1], 80.0).ok);
    layout.project().interaction_mode = InteractionMode::Auto;
    const auto id = layout.h.call("create_travel_request", {{"trainId", train}, {"targetBlockId", layout.block('B')}})
                        .value.get<TravelRequestID>();
    // A copy, not a reference: it is compared later to show that goto did not touch the registered
    // request.
    const TravelRequest registered = layout.project().supervisor.requests.at(id);

    // Drops the events of the setup, so that the count below covers the two goto calls alone.
    layout.h.listener->events.clear();
    ASSERT_TRUE(layout.h.call("goto", {{"id", id}}).ok);
    ASSERT_TRUE(layout.h.call("goto", {{"id", id}}).ok);
    auto& supervisor = layout.project().supervisor;
    ASSERT_EQ(supervisor.queue.size(), 2u);
    // Both copies keep the id of the request; only the copies receive the queued status and the
    // time of submission.
    for (const TravelRequest& copy : supervisor.queue) {
        EXPECT_EQ(copy.id, id);
        EXPECT_EQ(copy.status, (I18nMessage{"travel.status.queued", {}}));
        EXPECT_TRUE(copy.submitted_at.has_value());
    }
    EXPECT_EQ(supervisor.requests.at(id), registered) << "the registered request is left as it was";
    EXPECT_EQ(count(layout.h.listener->events, "travel_queue_changed"), 2u);
    auto queued = layout.h.call("get_queued_travels").value;
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]["status"]["key"], "travel.status.queued");

    // Once the first copy has started, the second stays queued with the reason.
    supervisor_process_queue(supervisor, layout.project().infra, layout.project().trains);
    ASSERT_TRUE(supervisor.active.contains(train)) << I18nMessage::debug_text(*supervisor.queue.front().status);
    ASSERT_EQ(supervisor.queue.size(), 1u);
    EXPECT_EQ(supervisor.queue.front().status->key, "travel.error.already_travelling_to");
    // Active travels are listed as an object keyed by train id, and JSON keys are text.
    EXPECT_EQ(layout.h.call("get_active_travels").value.begin().key(), std::to_string(train));

    // Brings the queue back to two copies with the same id, so the single drop below has more than
    // one to remove.
    ASSERT_TRUE(layout.h.call("goto", {{"id", id}}).ok);
    layout.h.listener->events.clear();
    ASSERT_TRUE(layout.h.call("drop_queued_travel", {{"id", id}}).ok);
    EXPECT_TRUE(supervisor.queue.empty());
    ASSERT_TRUE(layout.h.call("drop_queued_travel", {{"id", 12345}}).ok) << "an unknown id is no error";
    // One event for the drop that emptied the queue and one for the unknown id that removed
    // nothing.
    EXPECT_EQ(count(layout.h.listener->events, "travel_queue_changed"), 2u) << "published, changed or not";

    EXPECT_EQ(layout.h.error("goto", {{"id", 7}}), "Travel request TravelRequestID(7) not found");
}

TEST(TravelCommands, AutoOnlyCommandsRefuseInTheOtherModesAndChangeNothing) {
    for (InteractionMode mode : {InteractionMode::Edit, InteractionMode::Manual}) {
        OperationLayout layout;
        const TrainID train = layout.add_train("t", 25.0);
        const auto id = layout.h.call("create_travel_request", {{"trainId", train}, {"targetBlockId", 2}})
                            .value.get<TravelRequestID>();
        // The travel is put in place without a command, so it is running whatever mode the test
        // sets afterwards.
        layout.start_travel(train, layout.block('A'), layout.block('B'));
        auto& supervisor = layout.project().supervisor;
        // Carries an original request, so that resubmitting it can fail only because of the mode.
        supervisor.finished.push_front(finished_travel(9, supervisor.requests.at(id)));
        layout.project().interaction_mode = mode;
        const std::string label(interaction_mode_name(mode));

        EXPECT_EQ(layout.h.error("goto", {{"id", id}}), "travel.error.auto_mode_required") << label;
        EXPECT_EQ(layout.h.error("resubmit_travel", {{"id", 9}}), "travel.error.auto_mode_required") << label;
        EXPECT_TRUE(supervisor.queue.empty()) << label;
        // Still only the request made above: the refused resubmit did not register a new one.
        EXPECT_EQ(supervisor.requests.size(), 1u) << label;

        // Pausing works in every mode; resuming only in Auto.
        ASSERT_TRUE(layout.h.call("pause_travel", {{"trainId", train}}).ok) << label;
        EXPECT_TRUE(supervisor.active.at(train).paused) << label;
        EXPECT_EQ(layout.h.error("resume_travel", {{"trainId", train}}), "travel.error.auto_mode_required") << label;
        EXPECT_TRUE(supervisor.active.at(train).paused) << label;
    }
}

TEST(TravelCommands, PauseKeepsTheSpeedOfTheFirstPauseAndResumeOnlyClearsTheFlag) {
    OperationLayout layout;
    Project& project = layout.project();
    const TrainID train = layout.add_train("t", 35.0);
    const TrainID idle = layout.add_train("idle", 12.0);
    // Outside the simulation a speed change also leaves a pending order, which is what this test
    // counts.
    project.simulation = false;
    project.interaction_mode = InteractionMode::Auto;
    layout.start_travel(train, layout.block('A'), layout.block('B'));

    layout.h.listener->events.clear();
    ASSERT_TRUE(layout.h.call("pause_travel", {{"trainId", train}}).ok);
    EXPECT_TRUE(project.supervisor.active.at(train).paused);
    // The speed before the pause is saved under the train's id, then the target drops to 0 and one
    // order for speed 0 goes out.
    EXPECT_EQ(project.supervisor.paused_speeds.at(train), 35.0);
    EXPECT_EQ(layout.train(train).target_speed, 0.0);
    EXPECT_EQ(layout.orders(), std::vector<PendingOrder>{speed_order(train, 0.0)});
    EXPECT_EQ(layout.h.listener->events, std::vector<std::string>{"active_travel_changed"});

    // A different speed makes a second pause visible: if it acted again, it would overwrite the
    // saved 35 with 20 and set the target to 0.
    layout.train(train).target_speed = 20.0;
    ASSERT_TRUE(layout.h.call("pause_travel", {{"trainId", train}}).ok);
    EXPECT_EQ(project.supervisor.paused_speeds.at(train), 35.0) << "the second pause changes nothing";
    EXPECT_EQ(layout.train(train).target_speed, 20.0);
    EXPECT_EQ(layout.orders().size(), 1u);

    ASSERT_TRUE(layout.h.call("pause_travel", {{"trainId", idle}}).ok) << "no travel: nothing happens";
    EXPECT_EQ(layout.train(idle).target_speed, 12.0);
    EXPECT_FALSE(project.supervisor.paused_speeds.contains(idle));

    ASSERT_TRUE(layout.h.call("resume_travel", {{"trainId", train}}).ok);
    // Only the flag is cleared. The saved 35 stays in paused_speeds, and neither a target speed
    // nor an order is set by the command.
    EXPECT_FALSE(project.supervisor.active.at(train).paused);
    EXPECT_EQ(project.supervisor.paused_speeds.at(train), 35.0) << "the supervisor gives it back";
    EXPECT_EQ(layout.orders().size(), 1u) << "resuming sets no speed";
    EXPECT_EQ(layout.h.listener->events.back(), "active_travel_changed");
    // Resuming a train without a travel succeeds too, just as pausing one does.
    ASSERT_TRUE(layout.h.call("resume_travel", {{"trainId", idle}}).ok);
}

TEST(TravelCommands, CancellingStopsTheTrainWithOrWithoutATravelAndKeepsItsQueuedRequests) {
    OperationLayout layout;
    Project& project = layout.project();
    const TrainID travelling = layout.add_train("a", 30.0);
    const TrainID idle = layout.add_train("b", 30.0);
    project.simulation = false;
    project.interaction_mode = InteractionMode::Auto;
    layout.start_travel(travelling, layout.block('A'), layout.block('B'));
    const auto id = layout.h.call("create_travel_request", {{"trainId", travelling}, {"targetBlockId", 2}})
                        .value.get<TravelRequestID>();
    // Leaves a queued request for the same train, which cancelling the active travel must not
    // remove.
    ASSERT_TRUE(layout.h.call("goto", {{"id", id}}).ok);

    ASSERT_TRUE(layout.h.call("cancel_travel", {{"trainId", travelling}}).ok);
    EXPECT_FALSE(project.supervisor.active.contains(travelling));
    EXPECT_TRUE(project.supervisor.finished.empty()) << "a cancelled travel is no history";
    EXPECT_EQ(project.supervisor.queue.size(), 1u);
    ASSERT_TRUE(layout.h.call("cancel_travel", {{"trainId", idle}}).ok);
    // An unknown train is no error and adds no order, so only the two orders of the known trains
    // are expected below.
    ASSERT_TRUE(layout.h.call("cancel_travel", {{"trainId", 404}}).ok);
    EXPECT_EQ(layout.orders(), (std::vector<PendingOrder>{speed_order(travelling, 0.0), speed_order(idle, 0.0)}));
    EXPECT_EQ(layout.train(idle).target_speed, 0.0);

    // In the simulation the target speed alone stops the train.
    project.simulation = true;
    // Empties the orders from the first half, otherwise the final check could not tell whether the
    // simulation sent one.
    project.pending_orders.clear();
    layout.train(idle).target_speed = 30.0;
    ASSERT_TRUE(layout.h.call("cancel_travel", {{"trainId", idle}}).ok);
    EXPECT_EQ(layout.train(idle).target_speed, 0.0);
    EXPECT_TRUE(layout.orders().empty());
}

// One run of a stop command. With normal false the project is in simulation, and orders is the
// number of speed orders expected afterwards.
struct StopCase {
    std::string command;
    bool normal;
    std::size_t orders;
    bool all_stopped;  // every train, travelling or not, at speed and target speed 0
};

TEST(TravelCommands, CancelAllAndEmergencyStopEndEveryTravelAndEmptyTheQueue) {
    // Three trains travel and a fourth only has a queued request. Cancelling everything sends
    // orders to the three travelling trains, the emergency stop to all four; in simulation no
    // orders are sent.
    const std::vector<StopCase> cases = {
        {"cancel_all_travels", true, 3, false},
        {"cancel_all_travels", false, 0, false},
        {"emergency_stop", true, 4, true},  // speed 0 for every train, so none drives off when power returns
        {"emergency_stop", false, 0, true},
    };
    for (const auto& c : cases) {
        const std::string label = c.command + (c.normal ? " Normal" : " Simulation");
        OperationLayout layout;
        Project& project = layout.project();
        // Shared, because the station is handed over to the project while the test still reads the
        // recorded calls at the end.
        auto calls = std::make_shared<std::vector<std::string>>();
        project.command_station = std::make_unique<RecordingStation>(calls);
        project.simulation = !c.normal;
        project.interaction_mode = InteractionMode::Auto;
        std::vector<TrainID> trains;
        for (const char* name : {"a", "b", "c", "d"}) {
            trains.push_back(layout.add_train(name, 30.0));
            // The actual speed differs from the target of 30, so the checks can tell which of the
            // two a command reset.
            layout.train(trains.back()).speed = 28.0;
        }
        // The last train is left without a travel; it is the bystander whose speeds are checked
        // below.
        for (int i = 0; i < 3; ++i) layout.start_travel(trains[i], layout.block('A'), layout.block('B'));
        const auto id = layout.h.call("create_travel_request", {{"trainId", trains[3]}, {"targetBlockId", 2}})
                            .value.get<TravelRequestID>();
        ASSERT_TRUE(layout.h.call("goto", {{"id", id}}).ok) << label;
        layout.h.listener->events.clear();

        ASSERT_TRUE(layout.h.call(c.command).ok) << label;
        EXPECT_TRUE(project.supervisor.active.empty()) << label;
        EXPECT_TRUE(project.supervisor.finished.empty()) << label;
        EXPECT_EQ(layout.h.call("get_queued_travels").value, json::array()) << label;
        // The queue event comes last, after the removal events of the three travels.
        EXPECT_EQ(layout.h.listener->events.back(), "travel_queue_changed") << label;
        EXPECT_EQ(count(layout.h.listener->events, "active_travel_removed"), 3u) << label;
        EXPECT_EQ(layout.orders().size(), c.orders) << label;
        // A pending order can be of several kinds; std::get throws if one of these is not a train
        // speed.
        for (const PendingOrder& order : layout.orders()) EXPECT_EQ(std::get<TrainSpeed>(order).speed, 0.0) << label;
        const Train& bystander = layout.train(trains[3]);
        EXPECT_EQ(bystander.target_speed, c.all_stopped ? 0.0 : 30.0) << label;
        // Cancelling leaves the bystander at 28 with its target of 30, while the emergency stop
        // sets both to 0, in simulation as well.
        EXPECT_EQ(bystander.speed, c.all_stopped ? 0.0 : 28.0) << label;
        EXPECT_EQ(layout.train(trains[0]).target_speed, 0.0) << label;
        // The emergency stop switches the power off in both modes, even where it sends no orders.
        // Cancelling makes no call to the station.
        EXPECT_EQ(*calls, c.command == "emergency_stop" ? std::vector<std::string>{"power off"}
                                                        : std::vector<std::string>{})
            << label;
    }
}

TEST(TravelCommands, FinishedHistoryIsRemovedClearedAndResubmitted) {
    OperationLayout layout;
    Project& project = layout.project();
    auto& supervisor = project.supervisor;
    const TrainID train = layout.add_train("t");
    project.interaction_mode = InteractionMode::Auto;
    // Puts the counter above the ids 1 to 3 used in the history below, so that the active travel
    // is not mistaken for one of them.
    supervisor.next_travel_id = 10;
    EXPECT_EQ(layout.h.call("get_active_travels").value, json::object());
    EXPECT_EQ(layout.h.call("get_finished_travels").value, json::array());
    EXPECT_EQ(layout.h.call("get_queued_travels").value, json::array());

    TravelRequest original;
    original.id = 40;
    original.locomotive_id = train;
    original.target_block_id = layout.block('D');
    original.target_side = BlockSide::End;
    // Id 3 appears twice to show that removing it takes both entries, and id 2 has no original
    // request, so it cannot be resubmitted.
    supervisor.finished = {finished_travel(3, original), finished_travel(2, std::nullopt), finished_travel(3, original),
                           finished_travel(1, original)};
    layout.start_travel(train, layout.block('A'), layout.block('B'));
    const TravelID active_id = supervisor.active.at(train).id;

    EXPECT_EQ(layout.h.error("resubmit_travel", {{"id", active_id}}),
              "Finished travel TravelID(" + std::to_string(active_id) + ") not found")
        << "an active travel is not in the history";
    EXPECT_EQ(layout.h.error("resubmit_travel", {{"id", 2}}), "No original request found for this travel");
    EXPECT_TRUE(supervisor.queue.empty());

    ASSERT_TRUE(layout.h.call("resubmit_travel", {{"id", 3}}).ok);
    // Id 3 is in the history twice, yet resubmitting it queues a single request.
    ASSERT_EQ(supervisor.queue.size(), 1u);
    const TravelRequest& fresh = supervisor.queue.front();
    // Unlike goto, which queues copies under the same id, resubmitting registers a new request
    // with an id of its own and takes over the train, target block and side.
    EXPECT_NE(fresh.id, original.id);
    EXPECT_EQ(fresh.locomotive_id, train);
    EXPECT_EQ(fresh.target_block_id, layout.block('D'));
    EXPECT_EQ(fresh.target_side, BlockSide::End);
    EXPECT_EQ(fresh.status->key, "travel.status.queued");
    EXPECT_TRUE(supervisor.requests.contains(fresh.id));
    EXPECT_EQ(supervisor.finished.size(), 4u) << "the finished travel stays";

    layout.h.listener->events.clear();
    ASSERT_TRUE(layout.h.call("remove_finished_travel", {{"id", 3}}).ok);
    auto remaining = layout.h.call("get_finished_travels").value;
    // Of the ids 3, 2, 3, 1 the two entries with 3 are gone, and the rest keep their order.
    ASSERT_EQ(remaining.size(), 2u);
    EXPECT_EQ(remaining[0]["id"], 2);
    EXPECT_EQ(remaining[1]["id"], 1);
    ASSERT_TRUE(layout.h.call("remove_finished_travel", {{"id", 77}}).ok);
    // The second event comes from id 77, which removed nothing: the history is published either
    // way.
    EXPECT_EQ(count(layout.h.listener->events, "finished_travels_changed"), 2u);

    ASSERT_TRUE(layout.h.call("clear_travel_history").ok);
    EXPECT_EQ(layout.h.call("get_finished_travels").value, json::array());
    EXPECT_EQ(layout.h.listener->events.back(), "finished_travels_changed");
    EXPECT_TRUE(project.undo_stack.empty());
    EXPECT_FALSE(project.dirty) << "travel operations are not document changes";
}

}  // namespace
}  // namespace velmora
