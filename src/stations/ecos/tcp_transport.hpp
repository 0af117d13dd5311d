#pragma once

#include "stations/ecos/stream_transport.hpp"

namespace velmora {

// TCP on Asio: the first address the resolver gives, a connection attempt bounded by the
// connect timeout, no delay, and receive and send timeouts on the socket itself.
StreamConnector tcp_stream_connector();

}  // namespace velmora
