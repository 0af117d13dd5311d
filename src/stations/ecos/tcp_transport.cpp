#include "stations/ecos/tcp_transport.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <asio.hpp>

#include "platform/decimal_text.hpp"

namespace velmora {

namespace {

std::string system_text(int code) { return std::system_category().message(code); }

timeval as_timeval(std::chrono::milliseconds duration) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(duration.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
    return tv;
}

bool set_timeout(int fd, int option, std::chrono::milliseconds duration) {
    const timeval tv = as_timeval(duration);
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

class TcpConnection final : public StreamConnection {
public:
    TcpConnection() : socket_(context_) {}

    asio::ip::tcp::socket& socket() { return socket_; }

    std::expected<void, std::string> send(std::string_view bytes) override {
        const int fd = socket_.native_handle();
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                const int code = errno;
                if (code == EINTR) continue;
                // The send timeout ran out: the station has stopped reading.
                if (code == EAGAIN || code == EWOULDBLOCK) return std::unexpected(std::string("send timed out"));
                return std::unexpected(system_text(code));
            }
            if (sent == 0) return std::unexpected(std::string("nothing was sent"));
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return {};
    }

    StreamReceived receive(std::span<char> buffer) override {
        const ssize_t received = ::recv(socket_.native_handle(), buffer.data(), buffer.size(), 0);
        if (received > 0) return {StreamReceive::Data, static_cast<std::size_t>(received), {}};
        if (received == 0) return {StreamReceive::Closed, 0, {}};
        const int code = errno;
        if (code == EAGAIN || code == EWOULDBLOCK || code == EINTR) return {StreamReceive::TimedOut, 0, {}};
        return {StreamReceive::Failed, 0, system_text(code)};
    }

    void shut_down() override { (void)::shutdown(socket_.native_handle(), SHUT_RDWR); }

private:
    asio::io_context context_;
    asio::ip::tcp::socket socket_;
};

// Waits until the connection attempt on `fd` is decided, at most until `deadline`.
std::expected<void, std::string> await_connection(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected(std::string("connection timed out"));
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) return std::unexpected(system_text(errno));
        if (polled == 0) continue;  // the deadline decides on the next turn
        int code = 0;
        socklen_t length = sizeof code;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0) code = errno;
        if (code != 0) return std::unexpected(system_text(code));
        return {};
    }
}

// A connection attempt that gives up after `limit`, a host that never answers included. The
// system's own connect is started without blocking: Asio's synchronous connect would wait for
// the kernel to give up, which takes minutes.
std::expected<void, std::string> connect_within(asio::ip::tcp::socket& socket, const asio::ip::tcp::endpoint& endpoint,
                                                std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    asio::error_code error;
    socket.open(endpoint.protocol(), error);
    if (error) return std::unexpected(error.message());
    const int fd = socket.native_handle();
    (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return std::unexpected(system_text(errno));
    if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
        const int code = errno;
        // An interrupted connect goes on in the background: it is awaited like one in progress.
        if (code != EINPROGRESS && code != EINTR) return std::unexpected(system_text(code));
        if (auto decided = await_connection(fd, deadline); !decided) return decided;
    }
    if (::fcntl(fd, F_SETFL, flags) != 0) return std::unexpected(system_text(errno));
    return {};
}

using Resolved = std::expected<std::vector<std::string>, std::string>;

// One resolution running on its own thread; whoever waits for it may give up.
struct Resolution {
    std::string host;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Resolved> result;
};

// Resolves in the background so that a name server that never answers holds an attempt only
// as long as the caller allows. At most one resolution runs per host: a new attempt waits for
// the one still running instead of starting another thread.
class BoundedResolver {
public:
    explicit BoundedResolver(HostResolver resolve) : resolve_(std::move(resolve)) {}

    Resolved operator()(const std::string& host, std::chrono::milliseconds limit) {
        asio::error_code numeric;
        (void)asio::ip::make_address(host, numeric);
        if (!numeric) return std::vector<std::string>{host};
        auto resolution = running_for(host);
        if (!resolution) return std::unexpected(std::string("cannot start resolving ") + host);
        std::unique_lock lock(resolution->mutex);
        if (!resolution->done.wait_for(lock, limit, [&] { return resolution->result.has_value(); })) {
            return std::unexpected("resolving " + host + " took longer than " + decimal_text(limit.count()) + " ms");
        }
        return *resolution->result;
    }

private:
    std::shared_ptr<Resolution> running_for(const std::string& host) {
        std::lock_guard lock(mutex_);
        if (running_ && running_->host == host) {
            std::lock_guard state(running_->mutex);
            if (!running_->result) return running_;
        }
        auto resolution = std::make_shared<Resolution>();
        resolution->host = host;
        try {
            std::thread([resolution, resolve = resolve_] {
                Resolved result = resolve(resolution->host);
                {
                    std::lock_guard state(resolution->mutex);
                    resolution->result = std::move(result);
                }
                resolution->done.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            return nullptr;
        }
        running_ = resolution;
        return resolution;
    }

    HostResolver resolve_;
    std::mutex mutex_;
    std::shared_ptr<Resolution> running_;
};

std::expected<std::shared_ptr<StreamConnection>, std::string> connect_tcp(BoundedResolver& resolve, const std::string& host,
                                                                          std::uint16_t port, const StreamTimeouts& timeouts) {
    auto connection = std::make_shared<TcpConnection>();
    const Resolved addresses = resolve(host, timeouts.connect);
    if (!addresses) return std::unexpected(addresses.error());
    if (addresses->empty()) return std::unexpected(std::string("no address for the host"));
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(addresses->front(), error);
    if (error) return std::unexpected(error.message());
    auto& socket = connection->socket();
    if (auto connected = connect_within(socket, asio::ip::tcp::endpoint(address, port), timeouts.connect); !connected) {
        return std::unexpected(std::move(connected.error()));
    }
    const int fd = socket.native_handle();
    if (!set_timeout(fd, SO_RCVTIMEO, timeouts.receive) || !set_timeout(fd, SO_SNDTIMEO, timeouts.send)) {
        return std::unexpected(system_text(errno));
    }
    socket.set_option(asio::ip::tcp::no_delay(true), error);  // a failure only costs latency
    return connection;
}

Resolved resolve_with_system(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int code = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); code != 0) {
        return std::unexpected(std::string(::gai_strerror(code)));
    }
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = entry->ai_family == AF_INET6
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
        if (::inet_ntop(entry->ai_family, raw, text, sizeof text) != nullptr) addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

}  // namespace

HostResolver system_host_resolver() { return resolve_with_system; }

StreamConnector tcp_stream_connector(HostResolver resolve) {
    return [resolver = std::make_shared<BoundedResolver>(std::move(resolve))](
               const std::string& host, std::uint16_t port, const StreamTimeouts& timeouts) {
        return connect_tcp(*resolver, host, port, timeouts);
    };
}

}  // namespace velmora
