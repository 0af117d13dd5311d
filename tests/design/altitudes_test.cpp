/*
 * Checks how altitudes are stored on the ports of tracks, and the queries on ports, paths and
 * links that go with them. Altitudes are rounded to thousandths, and a zero is kept as a missing
 * entry, so the tests ask both for the value and for whether an entry is stored. Setting a list of
 * tracks is all or nothing and publishes one event; a recorder attached after the layout is built
 * catches just the events of the call under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/altitudes.hpp"
#include "design/layout_fixture.hpp"

namespace velmora {
namespace {

using namespace fixture;

TEST(SetPortAltitude, RoundsToAThousandthAndAnExactZeroRemovesTheEntry) {
    struct Case {
        double given;
        bool kept;
        double stored;
    };
    // Halves round away from zero: 0.0005 is half a thousandth and becomes 0.001, and -7.0625
    // becomes -7.063. The rounding comes before the zero test, so 0.0004 removes the entry just as
    // 0 would.
    const Case cases[] = {
        {0.0004, false, 0.0}, {0.0005, true, 0.001},     {-7.0625, true, -7.063},
        {12.3456, true, 12.346}, {-0.0004, false, 0.0}, {40.0, true, 40.0},
    };
    for (const Case& c : cases) {
        Layout layout;
        const TrackID t = layout.straight();
        layout.set(t, straight_a, 5.0);  // an old entry that a zero must remove
        set_port_altitude(layout.infra, t, straight_a, c.given);
        EXPECT_EQ(layout.stored(t, straight_a), c.kept) << c.given;
        // A port without an entry reads as 0, which is what the rows with kept false expect.
        EXPECT_EQ(layout.get(t, straight_a), c.stored) << c.given;
    }
}

TEST(SetPortAltitude, UnknownTracksAndNonFiniteValuesChangeNothing) {
    Layout layout;
    const TrackID t = layout.straight();
    layout.set(t, straight_a, 5.0);
    set_port_altitude(layout.infra, 99, straight_a, 3.0);
    set_port_altitude(layout.infra, t, straight_a, std::numeric_limits<double>::quiet_NaN());
    // Aimed at a port without an entry, to show that a refused value does not create one either.
    set_port_altitude(layout.infra, t, straight_b, std::numeric_limits<double>::infinity());
    EXPECT_EQ(layout.get(t, straight_a), 5.0);
    EXPECT_FALSE(layout.stored(t, straight_b));
}

TEST(SetTracksAltitude, SetsEveryListedTrackAndPublishesTheDistinctIdsAscendingOnce) {
    Layout layout;
    // Gives the ids 0 to 7, so that both 3 and 7 exist.
    for (int i = 0; i < 8; ++i) layout.straight();
    auto rec = record(layout.infra);
    // The list is out of order and names 7 twice, but the event below holds 3 and 7 once each, in
    // that order.
    ASSERT_TRUE(set_tracks_altitude(layout.infra, {7, 3, 7}, 12.3456));
    for (TrackID t : {3u, 7u}) {
        EXPECT_EQ(layout.get(t, straight_a), 12.346);
        EXPECT_EQ(layout.get(t, straight_b), 12.346);
    }
    EXPECT_FALSE(layout.stored(5, straight_a));
    // One event for the whole call, not one for each track or port.
    ASSERT_EQ(rec->events, std::vector<std::string>{"tracks_changed"});
    ASSERT_EQ(rec->tracks[0].size(), 2u);
    EXPECT_EQ(rec->tracks[0][0].id, 3u);
    EXPECT_EQ(rec->tracks[0][1].id, 7u);
}

TEST(SetTracksAltitude, AnUnknownIdFailsBeforeAnyChangeAndAnEmptyListDoesNothing) {
    Layout layout;
    layout.straight();
    auto rec = record(layout.infra);
    // Track 0 exists and comes first, yet it stays unchanged: the ids are all checked before
    // anything is written. The message names the first unknown id, 42, and not 43.
    EXPECT_EQ(set_tracks_altitude(layout.infra, {0, 42, 43}, 10.0), std::unexpected("Track not found: 42"));
    EXPECT_FALSE(layout.stored(0, straight_a));
    EXPECT_TRUE(set_tracks_altitude(layout.infra, {}, 10.0));
    EXPECT_TRUE(rec->events.empty());
}

TEST(SetTracksAltitude, AnAltitudeRoundingToZeroRemovesEveryEntry) {
    Layout layout;
    const TrackID t = layout.straight();
    layout.set(t, straight_a, 3.0);
    layout.set(t, straight_b, 4.0);
    ASSERT_TRUE(set_tracks_altitude(layout.infra, {t}, 0.0004));
    // The entries themselves have to go; stored zeros would read the same but leave the map
    // filled.
    EXPECT_TRUE(layout.infra.tracks.find(t)->port_altitudes.empty());
}

TEST(PortQueries, PathsLinksAndOuterAltitudes) {
    Layout layout;
    const TrackID a = layout.straight();
    const TrackID sw = layout.turnout();
    const TrackID b = layout.straight();
    // The turnout's common port meets the first straight and its diverging port the second; its
    // straight port stays free, which the queries below rely on.
    layout.connect(at(a, straight_b), at(sw, turnout_common));
    layout.connect(at(sw, turnout_diverging), at(b, straight_a));
    layout.links();
    layout.set(a, straight_b, 25.0);

    EXPECT_EQ(track_ports(layout.infra, sw), (std::vector<PortID>{turnout_common, turnout_straight, turnout_diverging}));
    EXPECT_TRUE(track_ports(layout.infra, 99).empty());
    // The ports may be given in either order; the answer is the path and its length.
    EXPECT_EQ(path_between_ports(layout.infra, sw, turnout_diverging, turnout_common),
              std::pair(turnout_diverging_path, 104.0));
    // Both are branch ends, and no single path of the turnout joins them.
    EXPECT_EQ(path_between_ports(layout.infra, sw, turnout_straight, turnout_diverging), std::nullopt);
    // A port counts when the track it is linked to is in the list. The free port is left out, and
    // without track a in the next call the common port drops out too.
    EXPECT_EQ(ports_linked_within(layout.infra, sw, {a, sw, b}),
              (std::vector<PortID>{turnout_common, turnout_diverging}));
    EXPECT_EQ(ports_linked_within(layout.infra, sw, {sw, b}), std::vector<PortID>{turnout_diverging});
    // The turnout's common port has no altitude of its own; the 25 was set on the linked port of
    // track a.
    EXPECT_EQ(outer_port_altitude(layout.infra, turnout_common, sw), 25.0);  // the neighbour's port
    layout.set(sw, turnout_straight, 7.0);
    EXPECT_EQ(outer_port_altitude(layout.infra, turnout_straight, sw), 7.0);  // free: its own
}

TEST(ChangedTracks, PublishesOneExistingTrack) {
    Layout layout;
    const TrackID t = layout.straight();
    auto rec = record(layout.infra);
    // An unknown id publishes nothing at all, not even an event with an empty list.
    changed_tracks(layout.infra, 99);
    EXPECT_TRUE(rec->events.empty());
    changed_tracks(layout.infra, t);
    ASSERT_EQ(rec->tracks.size(), 1u);
    EXPECT_EQ(rec->tracks[0][0].id, t);
}

}  // namespace
}  // namespace velmora
