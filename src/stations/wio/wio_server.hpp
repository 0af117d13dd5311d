#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "stations/hardware_events.hpp"
#include "stations/station_log.hpp"

namespace velmora {

inline constexpr std::uint16_t wio_default_port = 8051;

// What the connected nodes last reported, pin by pin. The server outlives every project and
// every change of mode, and a node reports a pin again only when it changes: a project that opens
// or a switch to the real layout reads the states from here. A pin reported by two connections
// has the later report; a node that leaves takes its reports with it.
class WioReportBoard {
public:
    struct Report {
        SensorAddress address;
        bool active = false;
        bool operator==(const Report&) const = default;
    };
    std::uint64_t join();
    void report(std::uint64_t connection, std::uint8_t node, std::uint8_t pin, bool active);
    void leave(std::uint64_t connection);
    std::vector<Report> reports() const;

private:
    mutable std::mutex mutex_;
    std::uint64_t next_connection_ = 1;
    std::uint64_t next_sequence_ = 1;
    // connection -> (node, pin) -> (sequence, active)
    std::map<std::uint64_t, std::map<std::pair<std::uint8_t, std::uint8_t>, std::pair<std::uint64_t, bool>>> states_;
};

// The board of the program's own server.
const std::shared_ptr<WioReportBoard>& wio_report_board();

struct WioServerOptions {
    // Every IPv4 interface: the nodes are on the layout's network. Tests bind loopback.
    std::string bind_address = "0.0.0.0";
    std::uint16_t port = wio_default_port;  // 0 takes any free port
    // Connections beyond this are closed at once, so no host can exhaust the threads.
    std::size_t max_clients = 64;
    // At the limit, a connection silent this long is closed to make room: idle connections must
    // not lock the real nodes out.
    std::chrono::milliseconds idle_limit{30000};
    std::shared_ptr<WioReportBoard> board = wio_report_board();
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
