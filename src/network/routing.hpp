#pragma once

#include "project/infrastructure.hpp"

namespace velmora {

// Rebuilds the route table between block ends and publishes it.
void compute_routes(Infrastructure& infra);

}  // namespace velmora
