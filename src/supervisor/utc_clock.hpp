#pragma once

#include <functional>

#include "model/travel_records.hpp"

namespace velmora {

using UtcClock = std::function<UtcTime()>;

// The wall clock that stamps travel requests and travels: the system's, unless a test put a
// fixed one in its place.
UtcTime travel_utc_now();
void set_travel_utc_clock(UtcClock clock);

}  // namespace velmora
