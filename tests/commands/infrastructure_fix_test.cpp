/*
 * Checks the command that moves connection ends and block boundaries from ports a track piece does
 * not have onto ports it does. Each test lays out straight tracks with a builder, installs the
 * network in the open project and then runs the command. The results are read from the repaired
 * network, the answer, the dirty flag, the log and the recorded network events.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

using namespace velmora;
using namespace velmora::fixture;
using nlohmann::json;

namespace {

// Port numbers that a straight piece does not have, so that an end using one needs repair.
constexpr PortID stale = 7777, stale_low = 50, stale_other = 8888;

// Holds three separate straight tracks and a builder. Connections and blocks have to be added
// before install, which moves the builder's network into the project.
struct Repair : fixtures::CommandHarness {
    std::shared_ptr<RecordingListener> recorded;
    TrackID t = 0, u = 0, v = 0;
    NetworkBuilder builder;

    Repair() {
        t = builder.straight();
        u = builder.straight();
        v = builder.straight();
    }
    void install() {
        open().infra = std::move(builder.infra);
        rebuild_infrastructure(open().infra);
        // The recorder is attached after the rebuild, so its events come from the command and not
        // from the setup.
        recorded = record(open().infra);
    }
    PortReference end(ConnectionID id, bool a) {
        // The result of find is dereferenced unchecked, so the id must exist. Ids count from 0 in
        // the order of connecting: 1 is the second connection made.
        const Connectivity& c = *open().infra.connectivities.find(id);
        return a ? c.a : c.b;
    }
};

}  // namespace

TEST(ApplyInfrastructureFix, MapsMissingPortsByPositionOntoFreePortsOfThePiece) {
    struct Case {
        const char* name;
        std::function<void(Repair&)> build;
        // Counts repaired ends, not connections, so one connection with two stale ends gives 2.
        std::size_t repaired;
        std::function<void(Repair&)> check;
    };
    const Case cases[] = {
        {"every port exists", [](Repair& r) { r.builder.connect(at(r.t, straight_b), at(r.u, straight_a)); }, 0,
         [](Repair&) {}},
        // Used [A, stale] on [A, B]: position 1 holds the stale port, so it becomes B.
        {"a stale port after a good one", [](Repair& r) {
             r.builder.connect(at(r.t, straight_a), at(r.u, straight_b));
             r.builder.connect(at(r.t, stale), at(r.v, straight_a));
         },
         1, [](Repair& r) { EXPECT_EQ(r.end(1, true), at(r.t, straight_b)); }},
        {"three ports used on a two-port piece stay", [](Repair& r) {
             // Three used ports cannot be matched by position to two real ones, so the stale ends
             // are left as they are.
             r.builder.connect(at(r.t, straight_a), at(r.u, straight_b));
             r.builder.connect(at(r.t, stale), at(r.v, straight_a));
             r.builder.connect(at(r.t, stale_other), at(r.v, straight_b));
         },
         0, [](Repair& r) { EXPECT_EQ(r.end(1, true), at(r.t, stale)); }},
        {"both ends of one connection", [](Repair& r) { r.builder.connect(at(r.t, stale), at(r.u, stale)); }, 2,
         [](Repair& r) {
             // Each track has a single used port, at position 0, so each stale end becomes port A
             // of its own track.
             EXPECT_EQ(r.end(0, true), at(r.t, straight_a));
             EXPECT_EQ(r.end(0, false), at(r.u, straight_a));
         }},
        // Used [stale_low, A]: position 0 would map the stale port onto A, which a connection
        // of the track already ends on; the two connections cannot share it.
        {"never onto a port another connection uses", [](Repair& r) {
             r.builder.connect(at(r.t, stale_low), at(r.u, straight_b));
             r.builder.connect(at(r.t, straight_a), at(r.v, straight_b));
         },
         0, [](Repair& r) { EXPECT_EQ(r.end(0, true), at(r.t, stale_low)); }},
    };
    for (const Case& c : cases) {
        Repair r;
        c.build(r);
        r.install();
        // Cleared so that the flag checked below can only come from the command.
        r.open().dirty = false;
        const auto before = fixtures::last_log_id();
        const auto answer = r.call("apply_infrastructure_fix");
        ASSERT_TRUE(answer.ok) << c.name << " " << answer.text;
        EXPECT_EQ(answer.value, c.repaired) << c.name;
        c.check(r);
        EXPECT_EQ(r.open().dirty, c.repaired > 0) << c.name;
        // A repair marks the project dirty but records no undo step.
        EXPECT_TRUE(r.open().undo_stack.empty()) << c.name;
        const auto& events = r.recorded->events;
        // One event however many ends were repaired: the case with two repairs still expects 1.
        EXPECT_EQ(std::count(events.begin(), events.end(), "connections_changed"), c.repaired > 0 ? 1 : 0)
            << c.name << ": rebuilt only after a repair";
        EXPECT_EQ(fixtures::logged_since(c.repaired > 0 ? "log.infrastructure.repaired" : "log.infrastructure.no_issues",
                                         before),
                  1u)
            << c.name;
        // This also covers the cases left unrepaired: a second run finds no more to map than the
        // first.
        EXPECT_EQ(r.call("apply_infrastructure_fix").value, 0) << c.name << ": a repaired project stays repaired";
    }
}

TEST(ApplyInfrastructureFix, RepairsBlockBoundariesWithoutCountingThem) {
    Repair r;
    r.builder.block("Stale", at(r.t, stale), at(r.u, straight_b));
    r.install();
    const auto before = fixtures::last_log_id();
    EXPECT_EQ(r.call("apply_infrastructure_fix").value, 0);
    // The stale port is the only one used on this track, so position 0 gives port A. The boundary
    // is changed although the answer is 0, the log reports no issues and the project stays
    // unmarked.
    EXPECT_EQ(r.open().infra.blocks.entities.begin()->second.from, at(r.t, straight_a));
    EXPECT_EQ(fixtures::logged_since("log.infrastructure.no_issues", before), 1u);
    EXPECT_FALSE(r.open().dirty);
}

TEST(ApplyInfrastructureFix, ATrackWithoutAPieceStopsItBeforeAnyChange) {
    Repair r;
    r.builder.connect(at(r.t, stale), at(r.u, straight_a));
    r.install();
    TrackInstance orphan;
    orphan.vendor = TrackVendor::Peco;
    orphan.reference = "GONE";
    orphan.definition = 4242;
    // Added after the install, so the network was built without this track and only the command
    // meets it.
    r.open().infra.tracks.add(std::move(orphan));
    const auto before = fixtures::last_log_id();
    // The answer is a text in place of a count, made from the vendor and the reference.
    EXPECT_EQ(r.call("apply_infrastructure_fix").value, "Definition not found for Peco GONE");
    // This end alone could have been repaired to port A. It stays stale because the missing
    // definition stops the command first.
    EXPECT_EQ(r.end(0, true), at(r.t, stale));
    EXPECT_EQ(fixtures::last_log_id(), before) << "nothing logged";
}
