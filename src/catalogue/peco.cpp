/*
 * Fills the catalogue tables with three track series of one vendor, two in N scale and one in HO.
 * Each function runs its rows through the shape builders, gathers the returned ids and passes them
 * to set_series under the series name; none of them relies on another having run. Turnout ends are
 * literals that combine straight and curved sections, and rows that differ only in frog type
 * repeat the same figures, so a correction belongs in each of them. Curved turnouts, Y turnouts
 * and single slips go to builders that take no vendor argument.
 */
#include "catalogue/geometry.hpp"

#include <vector>

namespace velmora {

// Each reference in this list ends in F, and the letter matters: SL-E388F here is a 10 degree
// turnout, while SL-E388 in the Code 80 list is an 8 degree one.
void add_peco_code55_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Peco;
    constexpr std::optional<Scale> s = Scale::N;

    std::vector<DefinitionID> ids;
    ids.reserve(33);
    ids.push_back(add_flexible_piece(t, "Code 55 Flex track wooden sleeper 914mm", "SL-300F", v, s, 914.0));
    ids.push_back(add_flexible_piece(t, "Code 55 Flex track concrete sleeper 914mm", "SL-302F", v, s, 914.0));
    // The diverging road works out as a 17.7 mm lead, a 305 mm arc through 10 degrees and a 50.8
    // mm tail. Along x that is 17.7 + 52.963 + 50.028 = 120.691, sideways 4.634 + 8.821 = 13.455,
    // and the length is 17.7 + 53.233 + 50.8 = 121.733. For the right hand dy and da are both
    // negative; flipping just one would make the end point and its heading disagree.
    ids.push_back(add_turnout_piece(t, "Code 55 Electrofrog Small Turnout Right 10°", "SL-E391F", v, s, 123.0, 120.69092804143392, -13.454962756756615, -10.0, 121.73254218582704));
    ids.push_back(add_turnout_piece(t, "Code 55 Electrofrog Small Turnout Left 10°", "SL-E392F", v, s, 123.0, 120.69092804143392, 13.454962756756615, 10.0, 121.73254218582704));
    ids.push_back(add_turnout_piece(t, "Code 55 Unifrog Small Turnout Right 10°", "SL-U391F", v, s, 123.0, 120.69092804143392, -13.454962756756615, -10.0, 121.73254218582704));
    ids.push_back(add_turnout_piece(t, "Code 55 Unifrog Small Turnout Left 10°", "SL-U392F", v, s, 123.0, 120.69092804143392, 13.454962756756615, 10.0, 121.73254218582704));
    // Same build-up with an 18.2 mm lead, a 457 mm arc and a 37.5 mm tail. The sideways distance,
    // 6.943 + 6.512, is close to that of the small turnout but not equal to it (13.4547 against
    // 13.4550), so the figures are not interchangeable.
    ids.push_back(add_turnout_piece(t, "Code 55 Electrofrog Medium Turnout Right 10°", "SL-E395F", v, s, 136.8, 134.48750793174497, -13.454663535930823, -10.0, 135.46154681614087));
    ids.push_back(add_turnout_piece(t, "Code 55 Electrofrog Medium Turnout Left 10°", "SL-E396F", v, s, 136.8, 134.48750793174497, 13.454663535930823, 10.0, 135.46154681614087));
    ids.push_back(add_turnout_piece(t, "Code 55 Unifrog Medium Turnout Right 10°", "SL-U395F", v, s, 136.8, 134.48750793174497, -13.454663535930823, -10.0, 135.46154681614087));
    ids.push_back(add_turnout_piece(t, "Code 55 Unifrog Medium Turnout Left 10°", "SL-U396F", v, s, 136.8, 134.48750793174497, 13.454663535930823, 10.0, 135.46154681614087));
    // A 2.5 mm lead and a 914 mm arc with no tail, so the sideways distance is the arc's own 914
    // (1 - cos 10) = 13.886.
    ids.push_back(add_turnout_piece(t, "Code 55 Electrofrog Large Turnout Right 10°", "SL-E388F", v, s, 163.5, 161.21443438757433, -13.88571374684187, -10.0, 162.0230936322817));
    ids.push_back(add_turnout_piece(t, "Code 55 Electrofrog Large Turnout Left 10°", "SL-E389F", v, s, 163.5, 161.21443438757433, 13.88571374684187, 10.0, 162.0230936322817));
    ids.push_back(add_turnout_piece(t, "Code 55 Unifrog Large Turnout Right 10°", "SL-U388F", v, s, 163.5, 161.21443438757433, -13.88571374684187, -10.0, 162.0230936322817));
    ids.push_back(add_turnout_piece(t, "Code 55 Unifrog Large Turnout Left 10°", "SL-U389F", v, s, 163.5, 161.21443438757433, 13.88571374684187, 10.0, 162.0230936322817));
    // The angle is the one between the two roads, so each turns 5 degrees. The arc is then 610
    // times 5 degrees in radians, 53.23 mm, and with the 17.5 mm lead and 55.5 mm tail each road
    // is 126.23 mm long.
    ids.push_back(add_y_turnout_piece(t, "Code 55 Electrofrog Medium Y Turnout 10°", "SL-E397F", s, 610.0, 10.0, 17.5, 55.5));
    ids.push_back(add_y_turnout_piece(t, "Code 55 Unifrog Medium Y Turnout 10°", "SL-U397F", s, 610.0, 10.0, 17.5, 55.5));
    // The products 457 x 20 and 914 x 10 are equal, so both arcs are 159.52 mm long. The 10
    // degrees in the label is the turn of the outer road; the inner one turns 20.
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 55 Electrofrog Curved Turnout Right 10°", "SL-E386F", s, false, 457.0, 20.0, 914.0, 10.0));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 55 Electrofrog Curved Turnout Left 10°", "SL-E387F", s, true, 457.0, 20.0, 914.0, 10.0));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 55 Unifrog Curved Turnout Right 10°", "SL-U386F", s, false, 457.0, 20.0, 914.0, 10.0));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 55 Unifrog Curved Turnout Left 10°", "SL-U387F", s, true, 457.0, 20.0, 914.0, 10.0));
    // Both diverging roads have a 457 mm arc and a 29.7 mm tail, but the left lead is 18.2 mm and
    // the right one 44.4. The difference of 26.2 appears in x (126.806 and 153.006) and in length
    // (127.662 and 153.862), while the sideways distance stays 12.100. Moving one road along the
    // piece means changing its x and its length by the same amount.
    ids.push_back(add_three_way_turnout_piece(t, "Code 55 Electrofrog Asymmetric 3-Way Turnout 10°", "SL-E399F", v, s, 153.0, 126.80600745824975, 12.100207750128765, 10.0, 127.66154681614086, 153.00600745824974, -12.100207750128765, -10.0, 153.86154681614084));
    ids.push_back(add_three_way_turnout_piece(t, "Code 55 Unifrog Asymmetric 3-Way Turnout 10°", "SL-U399F", v, s, 153.0, 126.80600745824975, 12.100207750128765, 10.0, 127.66154681614086, 153.00600745824974, -12.100207750128765, -10.0, 153.86154681614084));
    // The length is that of a whole road, so each end is 52 mm from the crossing point and, at 20
    // degrees, about 17.79 mm away from the line of the other road.
    ids.push_back(add_crossing_piece(t, "Code 55 Insulfrog Short Crossing 20°", "SL-393F", v, s, 104.0, 20.0));
    ids.push_back(add_crossing_piece(t, "Code 55 Electrofrog Short Crossing 20°", "SL-E393F", v, s, 104.0, 20.0));
    ids.push_back(add_crossing_piece(t, "Code 55 Unifrog Short Crossing 20°", "SL-U393F", v, s, 104.0, 20.0));
    ids.push_back(add_crossing_piece(t, "Code 55 Insulfrog Long Crossing 10°", "SL-394F", v, s, 154.0, 10.0));
    ids.push_back(add_crossing_piece(t, "Code 55 Electrofrog Long Crossing 10°", "SL-E394F", v, s, 154.0, 10.0));
    ids.push_back(add_crossing_piece(t, "Code 55 Unifrog Long Crossing 10°", "SL-U394F", v, s, 154.0, 10.0));
    // The slips repeat the 154 mm and 10 degrees of the long crossing; the builder, not the
    // figures, sets them apart.
    ids.push_back(add_single_slip_piece(t, "Code 55 Electrofrog Single-slip turnout 10°", "SL-E380F", s, 154.0, 10.0));
    ids.push_back(add_single_slip_piece(t, "Code 55 Unifrog Single-slip turnout 10°", "SL-U380F", s, 154.0, 10.0));
    ids.push_back(add_double_slip_piece(t, "Code 55 Electrofrog Double-slip turnout 10°", "SL-E390F", v, s, 154.0, 10.0));
    ids.push_back(add_double_slip_piece(t, "Code 55 Unifrog Double-slip turnout 10°", "SL-U390F", v, s, 154.0, 10.0));
    // The track spacing of 26.9 agrees with the medium turnouts above: two of them joined at their
    // diverging ends put their straight roads 2 x 13.4547 = 26.91 mm apart.
    ids.push_back(add_double_crossover_piece(t, "Code 55 Electrofrog Scissors Crossover 10°", "SL-E383F", v, s, 271.0, 26.9));
    set_series(t, ids, "Code 55");
}

