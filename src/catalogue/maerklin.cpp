/*
 * Fills the catalogue tables with two series of one vendor, Z scale and HO, one function for each.
 * Both work alike: every row passes fixed dimensions to a shape builder, the returned id goes into
 * a local vector, and set_series receives the whole list with the series name at the end. The
 * functions share only the tables given to them. The diverging ends of turnouts are written as
 * finished coordinates, so rows that repeat a shape have to be changed together.
 */
#include "catalogue/geometry.hpp"

#include <vector>

namespace velmora {

void add_maerklin_miniclub_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Maerklin;
    constexpr std::optional<Scale> s = Scale::Z;

    std::vector<DefinitionID> ids;
    ids.reserve(30);
    // The length in a label is plain text, and the last argument is the dimension the builder
    // receives, so an edit has to touch both.
    ids.push_back(add_straight_piece(t, "Straight track 220mm", "8505", v, s, 220.0));
    ids.push_back(add_straight_piece(t, "Straight track concrete sleepers 220mm", "85051", v, s, 220.0));
    ids.push_back(add_straight_piece(t, "Straight track 110mm", "8500", v, s, 110.0));
    ids.push_back(add_straight_piece(t, "Straight track 55mm", "8503", v, s, 55.0));
    ids.push_back(add_straight_piece(t, "Straight track 25mm", "8504", v, s, 25.0));
    ids.push_back(add_straight_piece(t, "Straight track 108.6mm", "8506", v, s, 108.6));
    ids.push_back(add_straight_piece(t, "Straight track 112.8mm", "8507", v, s, 112.8));
    // The adjustable piece is drawn at its longest.
    ids.push_back(add_straight_piece(t, "Adjustable straight track 100-120mm", "8592", v, s, 120.0));
    ids.push_back(add_straight_piece(t, "Feeder track 110mm", "8590", v, s, 110.0));
    ids.push_back(add_straight_piece(t, "Uncoupler track 55mm", "8587", v, s, 55.0));
    ids.push_back(add_straight_piece(t, "Isolating track 55mm", "8588", v, s, 55.0));
    ids.push_back(add_straight_piece(t, "Circuit track 55mm", "8589", v, s, 55.0));
    // Positive angles make these curves bend left; a right-hand bend is the same piece entered
    // from its other end. An arc ends at x = r sin a, y = r (1 - cos a): for 145 mm and 45 degrees
    // that is about 102.53, 42.47.
    ids.push_back(add_curve_piece(t, "Curved track R145 45°", "8510", v, s, 145.0, 45.0));
    ids.push_back(add_curve_piece(t, "Curved track R195 45°", "8520", v, s, 195.0, 45.0));
    ids.push_back(add_curve_piece(t, "Curved track R195 30°", "8521", v, s, 195.0, 30.0));
    ids.push_back(add_curve_piece(t, "Circuit track curved R195 30°", "8529", v, s, 195.0, 30.0));
    ids.push_back(add_curve_piece(t, "Curved track R220 45°", "8530", v, s, 220.0, 45.0));
    ids.push_back(add_curve_piece(t, "Curved track R220 30°", "8531", v, s, 220.0, 30.0));
    ids.push_back(add_curve_piece(t, "Circuit track curved R220 30°", "8539", v, s, 220.0, 30.0));
    ids.push_back(add_curve_piece(t, "Curved track R490 13°", "8591", v, s, 490.0, 13.0));
    ids.push_back(add_flexible_piece(t, "Flex track 660mm", "8594", v, s, 660.0));
    ids.push_back(add_flexible_piece(t, "Flex track concrete sleepers 660mm", "85941", v, s, 660.0));
    // The diverging road is the R490 13 degree curve above: 490 sin 13 gives 110.226, 490 (1 - cos
    // 13) gives 12.559, and 490 times 13 degrees in radians gives the length 111.177. Nothing here
    // computes them, so another radius or angle means working out dx, dy and the length again.
    ids.push_back(add_turnout_piece(t, "Electric Turnout Left 13°", "8562", v, s, 110.0, 110.22601662849385, 12.55866825523473, 13.0, 111.1774733520388));
    ids.push_back(add_turnout_piece(t, "Electric Turnout Right 13°", "8563", v, s, 110.0, 110.22601662849385, -12.55866825523473, -13.0, 111.1774733520388));
    ids.push_back(add_turnout_piece(t, "Manual Turnout Left 13°", "8565", v, s, 110.0, 110.22601662849385, 12.55866825523473, 13.0, 111.1774733520388));
    ids.push_back(add_turnout_piece(t, "Manual Turnout Right 13°", "8566", v, s, 110.0, 110.22601662849385, -12.55866825523473, -13.0, 111.1774733520388));
    // The outer road ends 25 mm further along x, the length of the shortest straight above. With
    // 195 mm and 30 degrees the inner end lies at about 97.5, 26.13 and the outer one at 122.5,
    // 26.13.
    ids.push_back(add_curved_turnout_piece(t, "Electric Curved Turnout Left 30°", "8568", v, s, true, 195.0, 25.0));
    ids.push_back(add_curved_turnout_piece(t, "Electric Curved Turnout Right 30°", "8569", v, s, false, 195.0, 25.0));
    ids.push_back(add_crossing_piece(t, "Crossing 13°", "8559", v, s, 112.8, 13.0));
    ids.push_back(add_double_slip_piece(t, "Electric Double-slip turnout 13°", "8560", v, s, 112.8, 13.0));
    // This has to follow the last push, since an id added to the vector later would not be in the
    // list passed here.
    set_series(t, ids, "mini-club");
}

