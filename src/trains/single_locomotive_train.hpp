#pragma once

#include <string>

#include "model/rolling_stock.hpp"
#include "model/scale.hpp"

namespace velmora {

// The model length of a locomotive that was given none: its prototype's length (known for a few
// models, 20 m otherwise) at the scale's ratio.
double default_locomotive_length(const VehicleRepresentation& representation, Scale scale);

// A stopped train of just this locomotive, at rest at the zero position; the caller chooses its
// status, direction and place.
Train single_locomotive_train(LocomotiveID id, std::string name);

}  // namespace velmora
