#pragma once

#include "stations/station_factory.hpp"

namespace velmora {

// The drivers the program has built in, by the kind of the configured station. The process
// entry installs it; tests never do, so that no test talks to a real station.
StationDriverMaker built_in_station_drivers();

}  // namespace velmora
