/*
 * Fills the catalogue tables with one manufacturer's N scale range, one builder call per article.
 * Each call passes a label, a reference and the piece's dimensions, and the builder turns them
 * into ports, paths and a definition. The ids hang on the vendor and reference, so the order of
 * the calls does not affect them, but a changed reference gives the piece new ids. The returned
 * definition ids are dropped, since only a later series assignment would need them.
 */
#include "catalogue/geometry.hpp"

namespace velmora {

// N scale; the range has no series.
void add_fleischmann_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Fleischmann;
    constexpr std::optional<Scale> s = Scale::N;
    // This article and the next differ only in label and reference, which is enough to give them
    // separate ids and records.
    add_flexible_piece(t, "Flex track 730mm", "22200", v, s, 730.0);
    add_flexible_piece(t, "Flexible track 730mm", "22201", v, s, 730.0);
    add_straight_piece(t, "Straight track 312.6mm", "22202", v, s, 312.6);
    add_straight_piece(t, "Straight track 104.2mm", "22203", v, s, 104.2);
    add_straight_piece(t, "Straight track 54.2mm", "22204", v, s, 54.2);
    add_straight_piece(t, "Straight track 50.0mm", "22205", v, s, 50.0);
    add_straight_piece(t, "Straight track 33.6mm", "22206", v, s, 33.6);
    add_straight_piece(t, "Straight track 17.2mm", "22207", v, s, 17.2);
    add_straight_piece(t, "Re-railer track 104.2mm", "22210", v, s, 104.2);
    // The uncoupler is stored as a plain fixed straight, so its path requires no motor setting.
    add_straight_piece(t, "Electromagnetic uncoupler track 104.2mm", "22212", v, s, 104.2);
    // The last two numbers of a curve are radius and angle; the builder derives the end point and
    // the arc length from them.
    add_curve_piece(t, "Curved track R1 30°", "22221", v, s, 194.6, 30.0);
    add_curve_piece(t, "Curved track R2 30°", "22222", v, s, 228.2, 30.0);
    add_curve_piece(t, "Curved track R3 30°", "22223", v, s, 261.8, 30.0);
    add_curve_piece(t, "Curved track R3a 30°", "22224", v, s, 295.4, 30.0);
    add_curve_piece(t, "Curved track R4 15°", "22225", v, s, 329.0, 15.0);
    add_curve_piece(t, "Curved track R5 15°", "22226", v, s, 362.6, 15.0);
    add_curve_piece(t, "Curved track R6 15°", "22227", v, s, 480.0, 15.0);
    add_curve_piece(t, "Curved track R7 12°", "22228", v, s, 765.0, 12.0);
    add_curve_piece(t, "Curved track R1 24°", "22231", v, s, 194.6, 24.0);
    // The 24 and 6 degree pieces together replace one 30 degree piece of the same radius: 81.51 +
    // 20.38 = 101.89 mm of arc.
    add_curve_piece(t, "Curved track R1 6°", "22232", v, s, 194.6, 6.0);
    add_curve_piece(t, "Curved track R2 24°", "22233", v, s, 228.2, 24.0);
    add_curve_piece(t, "Curved track R2 6°", "22234", v, s, 228.2, 6.0);
    add_curve_piece(t, "Curved track R3a 15°", "22235", v, s, 295.4, 15.0);
    add_crossing_piece(t, "Crossing 30°", "22244", v, s, 104.2, 30.0);
    add_crossing_piece(t, "Crossing 15°", "22245", v, s, 112.6, 15.0);
    add_double_slip_piece(t, "Electric Double-slip turnout 15°", "22246", v, s, 129.8, 15.0);
    // After the straight length come x, y, angle and road length, first for the left road and then
    // for the right. Both roads are 15 degree arcs of radius 430.1: 430.1 * sin 15 = 111.32 and
    // 430.1 * 0.2618 = 112.60. The right one has y and angle negated.
    add_three_way_turnout_piece(t, "Electric Triple Turnout", "22247", v, s, 112.6, 111.31807129859418, 14.65530211307172, 15.0, 112.59991669241417, 111.31807129859418, -14.65530211307172, -15.0, 112.59991669241417);
    // Two pairs of 24 degree turnouts share their labels and dimensions.
    add_turnout_piece(t, "Electric Turnout Left 24°", "22249", v, s, 104.2, 79.15095074255072, 16.82405394274987, 24.0, 81.51385738514317);
    // The diverging road is a 24 degree arc of radius 194.6, the same arc as curve 22231. A
    // right-hand piece negates y and angle but keeps x and length.
    add_turnout_piece(t, "Electric Turnout Right 24°", "22251", v, s, 104.2, 79.15095074255072, -16.82405394274987, -24.0, 81.51385738514317);
    add_turnout_piece(t, "Electric Turnout Left 24°", "22253", v, s, 104.2, 79.15095074255072, 16.82405394274987, 24.0, 81.51385738514317);
    add_turnout_piece(t, "Electric Turnout Right 24°", "22255", v, s, 104.2, 79.15095074255072, -16.82405394274987, -24.0, 81.51385738514317);
    add_turnout_piece(t, "Electric Turnout Left 15°", "22261", v, s, 112.6, 110.461709966346, 16.80698296334719, 15.0, 112.12845801597159);
    add_turnout_piece(t, "Electric Turnout Right 15°", "22263", v, s, 112.6, 110.461709966346, -16.80698296334719, -15.0, 112.12845801597159);
    add_turnout_piece(t, "Manual Turnout Left 15°", "22265", v, s, 112.6, 110.461709966346, 16.80698296334719, 15.0, 112.12845801597159);
    add_turnout_piece(t, "Manual Turnout Right 15°", "22267", v, s, 112.6, 110.461709966346, -16.80698296334719, -15.0, 112.12845801597159);
    // Vendor, scale and dimensions are fixed inside this builder, so only the hand is passed.
    add_fleischmann_curved_turnout_piece(t, "Curved Turnout Left 42°", "22273", true);
    add_fleischmann_curved_turnout_piece(t, "Curved Turnout Right 42°", "22275", false);
    // Sold as 10 degree turnouts, but their diverging road ends at 12 degrees.
    add_turnout_piece(t, "Turnout Left 10°", "22301", v, s, 155.0, 159.0524434755859, 16.717085438638648, 12.0, 160.22122533307947);
    // The road is a 12 degree arc of radius 765, equal to curve 22228: 765 * 0.20944 = 160.22.
    add_turnout_piece(t, "Turnout Right 10°", "22303", v, s, 155.0, 159.0524434755859, -16.717085438638648, -12.0, 160.22122533307947);
    add_straight_piece(t, "Feeder track 104.2mm", "22220", v, s, 104.2);
}

}  // namespace velmora
