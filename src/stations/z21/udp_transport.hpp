#pragma once

#include "stations/z21/datagram_transport.hpp"

namespace velmora {

// UDP from any free local port on every IPv4 interface, connected to the first address of the
// host that accepts.
DatagramConnector udp_connector();

}  // namespace velmora
