/*
 * Checks the coordinates, headings, lengths and motor settings that the piece builders compute,
 * first on single pieces with chosen dimensions, then on samples of the built catalogue. A piece
 * starts at its first port and runs towards positive x, or is centred on the origin for crossings,
 * slips and crossovers; positive y and positive angles lie to the left. The builder tests create a
 * piece in their own tables and pass its id to expect_ports and expect_paths, which find ports by
 * label and paths by index. The catalogue tests rebuild the ids from vendor, reference and label
 * or index.
 */
#include "catalogue/geometry.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Coordinates are compared exactly: stored layouts depend on the last bit of every port.

namespace velmora {
namespace {

// Searches the definition's own port list, so a port of another piece with the same label is not
// picked up. The reference points into the tables, which have to outlive it.
const TrackPort& port_of(const CatalogueTables& t, DefinitionID def, std::string_view label) {
    const TrackDefinition& d = t.definitions.at(def);
    for (const PortID p : d.ports)
        if (t.ports.at(p).label == label) return t.ports.at(p);
    // A fatal assertion needs a function returning void, so the failure is recorded and a static
    // empty port returned; the caller's comparisons then fail without a dangling reference.
    ADD_FAILURE() << "no port " << label << " on " << d.reference;
    static const TrackPort none{};
    return none;
}

// Gives the labels in list order. Since expect_ports ignores ports it is not told about, this is
// what proves that a piece has no extra ones and that their order is right.
std::vector<std::string> port_labels(const CatalogueTables& t, DefinitionID def) {
    std::vector<std::string> out;
    for (const PortID p : t.definitions.at(def).ports) out.push_back(t.ports.at(p).label);
    return out;
}

struct PortCase {
    std::string_view label;
    // Position in millimetres and heading in degrees, the heading pointing out of the piece.
    double x, y, heading;
};

void expect_ports(const CatalogueTables& t, DefinitionID def, std::initializer_list<PortCase> cases) {
    for (const PortCase& c : cases) {
        const TrackPort& p = port_of(t, def, c.label);
        // EXPECT_EQ is meant here: EXPECT_DOUBLE_EQ would let through a difference of a few last
        // bits.
        EXPECT_EQ(p.position.x, c.x) << c.label;
        EXPECT_EQ(p.position.y, c.y) << c.label;
        EXPECT_EQ(p.rotation, c.heading) << c.label;
    }
}

struct PathCase {
    std::string_view from, to;
    double length;
    // Compared as a whole, so an extra motor role fails as much as a wrong state.
    RequiredSettings settings;
};

// Paths in index order.
void expect_paths(const CatalogueTables& t, DefinitionID def, const std::vector<PathCase>& cases) {
    const TrackDefinition& d = t.definitions.at(def);
    // This stops the helper before it indexes past the end of the path list, but the calling test
    // continues after it.
    ASSERT_EQ(d.paths.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TrackPath& p = t.paths.at(d.paths[i]);
        EXPECT_EQ(p.from_port, port_of(t, def, cases[i].from).id);
        EXPECT_EQ(p.to_port, port_of(t, def, cases[i].to).id);
        EXPECT_EQ(p.length, cases[i].length);
        EXPECT_EQ(p.required_settings, cases[i].settings);
    }
}

// Both builders share one shape: "A" at the origin facing back, "B" at the full length facing
// forward, and one path without settings.
TEST(PieceGeometry, StraightAndFlexibleDifferOnlyInType) {
    CatalogueTables t;
    const DefinitionID s = add_straight_piece(t, "S", "1", TrackVendor::Generic, std::nullopt, 50.0);
    const DefinitionID f = add_flexible_piece(t, "F", "2", TrackVendor::Generic, Scale::HO, 914.0);
    EXPECT_EQ(t.definitions.at(s).track_type, TrackType::Fixed);
    EXPECT_EQ(t.definitions.at(f).track_type, TrackType::Flexible);
    expect_ports(t, f, {{"A", 0.0, 0.0, 180.0}, {"B", 914.0, 0.0, 0.0}});
    expect_paths(t, f, {{"A", "B", 914.0, {}}});
    EXPECT_EQ(port_labels(t, s), (std::vector<std::string>{"A", "B"}));
}

// The end lies at (R sin a, R (1 - cos a)) with heading a, and the length is the arc: 25 x pi / 2
// = 39.27.
TEST(PieceGeometry, CurveOfRadius25Through90Degrees) {
    CatalogueTables t;
    const DefinitionID c = add_curve_piece(t, "C", "010", TrackVendor::Generic, std::nullopt, 25.0, 90.0);
    // 25 x (1 - cos r) in 64-bit floats is just below 25.
    expect_ports(t, c, {{"A", 0.0, 0.0, 180.0}, {"B", 25.0, 24.999999999999996, 90.0}});
    expect_paths(t, c, {{"A", "B", 39.269908169872416, {}}});
}

// Mirroring negates y and the heading; x and the path lengths stay the same for both hands.
TEST(PieceGeometry, CurvedTurnoutsMirrorForTheRightHand) {
    CatalogueTables t;
    // The two roads are the same 195 arc through 30 degrees, the outer one starting 25 further
    // along. So "Int" ends at x = 195 x sin 30 = 97.5 and "Ext" at 122.5 with the same y, and the
    // lengths are 102.10 and 102.10 + 25.
    const DefinitionID left = add_curved_turnout_piece(t, "L", "L", TrackVendor::Maerklin, Scale::Z, true, 195.0, 25.0);
    const DefinitionID right =
        add_curved_turnout_piece(t, "R", "R", TrackVendor::Maerklin, Scale::Z, false, 195.0, 25.0);
    expect_ports(t, left, {{"Pointe", 0.0, 0.0, 180.0},
                           {"Int", 97.49999999999999, 26.125046262034452, 30.0},
                           {"Ext", 122.49999999999999, 26.125046262034452, 30.0}});
    expect_ports(t, right, {{"Pointe", 0.0, 0.0, 180.0},
                            {"Int", 97.49999999999999, -26.125046262034452, -30.0},
                            {"Ext", 122.49999999999999, -26.125046262034452, -30.0}});
    expect_paths(t, right, {{"Pointe", "Int", 102.10176124166827, {{"Motor", "Inner"}}},
                            {"Pointe", "Ext", 127.10176124166827, {{"Motor", "Outer"}}}});
    EXPECT_EQ(port_labels(t, right), (std::vector<std::string>{"Pointe", "Int", "Ext"}));

    // Here each road has its own radius and angle. 457 through 20 degrees and 914 through 10
    // degrees give the same arc length, 159.52, so both paths are equally long though they end at
    // different points.
    const DefinitionID peco = add_peco_curved_turnout_piece(t, "P", "P", Scale::N, false, 457.0, 20.0, 914.0, 10.0);
    EXPECT_EQ(t.definitions.at(peco).vendor, TrackVendor::Peco);
    expect_ports(t, peco, {{"Int", 156.3032054998306, -27.560472300839848, -20.0},
                           {"Ext", 158.71443438757433, -13.88571374684187, -10.0}});
    expect_paths(t, peco, {{"Pointe", "Int", 159.5230936322817, {{"Motor", "Inner"}}},
                           {"Pointe", "Ext", 159.5230936322817, {{"Motor", "Outer"}}}});

    // This builder is given only the hand: vendor, scale and dimensions are its own. Both roads
    // turn through 42 degrees but end at different points.
    const DefinitionID fl = add_fleischmann_curved_turnout_piece(t, "F", "F", false);
    EXPECT_EQ(t.definitions.at(fl).vendor, TrackVendor::Fleischmann);
    EXPECT_EQ(t.definitions.at(fl).scale, Scale::N);
    expect_ports(t, fl, {{"Int", 120.44350914459449, -46.23393141406903, -42.0},
                         {"Ext", 159.38691043468003, -61.182902571284686, -42.0}});
}

TEST(PieceGeometry, RightHandTurnoutTakesItsSignsFromTheParameters) {
    CatalogueTables t;
    // There is no flag for the hand, unlike with the curved turnouts. End point, angle and length
    // of the diverging road are stored as passed, so a right-hand piece needs a negative y and a
    // negative angle from the caller.
    const DefinitionID d = add_turnout_piece(t, "T", "T", TrackVendor::Peco, Scale::N, 123.0, 120.69092804143392,
                                             -13.454962756756615, -10.0, 121.73254218582704);
    EXPECT_EQ(port_labels(t, d), (std::vector<std::string>{"Pointe", "Droit", "Dévié"}));
    expect_ports(t, d, {{"Droit", 123.0, 0.0, 0.0}, {"Dévié", 120.69092804143392, -13.454962756756615, -10.0}});
    expect_paths(t, d, {{"Pointe", "Droit", 123.0, {{"Motor", "Straight"}}},
                        {"Pointe", "Dévié", 121.73254218582704, {{"Motor", "Thrown"}}}});
    EXPECT_EQ(t.definitions.at(d).track_type, TrackType::Turnout);
}

TEST(PieceGeometry, CrossingWithANegativeAngleMirrorsOnlyItsSecondRoad) {
    CatalogueTables t;
    // The piece is centred, so ports lie at half the length, 43.5. "B2" is that distance turned by
    // the angle, (43.5 cos 22.5, 43.5 sin 22.5) = (40.19, 16.65), and "A2" is the opposite point.
    const DefinitionID pos = add_crossing_piece(t, "P", "P", TrackVendor::Peco, Scale::N, 87.0, 22.5);
    const DefinitionID neg = add_crossing_piece(t, "N", "N", TrackVendor::Peco, Scale::N, 87.0, -22.5);
    EXPECT_EQ(port_labels(t, neg), (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
    expect_ports(t, pos, {{"A1", -43.5, 0.0, 180.0},
                          {"A2", -40.188759664240976, -16.646729307881404, 202.5},
                          {"B1", 43.5, 0.0, 0.0},
                          {"B2", 40.188759664240976, 16.646729307881404, 22.5}});
    // The heading of "A2" is a + 180 as it stands, not brought into a range.
    expect_ports(t, neg, {{"A1", -43.5, 0.0, 180.0},
                          {"A2", -40.188759664240976, 16.646729307881404, 157.5},
                          {"B1", 43.5, 0.0, 0.0},
                          {"B2", 40.188759664240976, -16.646729307881404, -22.5}});
    // Both roads keep the full 87 whatever the angle, and neither needs a setting because a
    // crossing has no motor.
    expect_paths(t, neg, {{"A1", "B1", 87.0, {}}, {"A2", "B2", 87.0, {}}});
    EXPECT_EQ(t.definitions.at(neg).track_type, TrackType::Fixed);
}

TEST(PieceGeometry, SlipsLengthenTheirDivergingPathsByOneOverCosine) {
    CatalogueTables t;
    const double diverging = 156.37569823040474;  // 154 / cos 10
    const DefinitionID dbl = add_double_slip_piece(t, "D", "D", TrackVendor::Peco, Scale::N, 154.0, 10.0);
    // M1 follows the A port and M2 the B port: Straight for number 1, Thrown for number 2. The
    // four combinations thus match the four roads one to one.
    expect_paths(t, dbl, {{"A1", "B1", 154.0, {{"M1", "Straight"}, {"M2", "Straight"}}},
                          {"A1", "B2", diverging, {{"M1", "Straight"}, {"M2", "Thrown"}}},
                          {"A2", "B2", 154.0, {{"M1", "Thrown"}, {"M2", "Thrown"}}},
                          {"A2", "B1", diverging, {{"M1", "Thrown"}, {"M2", "Straight"}}}});
    const DefinitionID sgl = add_single_slip_piece(t, "S", "S", Scale::N, 154.0, 10.0);
    EXPECT_EQ(t.definitions.at(sgl).vendor, TrackVendor::Peco);
    // The single slip lacks the road from "A1" to "B2", so no path asks for M1 Straight with M2
    // Thrown. The later roads move up: "A2" to "B2" is index 1 here and index 2 on the double
    // slip, which matters because the index is part of the path id.
    expect_paths(t, sgl, {{"A1", "B1", 154.0, {{"M1", "Straight"}, {"M2", "Straight"}}},
                          {"A2", "B2", 154.0, {{"M1", "Thrown"}, {"M2", "Thrown"}}},
                          {"A2", "B1", diverging, {{"M1", "Thrown"}, {"M2", "Straight"}}}});
    // The slips share the crossing's ports.
    for (const DefinitionID d : {dbl, sgl}) {
        EXPECT_EQ(port_labels(t, d), (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
        EXPECT_EQ(t.definitions.at(d).track_type, TrackType::Turnout);
        // Half of 154 turned by 10 degrees: (77 cos 10, 77 sin 10).
        EXPECT_EQ(port_of(t, d, "B2").position, (Point{75.83019698194002, 13.370909680353636}));
    }
}

TEST(PieceGeometry, ScissorsCrossover) {
    CatalogueTables t;
    const DefinitionID d = add_double_crossover_piece(t, "X", "X", TrackVendor::Peco, Scale::N, 271.0, 26.9);
    // The two parallel roads lie half the spacing, 13.45, either side of the centre line, and the
    // ports at half the length, 135.5.
    expect_ports(t, d, {{"A1", -135.5, 13.45, 180.0},
                        {"A2", -135.5, -13.45, 180.0},
                        {"B1", 135.5, 13.45, 0.0},
                        {"B2", 135.5, -13.45, 0.0}});
    const RequiredSettings straight{{"M1", "Straight"}, {"M2", "Straight"}, {"M3", "Straight"}, {"M4", "Straight"}};
    const double diagonal = 272.3318013012803;  // sqrt(271^2 + 26.9^2)
    // A diagonal throws the motors at its two ends and leaves the others straight: M1 and M4 from
    // "A1" to "B2", M2 and M3 from "A2" to "B1". The straight roads need all four at Straight.
    expect_paths(t, d, {{"A1", "B1", 271.0, straight},
                        {"A2", "B2", 271.0, straight},
                        {"A1", "B2", diagonal, {{"M1", "Thrown"}, {"M2", "Straight"}, {"M3", "Straight"}, {"M4", "Thrown"}}},
                        {"A2", "B1", diagonal, {{"M1", "Straight"}, {"M2", "Thrown"}, {"M3", "Thrown"}, {"M4", "Straight"}}}});
    EXPECT_EQ(port_labels(t, d), (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
}

TEST(PieceGeometry, ThreeWayTurnout) {
    CatalogueTables t;
    // After the straight length come x, y, angle and length of the left road, then of the right
    // one. The two sides differ in x and length, 180 and 185.5 against 181 and 186.5, so swapped
    // arguments would be noticed.
    const DefinitionID d = add_three_way_turnout_piece(t, "3", "3", TrackVendor::Maerklin, Scale::HO, 188.3, 180.0,
                                                       38.5, 24.3, 185.5, 181.0, -38.5, -24.3, 186.5);
    EXPECT_EQ(port_labels(t, d), (std::vector<std::string>{"Pointe", "Droit", "Dévié gauche", "Dévié droit"}));
    expect_ports(t, d, {{"Dévié gauche", 180.0, 38.5, 24.3}, {"Dévié droit", 181.0, -38.5, -24.3}});
    // One role with three states selects the road, instead of two motors that could contradict
    // each other.
    expect_paths(t, d, {{"Pointe", "Droit", 188.3, {{"Motor", "Straight"}}},
                        {"Pointe", "Dévié gauche", 185.5, {{"Motor", "ThrownLeft"}}},
                        {"Pointe", "Dévié droit", 186.5, {{"Motor", "ThrownRight"}}}});
}

TEST(PieceGeometry, YTurnoutStraightSettingSelectsTheLeftRoad) {
    CatalogueTables t;
    // Each road turns through half of the 10 degrees: a lead of 17.5, an arc of radius 610 through
    // 5 degrees, then a straight end of 55.5. The length is 17.5 + 53.23 + 55.5 = 126.23, and x is
    // 17.5 + 610 sin 5 + 55.5 cos 5 = 125.95.
    const DefinitionID d = add_y_turnout_piece(t, "Y", "Y", Scale::N, 610.0, 10.0, 17.5, 55.5);
    EXPECT_EQ(port_labels(t, d), (std::vector<std::string>{"Pointe", "Gauche", "Droit"}));
    expect_ports(t, d, {{"Gauche", 125.95380882016336, 7.158377886530246, 5.0},
                        {"Droit", 125.95380882016336, -7.158377886530246, -5.0}});
    // There is no straight road on this piece, yet the motor states keep the names used by
    // ordinary turnouts, so "Straight" has to be read as left.
    expect_paths(t, d, {{"Pointe", "Gauche", 126.23254218582704, {{"Motor", "Straight"}}},
                        {"Pointe", "Droit", 126.23254218582704, {{"Motor", "Thrown"}}}});
}

// ---- pieces of the built catalogue -----------------------------------------------------------

struct ListedPort {
    TrackVendor vendor;
    std::string_view reference;
    std::string_view label;
    double x, y, heading;
};

TEST(CataloguePieces, ListedPortsOfTheBuiltCatalogue) {
    CatalogueTables t;
    build_track_catalogue(t);
    using V = TrackVendor;
    // Samples across the ranges, among them left and right pairs such as "8568" and "8569". The
    // tiny x values are the rounding left by sin 180 and cos 90 in floating point; replacing them
    // with 0 would break the exact comparison.
    const ListedPort cases[] = {
        {V::Peco, "SL-E391F", "Dévié", 120.69092804143392, -13.454962756756615, -10.0},
        {V::Peco, "SL-E392F", "Dévié", 120.69092804143392, 13.454962756756615, 10.0},
        {V::Peco, "ST-51", "B2", 40.188759664240976, -16.646729307881404, -22.5},
        {V::Peco, "SL-E397F", "Gauche", 125.95380882016336, 7.158377886530246, 5.0},
        {V::Peco, "SL-86", "Int", 266.8580245197142, -48.255791792721055, -20.5},
        {V::Fleischmann, "22273", "Int", 120.44350914459449, 46.23393141406903, 42.0},
        {V::Fleischmann, "22275", "Ext", 159.38691043468003, -61.182902571284686, -42.0},
        // Labelled 10 degrees, built at 12.
        {V::Fleischmann, "22301", "Dévié", 159.0524434755859, 16.717085438638648, 12.0},
        {V::Fleischmann, "22303", "Dévié", 159.0524434755859, -16.717085438638648, -12.0},
        // Degrees to radians by the fixed constant (a x pi / 180 differs in the last bit).
        {V::Fleischmann, "22232", "B", 20.341238951885366, 1.0660391613340177, 6.0},
        {V::Maerklin, "24206", "B", 43.45239051284206, 2.163188141963472, 5.699999999999999},
        {V::Maerklin, "8568", "Int", 97.49999999999999, 26.125046262034452, 30.0},
        {V::Maerklin, "8569", "Int", 97.49999999999999, -26.125046262034452, -30.0},
        {V::Maerklin, "24630", "Dévié gauche", 180.0375318897351, 38.761066471992685, 24.3},
        {V::Maerklin, "24630", "Dévié droit", 180.0375318897351, -38.761066471992685, -24.3},
        {V::Rokuhan, "R091", "B", 5.5109105961630896e-15, 90.0, 180.0},
        {V::Rokuhan, "R025", "B2", 7.654042494670958e-16, 12.5, 90.0},
        {V::Rokuhan, "R025", "A2", -7.654042494670958e-16, -12.5, 270.0},
        {V::Generic, "020", "Dévié", 100.0, 25.0, 0.0},
        {V::Generic, "021", "Dévié", 100.0, -25.0, 0.0},
    };
    for (const ListedPort& c : cases) {
        SCOPED_TRACE(c.reference);
        // The id is derived from the key and not searched for by label, so this also proves that
        // the port was inserted under the right vendor, reference and label.
        const PortID id = port_id(c.vendor, c.reference, c.label);
        ASSERT_TRUE(t.ports.contains(id)) << c.label;
        const TrackPort& p = t.ports.at(id);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.position.x, c.x);
        EXPECT_EQ(p.position.y, c.y);
        EXPECT_EQ(p.rotation, c.heading);
    }
    // Ties the literal id from the id tests to a real port, the diverging end of "SL-E391F".
    EXPECT_EQ(t.ports.at(719529958850265ULL).label, "Dévié");
}

struct ListedPath {
    TrackVendor vendor;
    std::string_view reference;
    // Place in the definition's path list, counted from 0, and part of the path id.
    std::size_t index;
    std::string_view to;
    double length;
};

TEST(CataloguePieces, ListedPathsOfTheBuiltCatalogue) {
    CatalogueTables t;
    build_track_catalogue(t);
    using V = TrackVendor;
    // The lengths are travel distances, not the gap between the ports: the diverging road of "020"
    // is 120, though its end at (100, 25) is only about 103 from the origin.
    const ListedPath cases[] = {
        {V::Peco, "SL-E391F", 1, "Dévié", 121.73254218582704},
        // Catch turnouts: the diverging path is as long as the straight road.
        {V::Peco, "SL-384", 1, "Dévié", 86.0},
        {V::Peco, "SL-84", 1, "Dévié", 98.0},
        {V::Peco, "SL-E390F", 1, "B2", 156.37569823040474},
        {V::Peco, "SL-E383F", 3, "B1", 272.3318013012803},
        {V::Maerklin, "24630", 1, "Dévié gauche", 185.55031610264717},
        {V::Maerklin, "24630", 2, "Dévié droit", 185.55031610264717},
        {V::Maerklin, "8594", 0, "B", 660.0},
        {V::Maerklin, "85941", 0, "B", 660.0},
        {V::Rokuhan, "R016", 0, "B", 330.0},
        {V::Rokuhan, "R091", 0, "B", 141.3716694115407},
        {V::Rokuhan, "R082", 2, "B2", 221.41589825484527},
        {V::Generic, "020", 1, "Dévié", 120.0},
    };
    for (const ListedPath& c : cases) {
        SCOPED_TRACE(c.reference);
        const PathID id = path_id(c.vendor, c.reference, c.index);
        ASSERT_TRUE(t.paths.contains(id));
        const TrackPath& p = t.paths.at(id);
        EXPECT_EQ(p.to_port, port_id(c.vendor, c.reference, c.to));
        EXPECT_EQ(p.length, c.length);
        // The definition must list the path at the same index that its key was built from.
        EXPECT_EQ(t.definitions.at(definition_id(c.vendor, c.reference)).paths.at(c.index), id);
    }
    EXPECT_TRUE(t.paths.contains(98769980448906ULL));
    EXPECT_TRUE(t.definitions.contains(3577477850757266ULL));
}

// Works out the motor roles a piece should have from its ports and paths, then compares them with
// the roles its paths really use. A misspelt or missing role shows up as a difference between the
// sets.
TEST(CataloguePieces, SettingsNameOnlyTheRolesOfTheirPiece) {
    CatalogueTables t;
    build_track_catalogue(t);
    for (const auto& [id, d] : t.definitions) {
        const TrackPort& first = t.ports.at(d.ports.front());
        std::set<std::string> roles;
        for (const PathID p : d.paths)
            for (const auto& [role, state] : t.paths.at(p).required_settings) roles.insert(role);
        // Stays empty for fixed and flexible track, whose paths must not ask for any setting.
        std::set<std::string> expected;
        if (d.track_type == TrackType::Turnout) {
            if (first.label == "Pointe") expected = {"Motor"};
            else if (d.ports.size() == 4 && d.paths.size() == 4 && t.ports.at(d.ports[1]).rotation == 180.0)
                expected = {"M1", "M2", "M3", "M4"};  // crossover: both A ports face back
            else expected = {"M1", "M2"};
        }
        EXPECT_EQ(roles, expected) << d.reference;
    }
}

}  // namespace
}  // namespace velmora