void add_maerklin_c_track_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Maerklin;
    constexpr std::optional<Scale> s = Scale::HO;

    std::vector<DefinitionID> ids;
    // Matches the 55 rows below. It only spares the vector from growing as it fills; with another
    // figure the ids would be the same.
    ids.reserve(55);
    ids.push_back(add_straight_piece(t, "Straight track 64.3mm", "24064", v, s, 64.3));
    ids.push_back(add_straight_piece(t, "Straight track 70.8mm", "24071", v, s, 70.8));
    ids.push_back(add_straight_piece(t, "Straight track 77.5mm", "24077", v, s, 77.5));
    ids.push_back(add_straight_piece(t, "Straight track 94.2mm", "24094", v, s, 94.2));
    ids.push_back(add_straight_piece(t, "Straight track 171.7mm", "24172", v, s, 171.7));
    ids.push_back(add_straight_piece(t, "Straight track 188.3mm", "24188", v, s, 188.3));
    ids.push_back(add_straight_piece(t, "Straight track 229.3mm", "24229", v, s, 229.3));
    ids.push_back(add_straight_piece(t, "Straight track 236.1mm", "24236", v, s, 236.1));
    ids.push_back(add_straight_piece(t, "Straight track 360mm", "24360", v, s, 360.0));
    ids.push_back(add_straight_piece(t, "Straight track 188.3mm transparent", "20197", v, s, 188.3));
    ids.push_back(add_straight_piece(t, "Feeder track 188.3mm", "24088", v, s, 188.3));
    ids.push_back(add_straight_piece(t, "Circuit track 94.2mm", "24994", v, s, 94.2));
    ids.push_back(add_straight_piece(t, "Contact track 94.2mm", "24995", v, s, 94.2));
    ids.push_back(add_straight_piece(t, "Uncoupler track 94.2mm", "24997", v, s, 94.2));
    ids.push_back(add_straight_piece(t, "Track end with bumper 77.5mm", "24977", v, s, 77.5));
    ids.push_back(add_straight_piece(t, "Track end with bumper and lantern 77.5mm", "24978", v, s, 77.5));
    ids.push_back(add_straight_piece(t, "Track end with bumper 77.5mm (Start up set)", "20977", v, s, 77.5));
    ids.push_back(add_straight_piece(t, "Adapter track to K track 180mm", "24922", v, s, 180.0));
    ids.push_back(add_straight_piece(t, "Adapter track to M track 180mm", "24951", v, s, 180.0));
    ids.push_back(add_curve_piece(t, "Curved track R1 360mm 30°", "24130", v, s, 360.0, 30.0));
    ids.push_back(add_curve_piece(t, "Curved track R1 360mm 15°", "24115", v, s, 360.0, 15.0));
    ids.push_back(add_curve_piece(t, "Curved track R1 360mm 7.5°", "24107", v, s, 360.0, 7.5));
    ids.push_back(add_curve_piece(t, "Circuit track curved R1 360mm 15°", "24194", v, s, 360.0, 15.0));
    ids.push_back(add_curve_piece(t, "Curved track R1 360mm 30° transparent", "20196", v, s, 360.0, 30.0));
    // Radii step outwards by a fixed spacing: 360 + 77.5 = 437.5, and 77.5 more gives 515; then
    // 64.3 more gives 579.3, and again 643.6. The same two steps return as short straights and as
    // curved turnout offsets.
    ids.push_back(add_curve_piece(t, "Curved track R2 437.5mm 30°", "24230", v, s, 437.5, 30.0));
    // This is the diverging road of the 24.3 degree turnouts; with the 5.7 degree piece below it
    // makes up a 30 degree curve.
    ids.push_back(add_curve_piece(t, "Curved track R2 437.5mm 24.3°", "24224", v, s, 437.5, 24.3));
    ids.push_back(add_curve_piece(t, "Curved track R2 437.5mm 24.3° (Start up set)", "20224", v, s, 437.5, 24.3));
    ids.push_back(add_curve_piece(t, "Curved track R2 437.5mm 15°", "24215", v, s, 437.5, 15.0));
    ids.push_back(add_curve_piece(t, "Curved track R2 437.5mm 7.5°", "24207", v, s, 437.5, 7.5));
    // The angle is the double just below 5.7, as the stored pieces were built with it.
    ids.push_back(add_curve_piece(t, "Curved track R2 437.5mm 5.7°", "24206", v, s, 437.5, 5.699999999999999));
    ids.push_back(add_curve_piece(t, "Circuit track curved R2 437.5mm 15°", "24294", v, s, 437.5, 15.0));
    ids.push_back(add_curve_piece(t, "Curved track R3 515mm 30°", "24330", v, s, 515.0, 30.0));
    ids.push_back(add_curve_piece(t, "Curved track R3 515mm 15°", "24315", v, s, 515.0, 15.0));
    ids.push_back(add_curve_piece(t, "Curved track R4 579.3mm 30°", "24430", v, s, 579.3, 30.0));
    ids.push_back(add_curve_piece(t, "Curved track R5 643.6mm 30°", "24530", v, s, 643.6, 30.0));
    ids.push_back(add_curve_piece(t, "Curved track R9 1114.6mm 12.1°", "24912", v, s, 1114.6, 12.1));
    // Worked out from the R2 24.3 degree curve: 437.5 sin 24.3 = 180.038, 437.5 (1 - cos 24.3) =
    // 38.761, arc length 185.550. The start-up set rows and both sides of the three-way turnout
    // repeat these figures.
    ids.push_back(add_turnout_piece(t, "Turnout Left 24.3°", "24611", v, s, 188.3, 180.0375318897351, 38.761066471992685, 24.3, 185.55031610264717));
    ids.push_back(add_turnout_piece(t, "Turnout Right 24.3°", "24612", v, s, 188.3, 180.0375318897351, -38.761066471992685, -24.3, 185.55031610264717));
    ids.push_back(add_turnout_piece(t, "Turnout Left 24.3° (Start up set)", "20611", v, s, 188.3, 180.0375318897351, 38.761066471992685, 24.3, 185.55031610264717));
    ids.push_back(add_turnout_piece(t, "Turnout Right 24.3° (Start up set)", "20612", v, s, 188.3, 180.0375318897351, -38.761066471992685, -24.3, 185.55031610264717));
    // After the straight length come two groups of x, y, angle and length, left road first. The
    // right group is the left one with y and angle negated.
    ids.push_back(add_three_way_turnout_piece(t, "Three-way Turnout 24.3°", "24630", v, s, 188.3, 180.0375318897351, 38.761066471992685, 24.3, 185.55031610264717, 180.0375318897351, -38.761066471992685, -24.3, 185.55031610264717));
    // The same calculation with the R9 curve: 1114.6 mm through 12.1 degrees ends at 233.641,
    // 24.763 after 235.387 mm of arc.
    ids.push_back(add_turnout_piece(t, "Wide radius Turnout Left 12.1°", "24711", v, s, 236.1, 233.64085021259976, 24.76280430885749, 12.1, 235.3866220970184));
    ids.push_back(add_turnout_piece(t, "Wide radius Turnout Right 12.1°", "24712", v, s, 236.1, 233.64085021259976, -24.76280430885749, -12.1, 235.3866220970184));
    // The offset is the step from R1 to R2. The inner end is at x = 360 sin 30 = 180 and the outer
    // at 257.5, both about 48.23 mm to the side. The R3 rows use 64.3 instead, the step from R3 to
    // R4.
    ids.push_back(add_curved_turnout_piece(t, "Curved Turnout Left R1", "24671", v, s, true, 360.0, 77.5));
    ids.push_back(add_curved_turnout_piece(t, "Curved Turnout Right R1", "24672", v, s, false, 360.0, 77.5));
    ids.push_back(add_curved_turnout_piece(t, "Curved Turnout Left R1 (Start up set)", "20671", v, s, true, 360.0, 77.5));
    ids.push_back(add_curved_turnout_piece(t, "Curved Turnout Right R1 (Start up set)", "20672", v, s, false, 360.0, 77.5));
    ids.push_back(add_curved_turnout_piece(t, "Curved Turnout Left R3", "24771", v, s, true, 515.0, 64.3));
    ids.push_back(add_curved_turnout_piece(t, "Curved Turnout Right R3", "24772", v, s, false, 515.0, 64.3));
    ids.push_back(add_double_slip_piece(t, "Double-slip turnout 24.3°", "24624", v, s, 188.3, 24.3));
    ids.push_back(add_double_slip_piece(t, "Digital double-slip turnout 24.3°", "24620", v, s, 188.3, 24.3));
    ids.push_back(add_double_slip_piece(t, "Wide radius Double-slip turnout 12.1°", "24720", v, s, 236.1, 12.1));
    ids.push_back(add_crossing_piece(t, "Crossing 24.3°", "24640", v, s, 188.3, 24.3));
    // The angle is twice 24.3, and the roads are shorter than in the other crossings: each reaches
    // 51.65 mm either way from the crossing point.
    ids.push_back(add_crossing_piece(t, "Crossing 48.6°", "24649", v, s, 103.3, 48.6));
    ids.push_back(add_crossing_piece(t, "Wide angle crossing 12.1°", "24740", v, s, 236.1, 12.1));
    set_series(t, ids, "C Track");
}

}  // namespace velmora
