#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace velmora {

enum class ReceiveFailure : std::uint8_t { TimedOut, Other };

struct ReceiveError {
    ReceiveFailure kind = ReceiveFailure::Other;
    std::string text;
};

// A datagram socket connected to one peer. The driver's thread receives on it while other
// threads send, so both must be safe to call at once.
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;
    // Errors are the system's texts.
    virtual std::expected<void, std::string> send(std::span<const std::uint8_t> datagram) = 0;
    // Waits at most the receive timeout the socket was opened with; a packet from anyone but the
    // peer is never seen.
    virtual std::expected<std::size_t, ReceiveError> receive(std::span<std::uint8_t> buffer) = 0;
};

// Opens a socket to host and port; the real one is UDP, tests install a scripted station.
using DatagramConnector = std::function<std::expected<std::shared_ptr<DatagramSocket>, std::string>(
    const std::string& host, std::uint16_t port, std::chrono::milliseconds receive_timeout)>;

}  // namespace velmora