void add_peco_code80_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Peco;
    constexpr std::optional<Scale> s = Scale::N;

    std::vector<DefinitionID> ids;
    ids.reserve(40);
    ids.push_back(add_flexible_piece(t, "Code 80 Flex track wooden sleeper 914mm", "SL-300", v, s, 914.0));
    ids.push_back(add_flexible_piece(t, "Code 80 Flex track concrete sleeper 914mm", "SL-303", v, s, 914.0));
    ids.push_back(add_straight_piece(t, "Code 80 Standard straight track 87mm", "ST-1", v, s, 87.0));
    ids.push_back(add_straight_piece(t, "Code 80 Short straight track 58mm", "ST-2", v, s, 58.0));
    ids.push_back(add_straight_piece(t, "Code 80 Standard straight track wired 87mm", "ST-10", v, s, 87.0));
    ids.push_back(add_straight_piece(t, "Code 80 Double straight track 174mm", "ST-11", v, s, 174.0));
    // The labels give R1 to R4, and the radius in millimetres appears only as an argument. Sixteen
    // 22.5 degree pieces close a circle; the 11.25 and 45 degree ones are half and double of that
    // piece.
    ids.push_back(add_curve_piece(t, "Code 80 Curved track R1 22.5°", "ST-3", v, s, 228.0, 22.5));
    ids.push_back(add_curve_piece(t, "Code 80 Curved track R1 11.25°", "ST-4", v, s, 228.0, 11.25));
    ids.push_back(add_curve_piece(t, "Code 80 Double curved track R1 45°", "ST-12", v, s, 228.0, 45.0));
    ids.push_back(add_curve_piece(t, "Code 80 Curved track R2 22.5°", "ST-14", v, s, 263.5, 22.5));
    ids.push_back(add_curve_piece(t, "Code 80 Double curved track R2 45°", "ST-15", v, s, 263.5, 45.0));
    ids.push_back(add_curve_piece(t, "Code 80 Curved track R3 22.5°", "ST-16", v, s, 298.5, 22.5));
    ids.push_back(add_curve_piece(t, "Code 80 Double curved track R3 45°", "ST-17", v, s, 298.5, 45.0));
    ids.push_back(add_curve_piece(t, "Code 80 Curved track R4 22.5°", "ST-18", v, s, 333.4, 22.5));
    ids.push_back(add_curve_piece(t, "Code 80 Double curved track R4 45°", "ST-19", v, s, 333.4, 45.0));
    // The diverging road is the R1 22.5 degree curve with no lead or tail: 228 sin 22.5 = 87.252,
    // 228 (1 - cos 22.5) = 17.355, arc length 89.535.
    ids.push_back(add_turnout_piece(t, "Code 80 Setrack Turnout Right 22.5°", "ST-5", v, s, 87.0, 87.25182257924047, -17.355466587426623, -22.5, 89.5353906273091));
    ids.push_back(add_turnout_piece(t, "Code 80 Setrack Turnout Left 22.5°", "ST-6", v, s, 87.0, 87.25182257924047, 17.355466587426623, 22.5, 89.5353906273091));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 80 Setrack Curved Turnout Right", "ST-44", s, false, 263.5, 33.75, 470.2, 16.875));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 80 Setrack Curved Turnout Left", "ST-45", s, true, 263.5, 33.75, 470.2, 16.875));
    ids.push_back(add_crossing_piece(t, "Code 80 Setrack Crossing Right 22.5°", "ST-50", v, s, 87.0, 22.5));
    // The negative angle mirrors the row above. Either way the second road's ends lie 43.5 sin
    // 22.5 = 16.65 mm from the first road's line.
    ids.push_back(add_crossing_piece(t, "Code 80 Setrack Crossing Left 22.5°", "ST-51", v, s, 87.0, -22.5));
    // There is no arc here: the diverging road is a straight line of 86 mm laid at 2.5 degrees, so
    // it ends at 86 cos 2.5 = 85.918, 86 sin 2.5 = 3.751 and its length equals that of the main
    // road. The arc formulas behind the other turnouts do not give these values.
    ids.push_back(add_turnout_piece(t, "Code 80 Insulfrog Catch Turnout Right", "SL-384", v, s, 86.0, 85.91814705603977, -3.751267313418896, -2.5, 86.0));
    ids.push_back(add_turnout_piece(t, "Code 80 Insulfrog Catch Turnout Left", "SL-385", v, s, 86.0, 85.91814705603977, 3.751267313418896, 2.5, 86.0));
    // A 12.7 mm lead and a 457 mm arc through 14 degrees, without a tail: x is 12.7 + 110.558 =
    // 123.258.
    ids.push_back(add_turnout_piece(t, "Code 80 Insulfrog Medium Turnout Right 14°", "SL-395", v, s, 123.7, 123.25830628904815, -13.574853091869612, -14.0, 124.36616554259722));
    ids.push_back(add_turnout_piece(t, "Code 80 Insulfrog Medium Turnout Left 14°", "SL-396", v, s, 123.7, 123.25830628904815, 13.574853091869612, 14.0, 124.36616554259722));
    ids.push_back(add_turnout_piece(t, "Code 80 Electrofrog Medium Turnout Right 14°", "SL-E395", v, s, 123.7, 123.25830628904815, -13.574853091869612, -14.0, 124.36616554259722));
    ids.push_back(add_turnout_piece(t, "Code 80 Electrofrog Medium Turnout Left 14°", "SL-E396", v, s, 123.7, 123.25830628904815, 13.574853091869612, 14.0, 124.36616554259722));
    // A 914 mm arc through 8 degrees between a lead and a tail of 16 mm each: the length is 16 +
    // 127.618 + 16 = 159.618, and sideways 8.895 + 2.227 = 11.122.
    ids.push_back(add_turnout_piece(t, "Code 80 Insulfrog Large Turnout Right 8°", "SL-388", v, s, 160.0, 159.04850337736497, -11.121754785565736, -8.0, 159.6184749058254));
    ids.push_back(add_turnout_piece(t, "Code 80 Insulfrog Large Turnout Left 8°", "SL-389", v, s, 160.0, 159.04850337736497, 11.121754785565736, 8.0, 159.6184749058254));
    ids.push_back(add_turnout_piece(t, "Code 80 Electrofrog Large Turnout Right 8°", "SL-E388", v, s, 160.0, 159.04850337736497, -11.121754785565736, -8.0, 159.6184749058254));
    ids.push_back(add_turnout_piece(t, "Code 80 Electrofrog Large Turnout Left 8°", "SL-E389", v, s, 160.0, 159.04850337736497, 11.121754785565736, 8.0, 159.6184749058254));
    ids.push_back(add_y_turnout_piece(t, "Code 80 Insulfrog Medium Y Turnout 8°", "SL-397", s, 762.0, 8.0, 15.0, 58.8));
    ids.push_back(add_y_turnout_piece(t, "Code 80 Electrofrog Medium Y Turnout 8°", "SL-E397", s, 762.0, 8.0, 15.0, 58.8));
    // The inner arc turns 18 degrees, not the 20 of the Code 55 rows with the same radii, so the
    // roads differ in length here: 143.57 mm inside, 159.52 mm outside.
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 80 Insulfrog Curved Turnout Right", "SL-386", s, false, 457.0, 18.0, 914.0, 10.0));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 80 Insulfrog Curved Turnout Left", "SL-387", s, true, 457.0, 18.0, 914.0, 10.0));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 80 Electrofrog Curved Turnout Right", "SL-E386", s, false, 457.0, 18.0, 914.0, 10.0));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 80 Electrofrog Curved Turnout Left", "SL-E387", s, true, 457.0, 18.0, 914.0, 10.0));
    ids.push_back(add_crossing_piece(t, "Code 80 Insulfrog Short Crossing 25°", "SL-393", v, s, 91.0, 25.0));
    ids.push_back(add_crossing_piece(t, "Code 80 Insulfrog Long Crossing 8°", "SL-394", v, s, 187.0, 8.0));
    ids.push_back(add_crossing_piece(t, "Code 80 Electrofrog Long Crossing 8°", "SL-E394", v, s, 187.0, 8.0));
    set_series(t, ids, "Code 80");
}

