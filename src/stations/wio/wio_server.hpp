#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "stations/hardware_events.hpp"
#include "stations/station_log.hpp"

namespace velmora {

inline constexpr std::uint16_t wio_default_port = 8051;

struct WioServerOptions {
    // Every IPv4 interface: the nodes are on the layout's network. Tests bind loopback.
    std::string bind_address = "0.0.0.0";
    std::uint16_t port = wio_default_port;  // 0 takes any free port
    // Connections beyond this are closed at once, so no host can exhaust the threads.
    std::size_t max_clients = 64;
    StationLogSink log;  // the application log, source "WIO", when empty
};

// The listen address of the program's own server: all interfaces on 8051, unless the
// environment names another "host:port" (the end-to-end suite keeps it on loopback).
WioServerOptions wio_server_options_from_environment();

// Listens for WIO nodes and starts the accept thread, which gives every node a thread of its
// own that turns pin reports into sensor events. A failed bind is logged and returned; the
// program runs on without WIO. Gives the port it listens on.
std::expected<std::uint16_t, std::string> start_wio_listener(HardwareEventSender sender,
                                                             WioServerOptions options = {});

}  // namespace velmora
