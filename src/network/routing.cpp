#include "network/routing.hpp"

namespace velmora {

// The route table is not derived yet: until the route search is in place this leaves the table,
// its id counter and the listener untouched, so the rebuild's order of steps is already fixed.
void compute_routes(Infrastructure&) {}

}  // namespace velmora
