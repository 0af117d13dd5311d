/*
 * Checks the search for the cheapest chain of routes between two blocks, and the message that
 * explains a failed search. Layout owns the network, the route list and the trains, and builds
 * requests from them. run_cases makes a request for each case, lets the case adjust it, runs the
 * search and passes the result to expect_answer. Costs are lengths in millimetres, small enough to
 * add up by hand, and many tests set two chains against each other so that a wrongly counted cost
 * changes the winner.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/travel_route.hpp"

namespace velmora {
namespace {

using namespace fixture;

constexpr BlockSide Start = BlockSide::Start;
constexpr BlockSide End = BlockSide::End;

// Blocks on single straights and routes over free straights, each given its real length, so that
// costs are exact. The routes are listed here directly: the search only reads the list.
struct Layout {
    NetworkBuilder net;
    std::vector<Route> routes;
    EntityManager<Train> trains;

    // Each block gets a straight of its own and runs from port a to port b, so the length given
    // here is the whole length of the block.
    BlockID block(std::string name, double length) {
        const TrackID track = net.straight();
        net.infra.tracks.find(track)->real_length = length;
        return net.block(std::move(name), at(track, straight_a), at(track, straight_b));
    }
    // One track is enough to stand for the block, since block() never spans more. A train placed
    // on it stands in the block.
    TrackID block_track(BlockID block) const { return net.infra.blocks.find(block)->from.track; }

    // A route over one free straight of the given length; returns its id.
    std::uint32_t route(BlockEnd from, BlockEnd to, double length) {
        const TrackID track = net.straight();
        net.infra.tracks.find(track)->real_length = length;
        // The id is also the index in routes, and route_track relies on that. A route pushed by
        // hand must keep to the same numbering.
        const auto id = static_cast<std::uint32_t>(routes.size());
        routes.push_back(Route{id, from, to, {RouteStep{track, straight_path}}});
        return id;
    }
    TrackID route_track(std::uint32_t route) const { return routes[route].path.front().track_id; }

    TrainID train(std::string name, std::optional<TrackID> standing_on = std::nullopt) {
        Train train;
        train.name = std::move(name);
        // No layout here has a track with this id, so by default the train stands in no block.
        train.position.track_id = standing_on.value_or(99'999);
        return trains.add(std::move(train));
    }

    // Call this after the last route has been added. The request points at the trains of this
    // layout, which must therefore outlive it.
    TravelRouteRequest request(BlockID from, BlockID to) {
        TravelRouteRequest request;
        request.start_block = from;
        request.target_block = to;
        request.routes = routes;
        request.trains = &trains;
        return request;
    }

    // Block lengths come from the block's path, which needs the links.
    std::expected<Travel, I18nMessage> find(const TravelRouteRequest& request) {
        // Done again for each search, so a test may change the network between two runs without a
        // step of its own.
        rebuild_port_links(net.infra);
        return find_travel_route(net.infra, request);
    }
};

// What a search should answer: the chain {route ids, start end, target end}, or a message.
struct Chain {
    // Route ids in the order of travel.
    std::vector<std::uint32_t> routes;
    BlockEnd from;
    BlockEnd to;
};
using Answer = std::variant<Chain, I18nMessage>;

// All six parameters are filled in whatever the key, and one that does not apply is an empty
// string. Since the arguments are all strings, a swapped pair still compiles and shows up only as
// a failed comparison. The side is the text of an optional: "None" or, for example, "Some(Start)".
I18nMessage message(std::string key, std::string from_block, std::string from_side, std::string wrong_side,
                    std::string occupied, std::string reachable, std::string loco) {
    return I18nMessage{std::move(key),
                       {{"from_block", std::move(from_block)},
                        {"from_side", std::move(from_side)},
                        {"wrong_side_blocks", std::move(wrong_side)},
                        {"occupied_blocks", std::move(occupied)},
                        {"reachable_blocks", std::move(reachable)},
                        {"loco", std::move(loco)}}};
}

// Must return void, because a failed ASSERT leaves the function with a plain return. It ends this
// check only, and run_cases goes on to the next case.
void expect_answer(const std::expected<Travel, I18nMessage>& result, const Answer& expected) {
    if (const Chain* chain = std::get_if<Chain>(&expected)) {
        ASSERT_TRUE(result.has_value()) << result.error().key;
        EXPECT_EQ(result->routes, chain->routes);
        EXPECT_EQ(result->from, chain->from);
        EXPECT_EQ(result->to, chain->to);
        // A newly found travel stands at its first route and carries no original request, whatever
        // the chain.
        EXPECT_EQ(result->current_route_index, 0u);
        EXPECT_FALSE(result->original_request.has_value());
    } else {
        ASSERT_FALSE(result.has_value()) << "found a chain of " << result->routes.size() << " routes";
        EXPECT_EQ(result.error(), std::get<I18nMessage>(expected));
    }
}

struct Case {
    const char* name;
    // May be nullptr, in which case the request is used as Layout built it.
    std::function<void(TravelRouteRequest&)> adjust;
    Answer expected;
};

void run_cases(Layout& layout, BlockID from, BlockID to, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new request for each case keeps one case's adjustments out of the next. Changes to the
        // layout itself do carry over.
        TravelRouteRequest request = layout.request(from, to);
        if (c.adjust) c.adjust(request);
        expect_answer(layout.find(request), c.expected);
    }
}

// S reaches T's End directly, and its Start only by turning back in A (200 mm long):
// 10 + 2 x 200 + 10 = 420 mm, cheaper than the direct 450 mm route into T's End.
TEST(FindTravelRoute, SidesAndTurningBack) {
    Layout l;
    const BlockID s = l.block("S", 100), a = l.block("A", 200), t = l.block("T", 100);
    const auto into_a = l.route({s, End}, {a, Start}, 10);
    const auto back_to_t = l.route({a, Start}, {t, Start}, 10);
    const auto direct = l.route({s, End}, {t, End}, 450);
    const Chain via_a{{into_a, back_to_t}, {s, End}, {t, Start}};
    const Chain straight_in{{direct}, {s, End}, {t, End}};
    run_cases(l, s, t,
              {
                  {"either side: the turn in A is cheaper", nullptr, via_a},
                  {"a train as long as A turns back in it", [](auto& r) { r.train_length = 200.0; }, via_a},
                  {"a longer train takes the direct route", [](auto& r) { r.train_length = 200.5; }, straight_in},
                  {"arriving by End as asked", [](auto& r) { r.target_side = End; }, straight_in},
                  {"only the other side is reachable",
                   [](auto& r) {
                       r.target_side = Start;
                       // Longer than A, so the turn that leads to T's Start is closed and T can be
                       // entered only by its End. The message names the side that was asked for,
                       // not the one reached, and T still counts among the reachable blocks.
                       r.train_length = 250.0;
                   },
                   message("travel.error.wrong_side", "S", "None", "T (Start)", "", "A, T", "")},
                  {"leaving by the start side reaches nothing",
                   [](auto& r) { r.start_side = Start; },
                   message("travel.error.no_reachable_blocks", "S", "Some(Start)", "", "", "$t(common.none)", "")},
              });
}

TEST(FindTravelRoute, TurningBackCostsTwiceTheBlockLength) {
    Layout l;
    // The length of A makes the factor of two decisive: counted once, the turn would cost 10 + 300
    // + 10 = 320 mm and beat the direct 450 mm.
    const BlockID s = l.block("S", 100), a = l.block("A", 300), t = l.block("T", 100);
    l.route({s, End}, {a, Start}, 10);
    l.route({a, Start}, {t, Start}, 10);
    const auto direct = l.route({s, End}, {t, End}, 450);
    // 10 + 2 x 300 + 10 = 620 mm is dearer than the direct route.
    run_cases(l, s, t, {{"", nullptr, Chain{{direct}, {s, End}, {t, End}}}});
}

// Crossing a block adds its length; so does the route to it.
TEST(FindTravelRoute, CrossingAddsTheBlockLength) {
    Layout l;
    const BlockID s = l.block("S", 100), a = l.block("A", 300), b = l.block("B", 50), t = l.block("T", 100);
    // On route lengths alone the chain through A would win with 20 mm against 200 mm. Only the
    // lengths of the crossed blocks turn the result round.
    const auto to_a = l.route({s, End}, {a, Start}, 10);
    const auto a_to_t = l.route({a, End}, {t, Start}, 10);  // 10 + 300 + 10 = 320
    const auto to_b = l.route({s, End}, {b, Start}, 100);
    const auto b_to_t = l.route({b, End}, {t, Start}, 100);  // 100 + 50 + 100 = 250
    run_cases(l, s, t, {{"through the shorter block", nullptr, Chain{{to_b, b_to_t}, {s, End}, {t, Start}}}});
    l.net.infra.tracks.find(l.route_track(b_to_t))->real_length = 300.0;  // 100 + 50 + 300 = 450 > 320
    run_cases(l, s, t, {{"through the cheaper chain", nullptr, Chain{{to_a, a_to_t}, {s, End}, {t, Start}}}});
}

// Equal costs: the Start end of the start block is tried first. Costs that round to the same
// thousandth of a millimetre are equal too, and then the state pushed first wins.
TEST(FindTravelRoute, TiesGoToTheFirstPushed) {
    struct Row {
        const char* name;
        double from_start, from_end;
        // Block 0 is S, the first block made in each layout. The literal is needed because this
        // table exists before the layouts do.
        BlockEnd expected_from;
    };
    // In thousandths of a millimetre, 50.0004 and 50.0001 both round to 50000 and tie, while
    // 50.0006 rounds to 50001 and loses. In the tie the dearer route by Start is taken.
    for (const Row& row : std::vector<Row>{{"equal", 50.0, 50.0, {0, Start}},
                                           {"same thousandth", 50.0004, 50.0001, {0, Start}},
                                           {"a thousandth apart", 50.0006, 50.0001, {0, End}},
                                           {"cheaper by End", 60.0, 50.0, {0, End}}}) {
        SCOPED_TRACE(row.name);
        Layout l;
        const BlockID s = l.block("S", 100), t = l.block("T", 100);
        const auto by_start = l.route({s, Start}, {t, End}, row.from_start);
        const auto by_end = l.route({s, End}, {t, Start}, row.from_end);
        const bool start = row.expected_from.side == Start;
        run_cases(l, s, t,
                  {{"", nullptr,
                    Chain{{start ? by_start : by_end}, row.expected_from, {t, start ? End : Start}}}});
    }
    // Both routes leave by one end: the one into T's End is relaxed first and, at the same
    // thousandth, is taken although its cost is higher.
    Layout l;
    const BlockID s = l.block("S", 100), t = l.block("T", 100);
    const auto into_end = l.route({s, End}, {t, End}, 100.0004);
    l.route({s, End}, {t, Start}, 100.0001);
    run_cases(l, s, t, {{"same expansion", nullptr, Chain{{into_end}, {s, End}, {t, End}}}});
}

// The start block is never passed again, nor turned back in, and it is not a place to turn.
TEST(FindTravelRoute, TheStartBlockIsNotPassedAgain) {
    Layout l;
    const BlockID s = l.block("S", 100), a = l.block("A", 100), t = l.block("T", 100);
    l.route({s, End}, {a, Start}, 10);
    l.route({a, End}, {s, Start}, 10);  // back into S
    // Together with the two routes above this would make a chain from S's End to T if the train
    // could turn back in S: it enters S by Start and would leave by Start again.
    const auto onwards = l.route({s, Start}, {t, Start}, 10);
    // The missing block is passed over: it adds no name and no question mark to the reachable
    // list, whereas S itself is listed.
    l.route({s, End}, {42, Start}, 10);  // into a block that no longer exists
    run_cases(l, s, t,
              {{"leaving by End", [](auto& r) { r.start_side = End; },
                message("travel.error.no_path", "S", "Some(End)", "", "", "A, S", "")},
               {"leaving by Start", [](auto& r) { r.start_side = Start; }, Chain{{onwards}, {s, Start}, {t, Start}}}});
}

TEST(FindTravelRoute, AvoidedAndPinnedTracks) {
    Layout l;
    const BlockID s = l.block("S", 100), t = l.block("T", 100);
    const auto short_way = l.route({s, End}, {t, Start}, 10);
    const auto long_way = l.route({s, End}, {t, End}, 50);
    // k carries the 10 mm route and m the 50 mm one, so the long way wins only when k's route is
    // shut. A route is shut when a track on it is avoided, or is pinned to a path other than the
    // one its step uses.
    const TrackID k = l.route_track(short_way), m = l.route_track(long_way);
    run_cases(l, s, t,
              {{"free", nullptr, Chain{{short_way}, {s, End}, {t, Start}}},
               {"avoided", [k](auto& r) { r.avoided_tracks = {k}; }, Chain{{long_way}, {s, End}, {t, End}}},
               {"pinned to its own path", [k](auto& r) { r.pinned_paths = {{k, straight_path}}; },
                Chain{{short_way}, {s, End}, {t, Start}}},
               {"pinned to another path", [k](auto& r) { r.pinned_paths = {{k, curve_path}}; },
                Chain{{long_way}, {s, End}, {t, End}}},
               {"both avoided", [k, m](auto& r) { r.avoided_tracks = {k, m}; },
                message("travel.error.no_reachable_blocks", "S", "None", "", "", "$t(common.none)", "")}});
}

TEST(FindTravelRoute, HeldTargets) {
    Layout l;
    const BlockID s = l.block("S", 100), t = l.block("T", 100);
    const auto into_t = l.route({s, End}, {t, Start}, 10);
    const TrainID own = l.train("Ours");
    const TrainID other = l.train("Rapide");
    const TrainID standing = l.train("Omnibus", l.block_track(t));
    // Changed in place between the runs below; each run starts from the state the one before it
    // left.
    Block& target = *l.net.infra.blocks.find(t);
    const Chain found{{into_t}, {s, End}, {t, Start}};
    auto strict = [own](TravelRouteRequest& r) {
        r.check_occupancy = true;
        r.train = own;
    };
    // T appears as occupied and not as reachable, although a free route leads to it: a held block
    // does not count as reached.
    auto held = [](std::string key, std::string loco) {
        return message(std::move(key), "S", "None", "", "T", "$t(common.none)", std::move(loco));
    };

    // Omnibus stands in T at this point, but the reserver's name takes precedence. The occupied
    // flag is not set, so the key speaks of a reservation.
    target.reserved_by = other;
    run_cases(l, s, t,
              {{"reserved by another train", strict, held("travel.error.target_reserved", "Rapide")},
               {"not checked", nullptr, found},
               {"no travelling train: any reservation holds",
                [](auto& r) { r.check_occupancy = true; }, held("travel.error.target_reserved", "Rapide")}});

    target.reserved_by = 77;  // a train that is gone: the one standing in the block is named
    run_cases(l, s, t, {{"reserver unknown", strict, held("travel.error.target_reserved", "Omnibus")}});
    // With Omnibus moved away, neither the reserver nor a standing train can be named, and the
    // message falls back to a translated phrase. The same phrase serves when there is no train
    // table.
    l.trains.find(standing)->position.track_id = 99'999;
    run_cases(l, s, t,
              {{"nobody to name", strict, held("travel.error.target_reserved", "$t(travel.error.another_train)")},
               {"no train table",
                [&](auto& r) {
                    strict(r);
                    r.trains = nullptr;
                },
                held("travel.error.target_reserved", "$t(travel.error.another_train)")}});

    target.reserved_by = own;
    // The travelling train's own reservation outweighs this flag. It stays set for the next two
    // runs, where the reservation is another train's and then absent.
    target.occupied = true;
    run_cases(l, s, t, {{"our own reservation", strict, found}});

    // With both marks set, the key reports occupation while the name still comes from the
    // reservation.
    target.reserved_by = other;
    run_cases(l, s, t, {{"reserved and occupied", strict, held("travel.error.target_occupied", "Rapide")}});

    target.reserved_by.reset();
    l.trains.find(standing)->position.track_id = l.block_track(t);
    run_cases(l, s, t, {{"occupied", strict, held("travel.error.target_occupied", "Omnibus")}});
}

// An intermediate block held by another train closes the way through it but is no held target.
TEST(FindTravelRoute, HeldBlocksOnTheWay) {
    Layout l;
    const BlockID s = l.block("S", 100), a = l.block("A", 100), b = l.block("B", 100), t = l.block("T", 100);
    // Through A the chain costs 10 + 100 + 10 = 120 mm, through B 100 + 100 + 100 = 300 mm, so B
    // is used only when A is closed.
    const auto to_a = l.route({s, End}, {a, Start}, 10);
    const auto a_to_t = l.route({a, End}, {t, Start}, 10);
    const auto to_b = l.route({s, End}, {b, Start}, 100);
    const auto b_to_t = l.route({b, End}, {t, Start}, 100);
    const TrainID own = l.train("Ours");
    auto strict = [own](TravelRouteRequest& r) {
        r.check_occupancy = true;
        r.train = own;
    };
    l.net.infra.blocks.find(a)->occupied = true;
    run_cases(l, s, t,
              {{"around the occupied block", strict, Chain{{to_b, b_to_t}, {s, End}, {t, Start}}},
               {"not checked", nullptr, Chain{{to_a, a_to_t}, {s, End}, {t, Start}}}});
    // The occupied flag of A is still set here.
    l.net.infra.blocks.find(a)->reserved_by = own;  // our own reservation frees it
    run_cases(l, s, t, {{"through our own block", strict, Chain{{to_a, a_to_t}, {s, End}, {t, Start}}}});
    l.net.infra.blocks.find(a)->reserved_by.reset();
    // With A and B both closed nothing is reached, so the reachable list holds the placeholder.
    // The occupied list stays empty, as T itself is free.
    l.net.infra.blocks.find(b)->occupied = true;
    run_cases(l, s, t,
              {{"both held", strict,
                message("travel.error.no_reachable_blocks", "S", "None", "", "", "$t(common.none)", "")}});
}

TEST(FindTravelRoute, FailureNamesAreSortedByBytesAndUnknownBlocksShowAsQuestionMarks) {
    Layout l;
    const BlockID s = l.block("start", 100), t = l.block("Z", 100);
    // Upper-case letters have smaller byte values than lower-case ones, so B and Z come before a
    // and b. The routes below are added in another order, which shows that the names are sorted.
    const BlockID b = l.block("b", 100), a2 = l.block("a", 100), big = l.block("B", 100);
    l.route({s, End}, {b, Start}, 10);
    l.route({s, End}, {a2, Start}, 10);
    l.route({s, End}, {big, Start}, 10);
    l.route({s, End}, {t, End}, 10);
    run_cases(l, s, t,
              {{"wrong side", [](auto& r) { r.target_side = Start; },
                message("travel.error.wrong_side", "start", "None", "Z (Start)", "", "B, Z, a, b", "")}});
    // Neither id belongs to a block. An unknown start gets no message key of its own; it is a
    // start from which nothing can be reached.
    run_cases(l, 500, 501,
              {{"unknown blocks", nullptr,
                message("travel.error.no_reachable_blocks", "?", "None", "", "", "$t(common.none)", "")}});
}

// The placeholder means that nothing was reached, not that the reached names are empty.
TEST(FindTravelRoute, AReachedBlockWithAnEmptyNameIsNoPlaceholder) {
    Layout l;
    const BlockID s = l.block("S", 100), unnamed = l.block("", 100), t = l.block("T", 100);
    l.route({s, End}, {unnamed, Start}, 10);
    // The list holds one empty name and so reads as empty text. The key is what shows that a block
    // was reached: no_path, not no_reachable_blocks.
    run_cases(l, s, t, {{"reached but nameless", nullptr, message("travel.error.no_path", "S", "None", "", "", "", "")}});
}

// The short way runs over a turnout's diverging road; what the turnout can do decides.
TEST(FindTravelRoute, ARouteOverATurnoutThatCannotBeSetIsNotUsed) {
    struct Row {
        const char* name;
        // Without a value the turnout gets no actuator. Only the role "Motor" makes it settable;
        // one with the role "Signal" is treated as if it had none.
        std::optional<std::string> actuator_role;
        PathID standing_on;
        // Admits routes over turnouts that cannot be set, so that a caller can learn which route
        // would have been taken.
        bool over_unsettable;
        bool short_way;
    };
    for (const Row& row : std::vector<Row>{
             {"no motor, standing straight", std::nullopt, turnout_straight_path, false, false},
             {"no motor, already standing right", std::nullopt, turnout_diverging_path, false, true},
             {"a motor", "Motor", turnout_straight_path, false, true},
             {"an actuator of another role only", "Signal", turnout_straight_path, false, false},
             {"asked to tell why", std::nullopt, turnout_straight_path, true, true},
         }) {
        SCOPED_TRACE(row.name);
        Layout l;
        const BlockID s = l.block("S", 100), t = l.block("T", 100);
        const TrackID turnout = l.net.place(turnout_def, row.standing_on);
        if (row.actuator_role) l.net.actuator(turnout, *row.actuator_role, "Straight");
        // Pushed by hand because route() builds only straights. The id 0 matches the index in the
        // still empty list, so route() gives the long way id 1.
        l.routes.push_back(Route{0, {s, End}, {t, Start}, {RouteStep{turnout, turnout_diverging_path}}});
        // Long enough for the turnout route to win whenever it is admitted.
        const auto long_way = l.route({s, End}, {t, End}, 500);
        run_cases(l, s, t,
                  {{"", [&](auto& r) { r.over_unsettable_turnouts = row.over_unsettable; },
                    row.short_way ? Chain{{0}, {s, End}, {t, Start}} : Chain{{long_way}, {s, End}, {t, End}}}});
    }
}

TEST(FindTrain, ByIdOrNothing) {
    EntityManager<Train> trains;
    Train train;
    train.name = "Rapide";
    const TrainID id = trains.add(train);
    ASSERT_NE(find_train(trains, id), nullptr);
    EXPECT_EQ(find_train(trains, id)->name, "Rapide");
    // Only one train was added, so the next id belongs to none, and the lookup answers with
    // nullptr.
    EXPECT_EQ(find_train(trains, id + 1), nullptr);
}

}  // namespace
}  // namespace velmora
