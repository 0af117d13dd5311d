#pragma once

#include <unordered_map>

#include "model/track_definition.hpp"

namespace velmora {

// Sets the value of `port` in a placed track's port map (offsets or altitudes), adding the
// entry when it is new. The value is stored exactly as given: a 0 is an entry like any other.
void insert_port_value(std::unordered_map<PortID, double>& ports, PortID port, double value);

}  // namespace velmora
