/*
 * Turns the dimensions of a track piece into ports, paths and a definition in the catalogue
 * tables. Each builder works in the piece's own coordinates: pieces with a single entry start at
 * the origin and run towards positive x, while crossings, slips and crossovers are centred on it.
 * Positive y is the left-hand side, and a port's rotation is in degrees and points out of the
 * piece, so an entry at the origin has 180. Ports are added first because the paths need their
 * ids, and the definition comes last because it lists both. Path numbers and port labels go into
 * the ids, so they must stay as they are.
 */
#include "catalogue/geometry.hpp"

#include <cmath>
#include <string_view>
#include <utility>

// The expressions below are written in the evaluation order that fixes their bits; the build
// turns off contraction into fused multiply-adds. Reordering any of them changes stored
// coordinates in the last bit.

namespace velmora {

namespace {

// For pieces whose road is chosen by a single named state. The texts are stored as they stand, so
// each builder must use its own set of states consistently.
RequiredSettings motor(std::string_view state) { return RequiredSettings{{"Motor", std::string(state)}}; }

// A slip road needs both motors in the given state at once.
RequiredSettings slip(std::string_view m1, std::string_view m2) {
    return RequiredSettings{{"M1", std::string(m1)}, {"M2", std::string(m2)}};
}

RequiredSettings crossover(std::string_view m1, std::string_view m2, std::string_view m3, std::string_view m4) {
    return RequiredSettings{
        {"M1", std::string(m1)}, {"M2", std::string(m2)}, {"M3", std::string(m3)}, {"M4", std::string(m4)}};
}

// Multiplies y and the end angle, which mirrors a piece across the x axis. The x coordinates and
// path lengths are the same for both hands, so they never take the sign.
double hand_sign(bool left) { return left ? 1.0 : -1.0; }

// Straight and flexible pieces share this geometry and differ only in the type stored. With length
// 312.6 the ends are (0, 0) facing 180 and (312.6, 0) facing 0, joined by one path that needs no
// setting.
DefinitionID add_two_port_piece(CatalogueTables& t, std::string label, std::string reference, TrackVendor vendor,
                                std::optional<Scale> scale, TrackType type, double length) {
    const PortID a = add_port(t, vendor, reference, "A", 0.0, 0.0, 180.0);
    const PortID b = add_port(t, vendor, reference, "B", length, 0.0, 0.0);
    const PathID p0 = add_path(t, vendor, reference, 0, a, b, {}, length);
    // The reference is moved only in this last call, because the port and path calls above still
    // read it for their ids. The other builders keep the same order.
    return add_definition(t, vendor, std::move(reference), std::move(label), type, {a, b}, {p0}, scale);
}

// The 1 ends lie on the x axis and the 2 ends on the line turned by the crossing angle; a and b
// are the opposite ends of a line.
struct CrossingPorts {
    PortID a1, a2, b1, b2;
};

// The shared ports of crossings and slips.
CrossingPorts add_crossing_ports(CatalogueTables& t, TrackVendor vendor, std::string_view reference, double length,
                                 double angle) {
    // Both lines have the same length and cross at their middle, so every end lies half a length
    // from the origin.
    const double h = 0.5 * length;
    const double r = angle * degrees_to_radians;
    const double c = std::cos(r);
    const double s = std::sin(r);
    CrossingPorts p{};
    p.a1 = add_port(t, vendor, reference, "A1", -h, 0.0, 180.0);
    // A2 is B2 reflected through the origin, so it faces the opposite way. For length 104.2 and 30
    // degrees, B2 is (45.12, 26.05) facing 30 and A2 is (-45.12, -26.05) facing 210. The sum is
    // not wrapped to a range.
    p.a2 = add_port(t, vendor, reference, "A2", -h * c, -h * s, angle + 180.0);
    p.b1 = add_port(t, vendor, reference, "B1", h, 0.0, 0.0);
    p.b2 = add_port(t, vendor, reference, "B2", h * c, h * s, angle);
    return p;
}

}  // namespace

DefinitionID add_straight_piece(CatalogueTables& tables, std::string label, std::string reference,
                                TrackVendor vendor, std::optional<Scale> scale, double length) {
    return add_two_port_piece(tables, std::move(label), std::move(reference), vendor, scale, TrackType::Fixed,
                              length);
}

// The length is that of the stock piece as sold, and only the stored type tells it from a fixed
// straight.
DefinitionID add_flexible_piece(CatalogueTables& tables, std::string label, std::string reference,
                                TrackVendor vendor, std::optional<Scale> scale, double length) {
    return add_two_port_piece(tables, std::move(label), std::move(reference), vendor, scale, TrackType::Flexible,
                              length);
}

// The arc leaves the origin along the x axis and bends towards positive y. Radius 194.6 and 30
// degrees put B at (97.3, 26.07) facing 30, with a path of 101.89. There is one hand only; a
// right-hand bend is not a separate piece here.
DefinitionID add_curve_piece(CatalogueTables& tables, std::string label, std::string reference,
                             TrackVendor vendor, std::optional<Scale> scale, double radius, double angle) {
    const double r = angle * degrees_to_radians;
    const PortID a = add_port(tables, vendor, reference, "A", 0.0, 0.0, 180.0);
    const PortID b =
        add_port(tables, vendor, reference, "B", radius * std::sin(r), radius * (1.0 - std::cos(r)), angle);
    // Arc length is radius times angle in radians, so this uses r and not the angle in degrees
    // that the port stores.
    const PathID p0 = add_path(tables, vendor, reference, 0, a, b, {}, radius * r);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Fixed, {a, b}, {p0},
                          scale);
}