void add_peco_code100_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Peco;
    constexpr std::optional<Scale> s = Scale::HO;

    std::vector<DefinitionID> ids;
    ids.reserve(56);
    ids.push_back(add_flexible_piece(t, "Code 100 Flex track wooden sleeper 914mm", "SL-100", v, s, 914.0));
    ids.push_back(add_flexible_piece(t, "Code 100 Flex track concrete sleeper 914mm", "SL-102", v, s, 914.0));
    ids.push_back(add_flexible_piece(t, "Code 100 Flex track 914mm", "SL-103", v, s, 914.0));
    ids.push_back(add_straight_piece(t, "Code 100 Standard straight track 167.5mm", "ST-200", v, s, 167.5));
    ids.push_back(add_straight_piece(t, "Code 100 Double straight track 335mm", "ST-201", v, s, 335.0));
    ids.push_back(add_straight_piece(t, "Code 100 Short straight track 79mm", "ST-202", v, s, 79.0));
    ids.push_back(add_straight_piece(t, "Code 100 Special short straight track 41mm", "ST-203", v, s, 41.0));
    ids.push_back(add_straight_piece(t, "Code 100 Long straight track 670mm", "ST-204", v, s, 670.0));
    ids.push_back(add_straight_piece(t, "Code 100 Isolating standard straight track 167.5mm", "ST-205", v, s, 167.5));
    ids.push_back(add_curve_piece(t, "Code 100 Curved track R1 22.5°", "ST-220", v, s, 371.0, 22.5));
    ids.push_back(add_curve_piece(t, "Code 100 Double curved track R1 45°", "ST-221", v, s, 371.0, 45.0));
    ids.push_back(add_curve_piece(t, "Code 100 Half curved track R1 11.25°", "ST-222", v, s, 371.0, 11.25));
    ids.push_back(add_curve_piece(t, "Code 100 Curved track R2 22.5°", "ST-225", v, s, 438.0, 22.5));
    ids.push_back(add_curve_piece(t, "Code 100 Double curved track R2 45°", "ST-226", v, s, 438.0, 45.0));
    ids.push_back(add_curve_piece(t, "Code 100 Half curved track R2 11.25°", "ST-227", v, s, 438.0, 11.25));
    ids.push_back(add_curve_piece(t, "Code 100 Curved track R3 22.5°", "ST-230", v, s, 505.0, 22.5));
    ids.push_back(add_curve_piece(t, "Code 100 Double curved track R3 45°", "ST-231", v, s, 505.0, 45.0));
    ids.push_back(add_curve_piece(t, "Code 100 Curved track R4 22.5°", "ST-235", v, s, 571.5, 22.5));
    ids.push_back(add_curve_piece(t, "Code 100 Special curved track R4 11.25°", "ST-238", v, s, 571.5, 11.25));
    // The diverging road is the R2 22.5 degree curve, not R1 as in the Code 80 list: 438 sin 22.5
    // = 167.615, 438 (1 - cos 22.5) = 33.341, arc length 172.002.
    ids.push_back(add_turnout_piece(t, "Code 100 Setrack Turnout Right 22.5°", "ST-240", v, s, 167.5, 167.61534337590933, -33.34076476005641, -22.5, 172.0021977840412));
    ids.push_back(add_turnout_piece(t, "Code 100 Setrack Turnout Left 22.5°", "ST-241", v, s, 167.5, 167.61534337590933, 33.34076476005641, 22.5, 172.0021977840412));
    // The outer road is the R3 22.5 degree curve; the inner one equals an R2 curve plus its 11.25
    // degree half, 33.75 in all. The small curved turnouts further down repeat these figures.
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Setrack Curved Turnout Right", "ST-244", s, false, 438.0, 33.75, 505.0, 22.5));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Setrack Curved Turnout Left", "ST-245", s, true, 438.0, 33.75, 505.0, 22.5));
    // The odd tail makes each road end at a round x. Each turns 11.25 degrees, so the arc covers
    // 859.6 sin 11.25 = 167.700 and the tail adds 2.345 cos 11.25 = 2.300, which gives 170. A new
    // radius or angle needs a new tail to keep that.
    ids.push_back(add_y_turnout_piece(t, "Code 100 Setrack Y Turnout 22.5°", "ST-247", s, 859.6, 22.5, 0.0, 2.3454258958601177));
    ids.push_back(add_crossing_piece(t, "Code 100 Setrack Crossing 22.5°", "ST-250", v, s, 168.0, 22.5));
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Catch Turnout Right", "SL-84", v, s, 98.0, 97.90672571502206, -4.274699961802928, -2.5, 98.0));
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Catch Turnout Left", "SL-85", v, s, 98.0, 97.90672571502206, 4.274699961802928, 2.5, 98.0));
    // In the 12 degree turnouts dx equals the straight length, so both roads end level. Here a 610
    // mm arc from the very start covers 126.826 along x, and a 59.474 mm tail covers the remaining
    // 58.174 to reach 185.
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Small Turnout Right 12°", "SL-91", v, s, 185.0, 185.0, -25.695201041286204, -12.0, 187.23160867730184));
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Small Turnout Left 12°", "SL-92", v, s, 185.0, 185.0, 25.695201041286204, 12.0, 187.23160867730184));
    ids.push_back(add_turnout_piece(t, "Code 100 Electrofrog Small Turnout Right 12°", "SL-E91", v, s, 185.0, 185.0, -25.695201041286204, -12.0, 187.23160867730184));
    ids.push_back(add_turnout_piece(t, "Code 100 Electrofrog Small Turnout Left 12°", "SL-E92", v, s, 185.0, 185.0, 25.695201041286204, 12.0, 187.23160867730184));
    // Built the same way from a 914 mm arc and a 29.616 mm tail: 190.031 + 28.969 = 219.
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Medium Turnout Right 12°", "SL-95", v, s, 219.0, 219.0, -26.13058329909804, -12.0, 221.04360526777927));
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Medium Turnout Left 12°", "SL-96", v, s, 219.0, 219.0, 26.13058329909804, 12.0, 221.04360526777927));
    ids.push_back(add_turnout_piece(t, "Code 100 Electrofrog Medium Turnout Right 12°", "SL-E95", v, s, 219.0, 219.0, -26.13058329909804, -12.0, 221.04360526777927));
    ids.push_back(add_turnout_piece(t, "Code 100 Electrofrog Medium Turnout Left 12°", "SL-E96", v, s, 219.0, 219.0, 26.13058329909804, 12.0, 221.04360526777927));
    // Here the straight part comes first: a lead of 10.379 mm and then an arc of 1195.8 mm with no
    // tail, 10.379 + 248.621 = 259.
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Large Turnout Right 12°", "SL-88", v, s, 259.0, 259.0, -26.131099042515157, -12.0, 260.8269664643017));
    ids.push_back(add_turnout_piece(t, "Code 100 Insulfrog Large Turnout Left 12°", "SL-89", v, s, 259.0, 259.0, 26.131099042515157, 12.0, 260.8269664643017));
    ids.push_back(add_turnout_piece(t, "Code 100 Electrofrog Large Turnout Right 12°", "SL-E88", v, s, 259.0, 259.0, -26.131099042515157, -12.0, 260.8269664643017));
    ids.push_back(add_turnout_piece(t, "Code 100 Electrofrog Large Turnout Left 12°", "SL-E89", v, s, 259.0, 259.0, 26.131099042515157, 12.0, 260.8269664643017));
    // The tail again brings each road to a round x: 610 sin 12 = 126.826 plus 21.647 cos 12 =
    // 21.174 gives 148. The 12 degree Y below reaches 220 in the same way, turning 6 degrees a
    // side.
    ids.push_back(add_y_turnout_piece(t, "Code 100 Insulfrog Small Y Turnout 24°", "SL-97", s, 610.0, 24.0, 0.0, 21.646905421310834));
    ids.push_back(add_y_turnout_piece(t, "Code 100 Electrofrog Small Y Turnout 24°", "SL-E97", s, 610.0, 24.0, 0.0, 21.646905421310834));
    ids.push_back(add_y_turnout_piece(t, "Code 100 Unifrog Small Y Turnout 24°", "SL-U97", s, 610.0, 24.0, 0.0, 21.646905421310834));
    ids.push_back(add_y_turnout_piece(t, "Code 100 Insulfrog Large Y Turnout 12°", "SL-98", s, 1828.0, 12.0, 0.0, 29.081279438317036));
    ids.push_back(add_y_turnout_piece(t, "Code 100 Electrofrog Large Y Turnout 12°", "SL-E98", s, 1828.0, 12.0, 0.0, 29.081279438317036));
    // Each diverging road is that of the small turnout set 35 mm further along: x goes from 185 to
    // 220 and the length from 187.232 to 222.232, while the sideways distance of 25.695 stays the
    // same. The right group mirrors the left.
    ids.push_back(add_three_way_turnout_piece(t, "Code 100 Insulfrog 3-Way Turnout 12°", "SL-99", v, s, 220.0, 220.0, 25.695201041286204, 12.0, 222.23160867730184, 220.0, -25.695201041286204, -12.0, 222.23160867730184));
    ids.push_back(add_three_way_turnout_piece(t, "Code 100 Electrofrog 3-Way Turnout 12°", "SL-E99", v, s, 220.0, 220.0, 25.695201041286204, 12.0, 222.23160867730184, 220.0, -25.695201041286204, -12.0, 222.23160867730184));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Unifrog Small Curved Turnout Right", "SL-U76", s, false, 438.0, 33.75, 505.0, 22.5));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Unifrog Small Curved Turnout Left", "SL-U77", s, true, 438.0, 33.75, 505.0, 22.5));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Insulfrog Curved Turnout Right", "SL-86", s, false, 762.0, 20.5, 1524.0, 9.5));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Insulfrog Curved Turnout Left", "SL-87", s, true, 762.0, 20.5, 1524.0, 9.5));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Electrofrog Curved Turnout Right", "SL-E86", s, false, 762.0, 20.5, 1524.0, 9.5));
    ids.push_back(add_peco_curved_turnout_piece(t, "Code 100 Electrofrog Curved Turnout Left", "SL-E87", s, true, 762.0, 20.5, 1524.0, 9.5));
    ids.push_back(add_crossing_piece(t, "Code 100 Insulfrog Short Crossing 24°", "SL-93", v, s, 127.0, 24.0));
    ids.push_back(add_crossing_piece(t, "Code 100 Insulfrog Long Crossing 12°", "SL-94", v, s, 249.0, 12.0));
    // Both slips share the 249 mm and 12 degrees of the long crossing, so a change to that outline
    // concerns three rows.
    ids.push_back(add_single_slip_piece(t, "Code 100 Insulfrog Single Slip 12°", "SL-80", s, 249.0, 12.0));
    ids.push_back(add_double_slip_piece(t, "Code 100 Insulfrog Double Slip 12°", "SL-90", v, s, 249.0, 12.0));
    // The list must be complete by now, as the series name goes only with the ids passed in this
    // call.
    set_series(t, ids, "Code 100");
}

}  // namespace velmora
