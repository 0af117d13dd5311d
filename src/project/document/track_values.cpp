/*
 * Sets one port's entry, overwriting a value already held for it.
 */
#include "project/document/track_values.hpp"

namespace velmora {

void insert_port_value(std::unordered_map<PortID, double>& ports, PortID port, double value) {
    ports.insert_or_assign(port, value);
}

}  // namespace velmora