// The diverging end is taken as given, with no trigonometry: dx and dy are its position, da its
// outward angle in degrees, and the caller supplies the signs for the hand. Nothing ties
// diverging_length to that end point, so the values must be changed together. For example 100, 25,
// 0 and 120 describe an end parallel to the main road, reached over a longer path.
DefinitionID add_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                               TrackVendor vendor, std::optional<Scale> scale, double straight_length,
                               double dx, double dy, double da, double diverging_length) {
    const PortID points = add_port(tables, vendor, reference, "Pointe", 0.0, 0.0, 180.0);
    const PortID straight = add_port(tables, vendor, reference, "Droit", straight_length, 0.0, 0.0);
    // The accented letters are hashed as their UTF-8 bytes, so saving this source in another
    // encoding would change the port id.
    const PortID diverging = add_port(tables, vendor, reference, "Dévié", dx, dy, da);
    const PathID p0 = add_path(tables, vendor, reference, 0, points, straight, motor("Straight"), straight_length);
    const PathID p1 = add_path(tables, vendor, reference, 1, points, diverging, motor("Thrown"), diverging_length);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {points, straight, diverging}, {p0, p1}, scale);
}

// The outer road has the same 30 degree arc as the inner one, moved along x by the offset, as if a
// straight of that length came before it. Radius 400 and offset 80 give ends at (200, 53.59) and
// (280, 53.59) and lengths of 209.44 and 289.44.
DefinitionID add_curved_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                      TrackVendor vendor, std::optional<Scale> scale, bool left, double radius,
                                      double offset) {
    // sin 30, 1 - cos 30 and 30 degrees in radians, as exact 64-bit values.
    constexpr double sin30 = 0.49999999999999994;
    constexpr double one_minus_cos30 = 0.1339745962155613;
    constexpr double rad30 = 0.5235987755982988;
    const double g = hand_sign(left);
    // Both ends share this y, since the offset shifts the outer road only along x.
    const double y = one_minus_cos30 * radius * g;
    const PortID points = add_port(tables, vendor, reference, "Pointe", 0.0, 0.0, 180.0);
    const PortID inner = add_port(tables, vendor, reference, "Int", sin30 * radius, y, 30.0 * g);
    const PortID outer = add_port(tables, vendor, reference, "Ext", sin30 * radius + offset, y, 30.0 * g);
    const PathID p0 = add_path(tables, vendor, reference, 0, points, inner, motor("Inner"), radius * rad30);
    const PathID p1 = add_path(tables, vendor, reference, 1, points, outer, motor("Outer"), offset + radius * rad30);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {points, inner, outer}, {p0, p1}, scale);
}

// Unlike the builder above, each road is an arc of its own radius and angle, both leaving the
// points along the x axis. The angles are passed positive for either hand, and the sign goes only
// to y and rotation, which keeps the arc lengths positive.
DefinitionID add_peco_curved_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                           std::optional<Scale> scale, bool left, double r1, double a1, double r2,
                                           double a2) {
    constexpr TrackVendor vendor = TrackVendor::Peco;
    const double g = hand_sign(left);
    const double rad1 = a1 * degrees_to_radians;
    const double rad2 = a2 * degrees_to_radians;
    const PortID points = add_port(tables, vendor, reference, "Pointe", 0.0, 0.0, 180.0);
    const PortID inner =
        add_port(tables, vendor, reference, "Int", r1 * std::sin(rad1), r1 * (1.0 - std::cos(rad1)) * g, a1 * g);
    const PortID outer =
        add_port(tables, vendor, reference, "Ext", r2 * std::sin(rad2), r2 * (1.0 - std::cos(rad2)) * g, a2 * g);
    const PathID p0 = add_path(tables, vendor, reference, 0, points, inner, motor("Inner"), r1 * rad1);
    const PathID p1 = add_path(tables, vendor, reference, 1, points, outer, motor("Outer"), r2 * rad2);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {points, inner, outer}, {p0, p1}, scale);
}

