/*
 * Listens for WIO nodes over TCP and turns their lines into sensor events. start_wio_listener
 * binds the socket and starts one accept thread, which gives each connection a detached thread
 * running WioClient::run. That thread parses lines, drops repeated states, records changes on the
 * report board and sends them as events. The accept thread and the clients share the slot list,
 * which enforces the connection limit, and the board, which remembers pin states for as long as
 * their connection lives.
 */
#include "stations/wio/wio_server.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <asio.hpp>

#include "platform/decimal_text.hpp"
#include "platform/thread_name.hpp"
#include "stations/wio/wio_lines.hpp"

namespace velmora {

namespace {

using asio::ip::tcp;

constexpr int listen_backlog = 128;
constexpr std::size_t receive_buffer_bytes = 8192;
constexpr std::chrono::milliseconds accept_error_pause{10};

using Clock = std::chrono::steady_clock;

// A live connection as the accept loop sees it: when it was last heard from, and its socket to
// shut down when it has to make room.
struct ClientSlot {
    // Only borrowed: WioClient closes the descriptor, after the slot has left the list.
    int fd = -1;
    // Written by the client's thread without slots_mutex while the accept thread reads it, hence
    // atomic.
    std::atomic<Clock::rep> last_heard{0};
};

// Shared by the accept thread and, through on_end, by each client, so it lives until the last of
// them is done. The acceptor refers to context and must stay declared after it.
struct WioServer {
    asio::io_context context;
    tcp::acceptor acceptor{context};
    HardwareEventSender sender;
    StationLogSink log;
    std::size_t max_clients = 0;
    std::chrono::milliseconds idle_limit{30000};
    std::shared_ptr<WioReportBoard> board;
    std::mutex slots_mutex;
    std::vector<std::shared_ptr<ClientSlot>> slots;  // one per live connection

    std::size_t client_count() {
        std::lock_guard lock(slots_mutex);
        return slots.size();
    }
    void remove(const std::shared_ptr<ClientSlot>& slot) {
        std::lock_guard lock(slots_mutex);
        std::erase(slots, slot);
    }
    // Closes the connection silent longest, when it was silent at least the idle limit. The
    // client's own thread sees its receive end and leaves as a node that went away.
    bool make_room() {
        std::lock_guard lock(slots_mutex);
        const Clock::rep now = Clock::now().time_since_epoch().count();
        std::shared_ptr<ClientSlot> oldest;
        for (const auto& slot : slots) {
            if (!oldest || slot->last_heard.load() < oldest->last_heard.load()) oldest = slot;
        }
        if (!oldest) return false;
        const auto silent = Clock::duration(now - oldest->last_heard.load());
        // If even the oldest falls short of the limit, every other connection does too. With the
        // default of 30000 ms, 29999 ms of silence closes nothing and 30000 ms makes room.
        if (silent < idle_limit) return false;
        ::shutdown(oldest->fd, SHUT_RDWR);
        // Erased at once, so the count drops before the client's thread has ended; its own later
        // remove then finds nothing.
        std::erase(slots, oldest);
        return true;
    }
};

void close_on_exec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

std::string peer_text(const tcp::socket& socket) {
    asio::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) return "unknown";
    const asio::ip::address address = peer.address();
    std::string text;
    if (address.is_v6()) text += '[';
    text += address.to_string();
    if (address.is_v6()) text += ']';
    text += ':';
    text += decimal_text(peer.port());
    return text;
}

// Reports of one connection: a pin is sent when it is new on this connection or changed. It
// reads the bare descriptor: the thread may still be reading while the process ends, when the
// library's error categories are already gone.
class WioClient {
public:
    WioClient(int fd, std::string addr, HardwareEventSender sender, StationLogSink log, std::function<void()> on_end,
              std::shared_ptr<ClientSlot> slot, std::shared_ptr<WioReportBoard> board)
        : fd_(fd),
          addr_(std::move(addr)),
          sender_(std::move(sender)),
          log_(std::move(log)),
          on_end_(std::move(on_end)),
          slot_(std::move(slot)),
          board_(std::move(board)),
          connection_(board_->join()) {}
    WioClient(const WioClient&) = delete;
    WioClient& operator=(const WioClient&) = delete;
    ~WioClient() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Reads until the peer closes, make_room shuts the socket down or receiving fails, then gives
    // up the board entry, the slot and the descriptor in that order. The slot must go before the
    // close: the system may give the same number to a new connection, which make_room could then
    // shut down through the old slot.
    void run() {
        log_(Severity::Info, "log.wio.client_connected", log_params_1("addr", addr_));
        std::vector<char> buffer(receive_buffer_bytes);
        WioLineAssembler lines;
        while (true) {
            const ssize_t size = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (size < 0 && errno == EINTR) continue;
            // Zero is the end of the stream. A last line without its line feed is dropped with the
            // assembler.
            if (size <= 0) break;
            slot_->last_heard.store(Clock::now().time_since_epoch().count());
            const std::span<const char> received(buffer.data(), static_cast<std::size_t>(size));
            for (const std::string& line : lines.feed(received)) handle_line(line);
        }
        board_->leave(connection_);
        // The place is free before anyone reads that the node left.
        on_end_();
        ::close(std::exchange(fd_, -1));
        log_(Severity::Info, "log.wio.client_disconnected", log_params_1("addr", addr_));
    }

private:
    void handle_line(const std::string& line) {
        const auto report = parse_wio_line(line);
        if (!report) return;
        const bool active = report->state != 0;
        // The first report of a pin on this connection is passed on whatever its state. States 1,
        // 1, 0 send active, nothing, inactive; a state of 5 counts as active as well.
        const auto [entry, added] = last_states_.try_emplace({report->node, report->pin}, active);
        if (!added) {
            if (entry->second == active) return;
            entry->second = active;
        }
        // The board gets the state before the send and whatever its result, so reports() still
        // gives a state whose event could not be sent.
        board_->report(connection_, report->node, report->pin, active);
        // The state stays stored even when the send fails, so it is not sent twice.
        if (auto sent = sender_.send(HardwareEvent{SensorAddress::wio(report->node, report->pin), active,
                                                   EventOrigin::Hardware});
            !sent) {
            log_(Severity::Error, "log.wio.send_event_failed", log_params_1("error", sent.error()));
            return;
        }
        log_(Severity::Info, "log.wio.sensor",
             log_params_3("node", decimal_text(report->node), "pin", decimal_text(report->pin), "state",
                          active ? "true" : "false"));
    }

