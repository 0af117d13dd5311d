/*
 * Fills the catalogue tables with one vendor's Z scale track pieces, in two series. A helper
 * chosen by shape takes each piece's label, reference and geometry and returns its id. The ids are
 * gathered in one vector per series, and set_series names the group once its vector is complete.
 * Lengths and radii are in millimetres and angles in degrees, as the labels show. Many shapes
 * occur in both series with their numbers written out again, so a changed dimension may have to be
 * changed in both lists.
 */
#include "catalogue/geometry.hpp"

#include <vector>

namespace velmora {

void add_rokuhan_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Rokuhan;
    constexpr std::optional<Scale> s = Scale::Z;

    // Holds the ids for the set_series call at the end of the block. A piece that is added but not
    // pushed here would stay out of the series.
    std::vector<DefinitionID> classic;
    // The 44 matches the number of pushes below, so the vector never grows on the way. It is a
    // capacity and not a limit: another count still works.
    classic.reserve(44);
    classic.push_back(add_straight_piece(t, "Straight track 440mm", "R083", v, s, 440.0));
    classic.push_back(add_straight_piece(t, "Straight track 220mm", "R009", v, s, 220.0));
    classic.push_back(add_straight_piece(t, "Straight track 110mm", "R001", v, s, 110.0));
    classic.push_back(add_straight_piece(t, "Straight track 55mm", "R024", v, s, 55.0));
    classic.push_back(add_straight_piece(t, "Straight track 25mm", "R030", v, s, 25.0));
    // The 112.8 is also the length passed for the 13° crossing and the double slips further down,
    // so this straight spans the same distance as they do.
    classic.push_back(add_straight_piece(t, "Straight track 112.8mm", "R036", v, s, 112.8));
    // Pieces without track bed get the same length as their counterparts with one; just the label
    // and reference differ.
    classic.push_back(add_straight_piece(t, "Straight track without track bed 110mm", "R045", v, s, 110.0));
    classic.push_back(add_straight_piece(t, "Straight track without track bed 55mm", "R092", v, s, 55.0));
    // The adjustable piece is drawn at its longest.
    classic.push_back(add_straight_piece(t, "Adjustable track 100-120mm", "R031", v, s, 120.0));
    // Uncouplers and buffers are entered as plain straights of their length, so their special role
    // shows in the label alone.
    classic.push_back(add_straight_piece(t, "Uncoupler track 55mm", "R037", v, s, 55.0));
    classic.push_back(add_straight_piece(t, "Uncoupler track set 55mm", "R077", v, s, 55.0));
    classic.push_back(add_straight_piece(t, "Japanese buffer 42mm", "R013", v, s, 42.0));
    classic.push_back(add_straight_piece(t, "European buffer 42mm", "R029", v, s, 42.0));
    // The radii rise in steps of 25 mm: 45, 70, 95 and so on up to 270. Eight 45° pieces of one
    // radius close a circle.
    classic.push_back(add_curve_piece(t, "Curved track R45 45°", "R046", v, s, 45.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R70 45°", "R018", v, s, 70.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R95 45°", "R010", v, s, 95.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R120 45°", "R011", v, s, 120.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R145 45°", "R005", v, s, 145.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R170 45°", "R003", v, s, 170.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R195 45°", "R002", v, s, 195.0, 45.0));
    classic.push_back(add_curve_piece(t, "Curved track R220 45°", "R004", v, s, 220.0, 45.0));
    // These cover 30° each, so a full circle takes twelve where the 45° pieces need eight.
    classic.push_back(add_curve_piece(t, "Curved track R195 30°", "R032", v, s, 195.0, 30.0));
    classic.push_back(add_curve_piece(t, "Curved track R220 30°", "R033", v, s, 220.0, 30.0));
    classic.push_back(add_curve_piece(t, "Curved track R245 30°", "R014", v, s, 245.0, 30.0));
    classic.push_back(add_curve_piece(t, "Curved track R270 30°", "R015", v, s, 270.0, 30.0));
    // The banked curves pass the same radius and angle as the flat 30° ones, since the helper is
    // given no height.
    classic.push_back(add_curve_piece(t, "Super-elevated curved track R195 30°", "R064", v, s, 195.0, 30.0));
    classic.push_back(add_curve_piece(t, "Super-elevated curved track R220 30°", "R065", v, s, 220.0, 30.0));
    classic.push_back(add_curve_piece(t, "Super-elevated curved track R245 30°", "R073", v, s, 245.0, 30.0));
    classic.push_back(add_curve_piece(t, "Super-elevated curved track R270 30°", "R074", v, s, 270.0, 30.0));
    // This curve and the next have the radius and angle of the branches of the R127 and R490
    // turnouts below.
    classic.push_back(add_curve_piece(t, "Curved track R127 26°", "R019", v, s, 127.0, 26.0));
    classic.push_back(add_curve_piece(t, "Curved track R490 13°", "R012", v, s, 490.0, 13.0));
    // A half circle in one piece: its arc is 45 × π, about 141.4 mm, and two of them close a
    // circle.
    classic.push_back(add_curve_piece(t, "Curved track without track bed R45 180°", "R091", v, s, 45.0, 180.0));
    classic.push_back(add_flexible_piece(t, "Flexible track 330mm", "R016", v, s, 330.0));
    // After the 110 mm straight leg come the branch's end point, its angle and its arc length,
    // worked out from radius and angle. For R490 and 13° they are 490 × sin 13° = 110.226, 490 ×
    // (1 − cos 13°) = 12.559, and 490 × 13 × π / 180 = 111.177. A change of radius or angle means
    // recomputing all three.
    classic.push_back(add_turnout_piece(t, "Electric turnout left R490 13°", "R039", v, s, 110.0, 110.22601662849385, 12.55866825523473, 13.0, 111.1774733520388));
    // The right-hand piece mirrors the left: the sideways offset and the angle turn negative
    // together, while the forward distance and the arc length stay positive.
    classic.push_back(add_turnout_piece(t, "Electric turnout right R490 13°", "R040", v, s, 110.0, 110.22601662849385, -12.55866825523473, -13.0, 111.1774733520388));
    // The same sums with R127 and 26°: 127 × sin 26° = 55.673, 127 × (1 − cos 26°) = 12.853, and
    // an arc of 57.631.
    classic.push_back(add_turnout_piece(t, "Electric turnout left R127 26°", "R022", v, s, 55.0, 55.67313564221283, 12.853156120005787, 26.0, 57.630771900852764));
    classic.push_back(add_turnout_piece(t, "Electric turnout right R127 26°", "R023", v, s, 55.0, 55.67313564221283, -12.853156120005787, -26.0, 57.630771900852764));
    // The flag is true for the left-hand piece and false for the right. The 195 and 25 add up to
    // the 220 of the label, so the second number is the step between the two radii and not a
    // radius itself.
    classic.push_back(add_curved_turnout_piece(t, "Electric curved turnout left R195/220 30°", "R026", v, s, true, 195.0, 25.0));
    classic.push_back(add_curved_turnout_piece(t, "Electric curved turnout right R195/220 30°", "R027", v, s, false, 195.0, 25.0));
    classic.push_back(add_crossing_piece(t, "Crossing 13°", "R020", v, s, 112.8, 13.0));
    classic.push_back(add_crossing_piece(t, "Crossing 90°", "R025", v, s, 25.0, 90.0));
    // Both hands pass the same length and angle, so label and reference alone tell them apart.
    classic.push_back(add_double_slip_piece(t, "Electric double-slip turnout 13° left", "R034", v, s, 112.8, 13.0));
    classic.push_back(add_double_slip_piece(t, "Electric double-slip turnout 13° right", "R035", v, s, 112.8, 13.0));
    classic.push_back(add_double_crossover_piece(t, "Double crossover 220mm", "R078", v, s, 220.0, 25.0));
    set_series(t, classic, "Classic Track");