// The coordinates are literals, so a change of radius or angle means replacing x, y and length of
// that road together. For the inner road they are 180 * sin 42 = 120.44, 180 * (1 - cos 42) =
// 46.23 and 180 * 0.73304 = 131.95.
DefinitionID add_fleischmann_curved_turnout_piece(CatalogueTables& tables, std::string label,
                                                  std::string reference, bool left) {
    // Ends of 42 degree arcs of radius 180 (inner) and 238.2 (outer).
    constexpr TrackVendor vendor = TrackVendor::Fleischmann;
    const double g = hand_sign(left);
    const PortID points = add_port(tables, vendor, reference, "Pointe", 0.0, 0.0, 180.0);
    const PortID inner =
        add_port(tables, vendor, reference, "Int", 120.44350914459449, 46.23393141406903 * g, 42.0 * g);
    const PortID outer =
        add_port(tables, vendor, reference, "Ext", 159.38691043468003, 61.182902571284686 * g, 42.0 * g);
    const PathID p0 = add_path(tables, vendor, reference, 0, points, inner, motor("Inner"), 131.94689145077132);
    const PathID p1 = add_path(tables, vendor, reference, 1, points, outer, motor("Outer"), 174.6097196865207);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {points, inner, outer}, {p0, p1}, Scale::N);
}

// The two paths cross at the origin without being joined: no path leads from one line to the
// other. Nothing moves, so the piece is stored as fixed and its paths have no settings.
DefinitionID add_crossing_piece(CatalogueTables& tables, std::string label, std::string reference,
                                TrackVendor vendor, std::optional<Scale> scale, double length, double angle) {
    const CrossingPorts p = add_crossing_ports(tables, vendor, reference, length, angle);
    const PathID p0 = add_path(tables, vendor, reference, 0, p.a1, p.b1, {}, length);
    const PathID p1 = add_path(tables, vendor, reference, 1, p.a2, p.b2, {}, length);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Fixed,
                          {p.a1, p.a2, p.b1, p.b2}, {p0, p1}, scale);
}

// M1 goes with the A end and M2 with the B end: "Straight" picks A1 or B1, "Thrown" picks A2 or
// B2. Each of the four combinations therefore selects exactly one path.
DefinitionID add_double_slip_piece(CatalogueTables& tables, std::string label, std::string reference,
                                   TrackVendor vendor, std::optional<Scale> scale, double length, double angle) {
    const CrossingPorts p = add_crossing_ports(tables, vendor, reference, length, angle);
    // Length given to the two paths that change lines: 129.8 at 15 degrees gives 129.8 / 0.96593 =
    // 134.38. The angle must stay below 90, where the cosine reaches zero.
    const double diverging = length / std::cos(angle * degrees_to_radians);
    const PathID p0 = add_path(tables, vendor, reference, 0, p.a1, p.b1, slip("Straight", "Straight"), length);
    const PathID p1 = add_path(tables, vendor, reference, 1, p.a1, p.b2, slip("Straight", "Thrown"), diverging);
    const PathID p2 = add_path(tables, vendor, reference, 2, p.a2, p.b2, slip("Thrown", "Thrown"), length);
    const PathID p3 = add_path(tables, vendor, reference, 3, p.a2, p.b1, slip("Thrown", "Straight"), diverging);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {p.a1, p.a2, p.b1, p.b2}, {p0, p1, p2, p3}, scale);
}

// Has the roads of the double slip except A1 to B2, so the setting "Straight", "Thrown" matches no
// path. The numbering closes the gap: A2 to B2 is path 1 here but path 2 in the double slip.
DefinitionID add_single_slip_piece(CatalogueTables& tables, std::string label, std::string reference,
                                   std::optional<Scale> scale, double length, double angle) {
    constexpr TrackVendor vendor = TrackVendor::Peco;
    const CrossingPorts p = add_crossing_ports(tables, vendor, reference, length, angle);
    const double diverging = length / std::cos(angle * degrees_to_radians);
    const PathID p0 = add_path(tables, vendor, reference, 0, p.a1, p.b1, slip("Straight", "Straight"), length);
    const PathID p1 = add_path(tables, vendor, reference, 1, p.a2, p.b2, slip("Thrown", "Thrown"), length);
    const PathID p2 = add_path(tables, vendor, reference, 2, p.a2, p.b1, slip("Thrown", "Straight"), diverging);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {p.a1, p.a2, p.b1, p.b2}, {p0, p1, p2}, scale);
}

