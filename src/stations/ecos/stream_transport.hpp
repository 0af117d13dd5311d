#pragma once

// A byte stream to one peer, as the ECoS driver needs it: one thread receives while others send,
// and shutting it down ends a receive that is waiting.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

enum class StreamReceive : std::uint8_t { Data, TimedOut, Closed, Failed };

struct StreamReceived {
    StreamReceive kind = StreamReceive::Failed;
    std::size_t size = 0;  // bytes received, for Data
    std::string error;     // the system's text, for Failed
};

class StreamConnection {
public:
    virtual ~StreamConnection() = default;
    // The whole of `bytes`, or the system's text of the failure. A peer that stops reading
    // makes a send fail after the connection's send timeout instead of blocking.
    virtual std::expected<void, std::string> send(std::string_view bytes) = 0;
    // Waits at most the receive timeout the connection was opened with.
    virtual StreamReceived receive(std::span<char> buffer) = 0;
    // Ends the connection in both directions; a receive waiting on another thread returns.
    // Safe to call more than once.
    virtual void shut_down() = 0;
};

struct StreamTimeouts {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds receive{100};
    std::chrono::milliseconds send{1000};
};

// Opens a connection to host and port; the real one is TCP, tests install a scripted station.
using StreamConnector = std::function<std::expected<std::shared_ptr<StreamConnection>, std::string>(
    const std::string& host, std::uint16_t port, const StreamTimeouts& timeouts)>;

}  // namespace velmora
