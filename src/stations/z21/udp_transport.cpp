/*
 * Provides the UDP implementation of DatagramSocket and the connector that creates it. The
 * connector constructs a socket object and calls open(), and hands it out only if that succeeds,
 * so callers never see a half-opened one. After that, send() and receive() work on the same
 * descriptor: sends are serialized by a mutex, while receiving waits in poll without taking it.
 * Failures come back as error values.
 */
#include "stations/z21/udp_transport.hpp"

#include <poll.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include <asio.hpp>

namespace velmora {

namespace {

class UdpSocket final : public DatagramSocket {
public:
    // socket_ is built from context_, so context_ must stay declared before it.
    explicit UdpSocket(std::chrono::milliseconds receive_timeout) : socket_(context_), timeout_(receive_timeout) {}

    std::expected<void, std::string> open(const std::string& host, std::uint16_t port) {
        asio::error_code error;
        socket_.open(asio::ip::udp::v4(), error);
        if (!error) socket_.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0), error);
        if (error) return std::unexpected(error.message());
        asio::ip::udp::resolver resolver(context_);
        const auto endpoints = resolver.resolve(asio::ip::udp::v4(), host, std::to_string(port), error);
        if (error) return std::unexpected(error.message());
        // Starts as a failure so that an empty endpoint list is not taken for a connection.
        error = asio::error::host_not_found;
        for (const auto& entry : endpoints) {
            do {
                // Connecting a UDP socket sends nothing; it fixes the peer and makes the system
                // drop packets from others. Success therefore doesn't show that a station is
                // there.
                socket_.connect(entry.endpoint(), error);
            } while (error == asio::error::interrupted);
            if (!error) break;
        }
        if (error) return std::unexpected(error.message());
        // Receiving waits in poll with the timeout: the socket itself must never block.
        socket_.non_blocking(true, error);
        if (error) return std::unexpected(error.message());
        return {};
    }

    std::expected<void, std::string> send(std::span<const std::uint8_t> datagram) override {
        asio::error_code error;
        std::lock_guard lock(send_mutex_);
        // The socket is non-blocking, so a full send buffer is reported as an error instead of
        // being waited out.
        socket_.send(asio::buffer(datagram.data(), datagram.size()), 0, error);
        if (error) return std::unexpected(error.message());
        return {};
    }

    std::expected<std::size_t, ReceiveError> receive(std::span<std::uint8_t> buffer) override {
        pollfd ready{socket_.native_handle(), POLLIN, 0};
        // A timeout of 0 returns at once and a negative one waits without limit.
        const int polled = ::poll(&ready, 1, static_cast<int>(timeout_.count()));
        if (polled == 0) return std::unexpected(ReceiveError{ReceiveFailure::TimedOut, "timed out"});
        if (polled < 0) {
            const int code = errno;
            // A signal can end the wait early. It counts as a timeout, so the caller may see one
            // before the full time has passed.
            if (code == EINTR) return std::unexpected(ReceiveError{ReceiveFailure::TimedOut, "interrupted"});
            return std::unexpected(ReceiveError{ReceiveFailure::Other, std::system_category().message(code)});
        }
        asio::error_code error;
        const std::size_t size = socket_.receive(asio::buffer(buffer.data(), buffer.size()), 0, error);
        // poll can report a packet that the system then discards, for example for a bad checksum.
        // Without the non-blocking mode this read would hang past the timeout.
        if (error == asio::error::would_block || error == asio::error::try_again) {
            return std::unexpected(ReceiveError{ReceiveFailure::TimedOut, error.message()});
        }
        if (error) return std::unexpected(ReceiveError{ReceiveFailure::Other, error.message()});
        return size;
    }

private:
    asio::io_context context_;
    asio::ip::udp::socket socket_;
    std::chrono::milliseconds timeout_;
    std::mutex send_mutex_;  // orders and keep-alives come from different threads
};

}  // namespace

DatagramConnector udp_connector() {
    return [](const std::string& host, std::uint16_t port,
              std::chrono::milliseconds receive_timeout) -> std::expected<std::shared_ptr<DatagramSocket>, std::string> {
        // Constructing the socket or resolving the host can throw; the exception becomes an error
        // text like any other failure.
        try {
            auto socket = std::make_shared<UdpSocket>(receive_timeout);
            if (auto opened = socket->open(host, port); !opened) return std::unexpected(std::move(opened.error()));
            return socket;
        } catch (const std::exception& e) {
            return std::unexpected(std::string(e.what()));
        }
    };
}

}  // namespace velmora
