#include "catalogue/geometry.hpp"

namespace velmora {

// The maker-independent pieces: no scale and no series.
void add_generic_pieces(CatalogueTables& t) {
    constexpr TrackVendor v = TrackVendor::Generic;
    constexpr std::optional<Scale> s = std::nullopt;
    add_straight_piece(t, "Straight 50mm", "001", v, s, 50.0);
    add_straight_piece(t, "Straight 100mm", "002", v, s, 100.0);
    add_curve_piece(t, "Curve R25 90°", "010", v, s, 25.0, 90.0);
    add_curve_piece(t, "Curve R50 90°", "011", v, s, 50.0, 90.0);
    // The diverging end runs parallel to the straight road, 25 to its side.
    add_turnout_piece(t, "Turnout Left 100mm", "020", v, s, 100.0, 100.0, 25.0, 0.0, 120.0);
    add_turnout_piece(t, "Turnout Right 100mm", "021", v, s, 100.0, 100.0, -25.0, 0.0, 120.0);
}

}  // namespace velmora