    int fd_ = -1;
    std::string addr_;
    HardwareEventSender sender_;
    StationLogSink log_;
    std::function<void()> on_end_;
    std::shared_ptr<ClientSlot> slot_;
    std::shared_ptr<WioReportBoard> board_;
    // Initialised from board_, so it must stay declared after it.
    std::uint64_t connection_ = 0;
    std::map<std::pair<std::uint8_t, std::uint8_t>, bool> last_states_;
};

// Hands an accepted socket to a detached thread of its own. False when that thread cannot be
// started, which ends the accept loop.
bool start_client(const std::shared_ptr<WioServer>& server, tcp::socket socket) {
    std::string addr = peer_text(socket);
    asio::error_code error;
    const int fd = socket.release(error);
    if (error) return true;  // that connection is lost, accepting goes on
    auto slot = std::make_shared<ClientSlot>();
    slot->fd = fd;
    // Starts at now, since a value of 0 would make a new connection look the longest silent.
    slot->last_heard.store(Clock::now().time_since_epoch().count());
    {
        std::lock_guard lock(server->slots_mutex);
        // Listed before the thread starts; a client that ended sooner would otherwise run remove
        // first and leave its slot behind for good.
        server->slots.push_back(slot);
    }
    auto client = std::make_shared<WioClient>(fd, std::move(addr), server->sender, server->log,
                                              [server, slot] { server->remove(slot); }, slot, server->board);
    try {
        std::thread thread([client] {
            name_current_thread("wio-client");
            client->run();
        });
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        // run never started, so on_end will not free the place; the client's destructor closes the
        // descriptor on return.
        server->remove(slot);
        return false;
    }
}

void wio_accept_loop(const std::shared_ptr<WioServer>& server) {
    while (true) {
        asio::error_code error;
        tcp::socket socket(server->context);
        server->acceptor.accept(socket, error);
        if (error == asio::error::interrupted) continue;
        if (error) {
            // Out of descriptors, say: ignored, but without spinning on it.
            std::this_thread::sleep_for(accept_error_pause);
            continue;
        }
        close_on_exec(socket.native_handle());
        // Only this thread adds slots, so between the two locks the count can only fall and the
        // limit holds. A limit of 0 refuses everyone, as make_room finds no slot.
        if (server->client_count() >= server->max_clients && !server->make_room()) {
            server->log(Severity::Warning, "log.wio.client_refused",
                        log_params_2("addr", peer_text(socket), "limit", decimal_text(server->max_clients)));
            continue;  // the socket closes here
        }
        if (!start_client(server, std::move(socket))) {
            std::fputs("failed to spawn thread\n", stderr);
            return;
        }
    }
}

std::expected<void, std::string> listen_on(tcp::acceptor& acceptor, const std::string& address, std::uint16_t port) {
    asio::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address, error);
    if (error) return std::unexpected(error.message());
    const tcp::endpoint endpoint(ip, port);
    acceptor.open(endpoint.protocol(), error);
    if (error) return std::unexpected(error.message());
    close_on_exec(acceptor.native_handle());
    // Set before bind, where it matters: a restarted program can then bind the port while old
    // connections still linger. Each later step runs only without an error, so the first error is
    // the one returned.
    acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(listen_backlog, error);
    if (error) return std::unexpected(error.message());
    return {};
}

}  // namespace

