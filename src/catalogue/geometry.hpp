#pragma once

// One builder per kind of catalogue piece. Each turns a few dimensions (millimetres, degrees)
// into the piece's ports, paths and definition in its own frame: +x into the piece from its
// first port, +y to the left, headings counter-clockwise and pointing out of the piece.
// Every builder returns the new piece's id. Parameters are not checked.

#include <optional>
#include <string>

#include "catalogue/catalogue.hpp"

namespace velmora {

// Degrees to radians. The value is fixed (not computed from pi) so that every piece has the
// same coordinates on every machine.
inline constexpr double degrees_to_radians = 0.017453292519943295;

DefinitionID add_straight_piece(CatalogueTables& tables, std::string label, std::string reference,
                                TrackVendor vendor, std::optional<Scale> scale, double length);

// Flexible track; the length is the nominal one of the catalogue piece.
DefinitionID add_flexible_piece(CatalogueTables& tables, std::string label, std::string reference,
                                TrackVendor vendor, std::optional<Scale> scale, double length);

// A positive angle turns left.
DefinitionID add_curve_piece(CatalogueTables& tables, std::string label, std::string reference,
                             TrackVendor vendor, std::optional<Scale> scale, double radius, double angle);

// A straight road of length straight_length and a diverging end given directly; a right-hand
// turnout passes a negative dy and da.
DefinitionID add_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                               TrackVendor vendor, std::optional<Scale> scale, double straight_length,
                               double dx, double dy, double da, double diverging_length);

// Both roads turn 30 degrees: the inner one is an arc of the given radius, the outer one ends
// `offset` further along x.
DefinitionID add_curved_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                      TrackVendor vendor, std::optional<Scale> scale, bool left, double radius,
                                      double offset);

// Two arcs from the points: the inner one (r1, a1) and the outer one (r2, a2).
DefinitionID add_peco_curved_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                           std::optional<Scale> scale, bool left, double r1, double a1, double r2,
                                           double a2);

// The set dimensions of the N scale 42 degree curved turnout.
DefinitionID add_fleischmann_curved_turnout_piece(CatalogueTables& tables, std::string label,
                                                  std::string reference, bool left);

// Two straight roads of the given length crossing at their middles; the frame is centred on the
// crossing point. A negative angle puts the second road's ends on the other side of the x axis.
DefinitionID add_crossing_piece(CatalogueTables& tables, std::string label, std::string reference,
                                TrackVendor vendor, std::optional<Scale> scale, double length, double angle);

DefinitionID add_double_slip_piece(CatalogueTables& tables, std::string label, std::string reference,
                                   TrackVendor vendor, std::optional<Scale> scale, double length, double angle);

DefinitionID add_single_slip_piece(CatalogueTables& tables, std::string label, std::string reference,
                                   std::optional<Scale> scale, double length, double angle);

// A scissors crossover between two parallel tracks whose centre lines are `width` apart.
DefinitionID add_double_crossover_piece(CatalogueTables& tables, std::string label, std::string reference,
                                        TrackVendor vendor, std::optional<Scale> scale, double length,
                                        double width);

DefinitionID add_three_way_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                         TrackVendor vendor, std::optional<Scale> scale, double straight_length,
                                         double xl, double yl, double al, double left_length, double xr, double yr,
                                         double ar, double right_length);

// A symmetric Y: each road is a straight lead, an arc turning half the angle and a straight tail.
DefinitionID add_y_turnout_piece(CatalogueTables& tables, std::string label, std::string reference,
                                 std::optional<Scale> scale, double radius, double angle, double lead,
                                 double tail);

}  // namespace velmora
