#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "stations/ecos/stream_transport.hpp"

namespace velmora {

// A host name's addresses as numeric texts, in the resolver's order. The system's resolver takes
// as long as the name servers do.
using HostResolver = std::function<std::expected<std::vector<std::string>, std::string>(const std::string& host)>;
HostResolver system_host_resolver();

// TCP on Asio: the first address the resolver gives, a connection attempt bounded by the
// connect timeout, no delay, and receive and send timeouts on the socket itself. A host name is
// resolved in the background and waited for at most the connect timeout as well; an attempt
// made while an earlier resolution of the same name still runs waits for that one.
StreamConnector tcp_stream_connector(HostResolver resolve = system_host_resolver());

}  // namespace velmora