std::uint64_t WioReportBoard::join() {
    std::lock_guard lock(mutex_);
    const std::uint64_t connection = next_connection_++;
    states_[connection];
    return connection;
}

void WioReportBoard::report(std::uint64_t connection, std::uint8_t node, std::uint8_t pin, bool active) {
    std::lock_guard lock(mutex_);
    // The sequence runs over all connections, so reports() can tell which of them spoke last about
    // a pin.
    states_[connection][{node, pin}] = {next_sequence_++, active};
}

void WioReportBoard::leave(std::uint64_t connection) {
    std::lock_guard lock(mutex_);
    states_.erase(connection);
}

std::vector<WioReportBoard::Report> WioReportBoard::reports() const {
    std::lock_guard lock(mutex_);
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::pair<std::uint64_t, bool>> latest;
    for (const auto& [connection, pins] : states_) {
        for (const auto& [pin, state] : pins) {
            // If connection 1 reports a pin active with sequence 7 and connection 2 inactive with
            // 9, inactive wins; once connection 2 leaves, the 7 counts again.
            auto [entry, added] = latest.try_emplace(pin, state);
            if (!added && entry->second.first < state.first) entry->second = state;
        }
    }
    std::vector<Report> out;
    for (const auto& [pin, state] : latest) out.push_back({SensorAddress::wio(pin.first, pin.second), state.second});
    return out;
}

const std::shared_ptr<WioReportBoard>& wio_report_board() {
    // The detached threads hold their own references, so the board survives the destruction of
    // this static while one still runs.
    static const std::shared_ptr<WioReportBoard> board = std::make_shared<WioReportBoard>();
    return board;
}

WioServerOptions wio_server_options_from_environment() {
    WioServerOptions options;
    const char* value = std::getenv("VELMORA_WIO_LISTEN");
    if (value == nullptr) return options;
    const std::string_view text(value);
    // The last colon divides, as an IPv6 address has colons of its own.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return options;
    std::uint16_t port = 0;
    const auto digits = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // An empty port, trailing characters or a number above 65535 leaves both defaults in place, so
    // address and port are replaced only together.
    if (error != std::errc() || end != digits.data() + digits.size()) return options;
    options.bind_address = std::string(text.substr(0, colon));
    options.port = port;
    return options;
}

std::expected<std::uint16_t, std::string> start_wio_listener(HardwareEventSender sender, WioServerOptions options) {
    auto server = std::make_shared<WioServer>();
    server->log = options.log ? std::move(options.log) : application_log_sink("WIO");
    server->max_clients = options.max_clients;
    server->idle_limit = options.idle_limit;
    server->board = options.board ? std::move(options.board) : wio_report_board();
    server->log(Severity::Info, "log.wio.starting", {});
    try {
        if (auto listening = listen_on(server->acceptor, options.bind_address, options.port); !listening) {
            server->log(Severity::Error, "log.wio.bind_failed",
                        log_params_2("port", decimal_text(options.port), "error", listening.error()));
            return std::unexpected(std::move(listening.error()));
        }
        // Port 0 lets the system choose, so the port is read back from the socket.
        const std::uint16_t port = server->acceptor.local_endpoint().port();
        // Set before the accept thread starts, since start_client copies it without a lock.
        server->sender = std::move(sender);
        server->log(Severity::Info, "log.wio.listener_started", log_params_1("port", decimal_text(port)));
        std::thread thread([server] {
            name_current_thread("wio-accept");
            wio_accept_loop(server);
        });
        thread.detach();
        return port;
    } catch (const std::exception& e) {
        server->log(Severity::Error, "log.wio.bind_failed",
                    log_params_2("port", decimal_text(options.port), "error", e.what()));
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace velmora
