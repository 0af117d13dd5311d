/*
 * Runs the real WIO listener on loopback and talks to it through plain TCP sockets. A Node writes
 * lines, the listener turns changed states into hardware events, and the test reads these from the
 * channel held by Server, next to the recorded log and the report board. The server works
 * concurrently with the test, so waiting for an event or a log entry is what fixes the order of
 * steps; checks that follow such a wait rely on it.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/hardware_event_wait.hpp"
#include "fixtures/log_recorder.hpp"
#include "stations/wio/wio_server.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixture::LogRecorder;
using fixture::next_event;

// A WIO node: a TCP client of the server on loopback.
class Node {
public:
    explicit Node(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // With TCP_NODELAY small writes leave at once instead of being held back to be merged with
        // later ones, which matters where a line is sent in two parts.
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // Success means that the TCP handshake is done. The server may not have accepted the
        // connection yet and may still refuse it, so tests wait for a log entry or an event when
        // that matters.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Node() { ::close(fd_); }
    // The descriptor has one owner, since a copy would close it a second time.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool connected() const { return connected_; }
    // A single send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
    // a closed connection into an error return instead of a SIGPIPE that would end the test
    // process. Errors end the loop silently, and the test notices through the missing event.
    void send(const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // True when the server closed the connection within ten seconds.
    bool closed_by_server() const {
        timeval wait{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte = 0;
        // Zero means an orderly close by the peer. A timeout or a reset gives -1 and a received
        // byte gives 1, and both count as not closed.
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

HardwareEvent wio(std::uint8_t node, std::uint8_t pin, bool active) {
    return {SensorAddress::wio(node, pin), active, EventOrigin::Hardware};
}

// Starts a listener with its own channel, log and board. Port stays 0 if the start failed.
struct Server {
    LogRecorder log;
    // Optional so that a test can destroy the receiver and thereby close the channel while the
    // listener runs.
    std::optional<HardwareEventReceiver> rx;
    std::uint16_t port = 0;

    // Its own board, so that no project of another test sees these nodes' reports.
    std::shared_ptr<WioReportBoard> board = std::make_shared<WioReportBoard>();

    // The default idle limit of 30 seconds keeps connections from being replaced for silence in
    // tests that are not about it.
    explicit Server(std::size_t max_clients = 64, std::chrono::milliseconds idle_limit = 30s) {
        auto [tx, receiver] = make_channel<HardwareEvent>();
        rx.emplace(std::move(receiver));
        WioServerOptions options;
        options.bind_address = "127.0.0.1";
        // Port 0 lets the system pick a free port; the listener returns the real one, which the
        // nodes then connect to.
        options.port = 0;
        options.max_clients = max_clients;
        options.idle_limit = idle_limit;
        options.board = board;
        options.log = log.sink();
        auto started = start_wio_listener(std::move(tx), options);
        EXPECT_TRUE(started) << started.error();
        if (started) port = *started;
    }
};

TEST(WioServer, ReportsChangesOfEachConnectionInOrder) {
    Server server;
    ASSERT_EQ(server.log.with_key("log.wio.starting").size(), 1u);
    ASSERT_EQ(server.log.with_key("log.wio.listener_started").size(), 1u);

    Node first(server.port);
    ASSERT_TRUE(first.connected());
    // The three lines give two events: inactive as the first report, nothing for the repeat, then
    // active for FF, whose carriage return does no harm.
    first.send("$0803010200\n$0803010200\n$08030102FF\r\n");
    EXPECT_EQ(next_event(*server.rx), wio(1, 2, false)) << "a first report is sent even when inactive";
    EXPECT_EQ(next_event(*server.rx), wio(1, 2, true)) << "the repeated line sent nothing";

    // The filter is per connection: a second node with the same numbers has its own.
    Node second(server.port);
    second.send("$08030102FF\n");
    EXPECT_EQ(next_event(*server.rx), wio(1, 2, true));

    // A line over two segments, after a pause, is one line.
    first.send("$080301");
    // The pause makes it likely that the server reads the two halves separately.
    std::this_thread::sleep_for(20ms);
    first.send("0300\n");
    EXPECT_EQ(next_event(*server.rx), wio(1, 3, false));

    const auto sensors = server.log.with_key("log.wio.sensor");
    // Four events have arrived, but three entries are enough here, so the check does not depend on
    // whether the last one is already logged.
    ASSERT_GE(sensors.size(), 3u);
    EXPECT_EQ(sensors[1].params, (LogParams{{"node", "1"}, {"pin", "2"}, {"state", "true"}}));
    const auto connected = server.log.with_key("log.wio.client_connected");
    ASSERT_EQ(connected.size(), 2u);
    EXPECT_TRUE(connected[0].params.at("addr").starts_with("127.0.0.1:"));
}

TEST(WioServer, AHugeLineWithoutALineFeedIsDroppedAndTheConnectionServes) {
    Server server;
    Node node(server.port);
    node.send(std::string(1 << 20, 'x'));
    // The first of these lines is glued to the million x characters and ends them, so it is lost,
    // and the empty line is no report. Had the first line been read, an active event would have
    // come before the inactive one.
    node.send("$0803090901\n\n$0803090900\n");
    EXPECT_EQ(next_event(*server.rx), wio(9, 9, false)) << "the line that ended the huge one was dropped with it";
}

TEST(WioServer, ConnectionsBeyondTheCapAreClosedAndTheOthersServed) {
    Server server(64);
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < 200; ++i) nodes.push_back(std::make_unique<Node>(server.port));
    // 200 connections less the 64 that are kept leave 136 refusals.
    ASSERT_TRUE(server.log.wait_for("log.wio.client_refused", 136));
    EXPECT_EQ(server.log.with_key("log.wio.client_refused")[0].params.at("limit"), "64");
    EXPECT_TRUE(nodes.back()->closed_by_server());

    // The first connections are served; one that ends frees its place for a new node.
    nodes[0]->send("$0803050501\n");
    EXPECT_EQ(next_event(*server.rx), wio(5, 5, true));
    nodes[1].reset();
    // The place must be free before the next node connects, or that node could be refused as well.
    ASSERT_TRUE(server.log.wait_for("log.wio.client_disconnected"));
    Node late(server.port);
    late.send("$0803060601\n");
    EXPECT_EQ(next_event(*server.rx), wio(6, 6, true));
}

// Idle connections must not lock the real nodes out: at the limit, one silent for the idle
// limit makes room for the new node; one that reported recently keeps its place.
TEST(WioServer, AtTheLimitAConnectionSilentForTheIdleLimitMakesRoom) {
    Server server(2, 300ms);
    Node idle(server.port);
    Node talking(server.port);
    // Both places have to be taken before the third node arrives, otherwise it might get one of
    // them.
    ASSERT_TRUE(server.log.wait_for("log.wio.client_connected", 2));
    Node early(server.port);
    ASSERT_TRUE(server.log.wait_for("log.wio.client_refused")) << "nobody was silent long enough yet";
    EXPECT_TRUE(early.closed_by_server());

    // After 400 ms both connections have been silent beyond the limit of 300 ms. The report from
    // talking starts its time anew, and waiting for its event makes sure the server has read it
    // before late connects. That leaves idle as the one to give way.
    std::this_thread::sleep_for(400ms);
    talking.send("$0803010101\n");
    EXPECT_EQ(next_event(*server.rx), wio(1, 1, true));
    Node late(server.port);
    EXPECT_TRUE(idle.closed_by_server());
    late.send("$0803020201\n");
    EXPECT_EQ(next_event(*server.rx), wio(2, 2, true));
    talking.send("$0803010100\n");
    EXPECT_EQ(next_event(*server.rx), wio(1, 1, false)) << "the node that talks was kept";
    // The single refusal is that of early, so late was let in without one.
    EXPECT_EQ(server.log.with_key("log.wio.client_refused").size(), 1u);
}

// The board holds what live connections last reported: the later report of a pin wins, and a
// node that leaves takes its reports with it.
TEST(WioServer, TheBoardHoldsWhatConnectedNodesLastReported) {
    Server server;
    auto first = std::make_unique<Node>(server.port);
    first->send("$0803010201\n$0803010301\n");
    // Both events are awaited before the second node reports, so that its report of pin 2 is
    // certainly the later one.
    EXPECT_EQ(next_event(*server.rx), wio(1, 2, true));
    EXPECT_EQ(next_event(*server.rx), wio(1, 3, true));
    auto second = std::make_unique<Node>(server.port);
    second->send("$0803010200\n");
    EXPECT_EQ(next_event(*server.rx), wio(1, 2, false));
    using Report = WioReportBoard::Report;
    EXPECT_EQ(server.board->reports(),
              (std::vector<Report>{{SensorAddress::wio(1, 2), false}, {SensorAddress::wio(1, 3), true}}));
    second.reset();
    ASSERT_TRUE(server.log.wait_for("log.wio.client_disconnected"));
    // Once the second node has left, the value true that the first one reported for pin 2 shows
    // again. The board therefore keeps reports per connection and does not overwrite the older
    // one.
    EXPECT_EQ(server.board->reports(),
              (std::vector<Report>{{SensorAddress::wio(1, 2), true}, {SensorAddress::wio(1, 3), true}}));
    first.reset();
    // The count covers the whole test, so 2 includes the departure of the second node.
    ASSERT_TRUE(server.log.wait_for("log.wio.client_disconnected", 2));
    EXPECT_TRUE(server.board->reports().empty());
}

TEST(WioServer, AReportWithNobodyListeningIsLoggedAndReadingGoesOn) {
    Server server;
    server.rx.reset();
    Node node(server.port);
    // Two failures are expected from three lines: the repeat is filtered out even though sending
    // the first report failed, and the change to inactive is tried again on the same connection.
    node.send("$0803010201\n$0803010201\n$0803010200\n");
    ASSERT_TRUE(server.log.wait_for("log.wio.send_event_failed", 2));
    const auto failures = server.log.with_key("log.wio.send_event_failed");
    EXPECT_EQ(failures[0].severity, Severity::Error);
    EXPECT_EQ(failures[0].params, (LogParams{{"error", "sending on a closed channel"}}));
    EXPECT_TRUE(server.log.with_key("log.wio.sensor").empty());
}

TEST(WioServer, APortAlreadyTakenIsLoggedAndReturned) {
    Server taken;
    LogRecorder log;
    auto [tx, rx] = make_channel<HardwareEvent>();
    WioServerOptions options;
    options.bind_address = "127.0.0.1";
    options.port = taken.port;
    options.log = log.sink();
    // Address reuse lets a new listener bind beside closed connections, never beside a listener.
    const auto started = start_wio_listener(tx, options);
    // This is an ASSERT because the error is read below, and that is valid only when the start
    // failed.
    ASSERT_FALSE(started);
    const auto failures = log.with_key("log.wio.bind_failed");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].severity, Severity::Error);
    EXPECT_EQ(failures[0].params.at("port"), std::to_string(taken.port));
    EXPECT_EQ(failures[0].params.at("error"), started.error());
    EXPECT_TRUE(log.with_key("log.wio.listener_started").empty());
}

// The environment belongs to the whole process, so the variable is removed before the defaults are
// checked, and later tests do not see it either.
TEST(WioServer, TheListenAddressCanComeFromTheEnvironment) {
    ::setenv("VELMORA_WIO_LISTEN", "127.0.0.1:0", 1);
    const WioServerOptions local = wio_server_options_from_environment();
    EXPECT_EQ(local.bind_address, "127.0.0.1");
    EXPECT_EQ(local.port, 0);
    ::setenv("VELMORA_WIO_LISTEN", "127.0.0.1:port", 1);
    EXPECT_EQ(wio_server_options_from_environment().bind_address, "0.0.0.0") << "unreadable: the default";
    ::unsetenv("VELMORA_WIO_LISTEN");
    const WioServerOptions standard = wio_server_options_from_environment();
    EXPECT_EQ(standard.bind_address, "0.0.0.0");
    EXPECT_EQ(standard.port, 8051);
    EXPECT_EQ(standard.max_clients, 64u);
}

}  // namespace
}  // namespace velmora