// Two parallel tracks lie `width` apart, half to each side of the x axis, with a diagonal each way
// between them. Length 40 and width 30 put A1 at (-20, 15) and B2 at (20, -15), and the diagonal
// is 50.
DefinitionID add_double_crossover_piece(CatalogueTables& tables, std::string label, std::string reference,
                                        TrackVendor vendor, std::optional<Scale> scale, double length,
                                        double width) {
    const double x = length / 2.0;
    const double y = width / 2.0;
    const PortID a1 = add_port(tables, vendor, reference, "A1", -x, y, 180.0);
    const PortID a2 = add_port(tables, vendor, reference, "A2", -x, -y, 180.0);
    const PortID b1 = add_port(tables, vendor, reference, "B1", x, y, 0.0);
    const PortID b2 = add_port(tables, vendor, reference, "B2", x, -y, 0.0);
    // The straight distance from corner to corner. std::hypot may round differently in the last
    // bit and so is no drop-in replacement.
    const double diagonal = std::sqrt(length * length + width * width);
    const PathID p0 = add_path(tables, vendor, reference, 0, a1, b1,
                               crossover("Straight", "Straight", "Straight", "Straight"), length);
    // Both straight roads ask for the same four states, so they can be set at the same time.
    const PathID p1 = add_path(tables, vendor, reference, 1, a2, b2,
                               crossover("Straight", "Straight", "Straight", "Straight"), length);
    // Each diagonal throws its own pair, M1 and M4 here, M2 and M3 for the other, and needs the
    // other pair straight. The two diagonals can therefore never be set together.
    const PathID p2 = add_path(tables, vendor, reference, 2, a1, b2,
                               crossover("Thrown", "Straight", "Straight", "Thrown"), diagonal);
    const PathID p3 = add_path(tables, vendor, reference, 3, a2, b1,
                               crossover("Straight", "Thrown", "Thrown", "Straight"), diagonal);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {a1, a2, b1, b2}, {p0, p1, p2, p3}, scale);
}

// Like the plain turnout, both diverging ends are taken as given. The right side is not mirrored
// from the left, so the caller passes its y and angle already negative. One motor with three
// states selects the road.
DefinitionID add_three_way_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                         TrackVendor vendor, std::optional<Scale> scale, double straight_length,
                                         double xl, double yl, double al, double left_length, double xr, double yr,
                                         double ar, double right_length) {
    const PortID points = add_port(tables, vendor, reference, "Pointe", 0.0, 0.0, 180.0);
    const PortID straight = add_port(tables, vendor, reference, "Droit", straight_length, 0.0, 0.0);
    const PortID left = add_port(tables, vendor, reference, "Dévié gauche", xl, yl, al);
    const PortID right = add_port(tables, vendor, reference, "Dévié droit", xr, yr, ar);
    const PathID p0 = add_path(tables, vendor, reference, 0, points, straight, motor("Straight"), straight_length);
    const PathID p1 = add_path(tables, vendor, reference, 1, points, left, motor("ThrownLeft"), left_length);
    const PathID p2 = add_path(tables, vendor, reference, 2, points, right, motor("ThrownRight"), right_length);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {points, straight, left, right}, {p0, p1, p2}, scale);
}

// Each road is a straight lead, an arc through half the angle and a straight tail along the arc's
// end direction. Angle 60, radius 100, lead 10 and tail 20 give x = 10 + 50 + 17.32 = 77.32, y =
// 13.40 + 10 = 23.40 and a road of 10 + 52.36 + 20 = 82.36.
DefinitionID add_y_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                 std::optional<Scale> scale, double radius, double angle, double lead,
                                 double tail) {
    constexpr TrackVendor vendor = TrackVendor::Peco;
    // The angle passed is the one between the two roads, so each end turns by half of it.
    const double h = angle / 2.0;
    const double r = h * degrees_to_radians;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double x = lead + radius * s + tail * c;
    const double y = radius * (1.0 - c) + tail * s;
    const double road = lead + radius * r + tail;
    const PortID points = add_port(tables, vendor, reference, "Pointe", 0.0, 0.0, 180.0);
    const PortID left = add_port(tables, vendor, reference, "Gauche", x, y, h);
    // This label marks the right-hand end here, whereas in the plain and three-way turnouts it
    // marks the straight end. Code that looks ports up by label cannot assume one meaning.
    const PortID right = add_port(tables, vendor, reference, "Droit", x, -y, -h);
    // "Straight" selects the left road although neither road is straight.
    const PathID p0 = add_path(tables, vendor, reference, 0, points, left, motor("Straight"), road);
    const PathID p1 = add_path(tables, vendor, reference, 1, points, right, motor("Thrown"), road);
    return add_definition(tables, vendor, std::move(reference), std::move(label), TrackType::Turnout,
                          {points, left, right}, {p0, p1}, scale);
}

}  // namespace velmora