    // The PC Track pieces repeat Classic Track labels under their own references.
    std::vector<DefinitionID> pc;
    // Room for the 21 pieces of the second series. It needs its own vector because set_series is
    // given a whole list under a single name.
    pc.reserve(21);
    pc.push_back(add_straight_piece(t, "Straight track 440mm", "R084", v, s, 440.0));
    pc.push_back(add_straight_piece(t, "Straight track 220mm", "R050", v, s, 220.0));
    pc.push_back(add_straight_piece(t, "Straight track 110mm", "R049", v, s, 110.0));
    pc.push_back(add_straight_piece(t, "Straight track 55mm", "R048", v, s, 55.0));
    pc.push_back(add_straight_piece(t, "Straight track 112.8mm", "R038", v, s, 112.8));
    pc.push_back(add_curve_piece(t, "Curved track R195 30°", "R051", v, s, 195.0, 30.0));
    pc.push_back(add_curve_piece(t, "Curved track R220 30°", "R052", v, s, 220.0, 30.0));
    pc.push_back(add_curve_piece(t, "Curved track R245 30°", "R053", v, s, 245.0, 30.0));
    pc.push_back(add_curve_piece(t, "Curved track R270 30°", "R054", v, s, 270.0, 30.0));
    pc.push_back(add_curve_piece(t, "Super-elevated curved track R195 30°", "R066", v, s, 195.0, 30.0));
    pc.push_back(add_curve_piece(t, "Super-elevated curved track R220 30°", "R067", v, s, 220.0, 30.0));
    pc.push_back(add_curve_piece(t, "Super-elevated curved track R245 30°", "R075", v, s, 245.0, 30.0));
    pc.push_back(add_curve_piece(t, "Super-elevated curved track R270 30°", "R076", v, s, 270.0, 30.0));
    pc.push_back(add_curve_piece(t, "Curved track R490 13°", "R059", v, s, 490.0, 13.0));
    // The branch values are those of the R490 turnouts in the first series, digit for digit, and
    // have to stay in step with the same radius and angle.
    pc.push_back(add_turnout_piece(t, "Electric turnout left R490 13°", "R055", v, s, 110.0, 110.22601662849385, 12.55866825523473, 13.0, 111.1774733520388));
    pc.push_back(add_turnout_piece(t, "Electric turnout right R490 13°", "R056", v, s, 110.0, 110.22601662849385, -12.55866825523473, -13.0, 111.1774733520388));
    pc.push_back(add_curved_turnout_piece(t, "Electric curved turnout left R195/220 30°", "R057", v, s, true, 195.0, 25.0));
    pc.push_back(add_curved_turnout_piece(t, "Electric curved turnout right R195/220 30°", "R058", v, s, false, 195.0, 25.0));
    pc.push_back(add_double_slip_piece(t, "Electric double-slip turnout 13° left", "R068", v, s, 112.8, 13.0));
    pc.push_back(add_double_slip_piece(t, "Electric double-slip turnout 13° right", "R069", v, s, 112.8, 13.0));
    pc.push_back(add_double_crossover_piece(t, "Double crossover 220mm", "R082", v, s, 220.0, 25.0));
    set_series(t, pc, "PC Track");
}

}  // namespace velmora
