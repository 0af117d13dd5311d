#include "stations/ecos/tcp_transport.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/scripted_ecos.hpp"
#include "stations/ecos/ecos_station.hpp"
#include "stations/station_drivers.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixtures::eventually;

// A listening socket on 127.0.0.1 and an ephemeral port.
class LoopbackListener {
public:
    // The zeroed address leaves the port at 0, which lets the kernel pick a free one at bind;
    // getsockname must come after that to read the chosen port back. A failure is reported with
    // ADD_FAILURE because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback listener";
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(fd_); }
    std::uint16_t port() const { return port_; }
    // The next connection, or -1 after the deadline.
    int accept(std::chrono::milliseconds deadline = 5000ms) const {
        // Polling first puts a bound on accept, which would otherwise block for good when nobody
        // connects. A timeout gives 0 and an error -1, and both become -1 here. The returned
        // descriptor belongs to the caller, who has to close it.
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(deadline.count())) != 1) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// In order: the limit for connecting, the wait of one receive, the limit for a send.
StreamTimeouts short_timeouts() { return StreamTimeouts{1000ms, 50ms, 100ms}; }

// Reports a failed attempt as a test failure but returns null, since a function with a result
// cannot use ASSERT; callers check the pointer before using it.
std::shared_ptr<StreamConnection> connect_to(std::uint16_t port, const StreamTimeouts& timeouts = short_timeouts()) {
    auto connection = tcp_stream_connector()("127.0.0.1", port, timeouts);
    EXPECT_TRUE(connection) << (connection ? "" : connection.error());
    return connection ? *connection : nullptr;
}

TEST(TcpTransport, SendsReceivesAndEndsAWaitingReceiveOnShutDown) {
    LoopbackListener listener;
    auto client = connect_to(listener.port());
    ASSERT_TRUE(client);
    const int server = listener.accept();
    ASSERT_GE(server, 0);

    ASSERT_TRUE(client->send("get(1, status)\n"));
    char got[64] = {};
    // 14 characters and the line feed make 15 bytes, so the text arrives exactly as given, with
    // nothing added.
    ASSERT_EQ(::recv(server, got, sizeof got, 0), 15);
    EXPECT_EQ(std::string(got, 15), "get(1, status)\n");

    std::vector<char> buffer(4096);
    // The peer has sent nothing yet, so this wait runs out after 50 ms. The receive that follows
    // shows that a timeout leaves the connection usable.
    EXPECT_EQ(client->receive(buffer).kind, StreamReceive::TimedOut);
    ASSERT_EQ(::send(server, "<EVENT 1>\n", 10, 0), 10);
    const StreamReceived data = client->receive(buffer);
    ASSERT_EQ(data.kind, StreamReceive::Data);
    EXPECT_EQ(std::string(buffer.data(), data.size), "<EVENT 1>\n");

    // A receive that waits on another thread ends when the connection is shut down.
    const auto long_wait = StreamTimeouts{1000ms, 10000ms, 1000ms};
    // The receive limit of 10 s lies well above the 2 s allowed below, so a reader that ends in
    // time was ended by the shutdown and not by its own timeout.
    auto waiting = connect_to(listener.port(), long_wait);
    const int second = listener.accept();
    std::atomic<int> kind{-1};
    // The reader writes into the same buffer as the main thread, which therefore leaves it alone
    // until after the join.
    std::thread reader([&] { kind = static_cast<int>(waiting->receive(buffer).kind); });
    // Gives the reader time to get into its wait, so that the shutdown meets a receive already
    // under way.
    std::this_thread::sleep_for(20ms);
    waiting->shut_down();
    ASSERT_TRUE(eventually([&] { return kind != -1; }, 2000ms));
    reader.join();
    EXPECT_EQ(kind, static_cast<int>(StreamReceive::Closed));
    EXPECT_FALSE(waiting->send("x\n"));

    ::close(server);
    // The peer closing its end is reported with the same kind as a local shutdown.
    EXPECT_EQ(client->receive(buffer).kind, StreamReceive::Closed);
    ::close(second);
}

TEST(TcpTransport, ANothingListeningPortIsRefused) {
    std::uint16_t port = 0;
    {
        // The inner block closes the listener before the attempt, leaving a port number that was
        // valid a moment ago and has no listener now.
        LoopbackListener gone;
        port = gone.port();
    }
    auto connection = tcp_stream_connector()("127.0.0.1", port, short_timeouts());
    ASSERT_FALSE(connection);
    EXPECT_FALSE(connection.error().empty());
}

TEST(TcpTransport, APeerThatStopsReadingMakesSendingFailAfterTheSendTimeout) {
    LoopbackListener listener;
    auto client = connect_to(listener.port());
    ASSERT_TRUE(client);
    const int server = listener.accept();  // accepts and never reads
    const std::string chunk(1024 * 1024, 'x');
    std::expected<void, std::string> sent;
    const auto started = std::chrono::steady_clock::now();
    // An expected without a value type starts out as success, so the loop is entered. The first
    // sends may succeed by filling the socket buffers on both ends; the count caps the total at
    // 512 MiB, and the first failure stops it.
    for (int i = 0; i < 512 && sent; ++i) sent = client->send(chunk);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "send timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    ::close(server);
}

// A host that never answers the connection request: a listener whose backlog is full drops
// the requests, as a host that is gone does. The attempt ends at its limit, not minutes later.
TEST(TcpTransport, AnAttemptToAHostThatNeverAnswersEndsAtItsLimit) {
    // Set up by hand because LoopbackListener asks for a backlog of 4, and this test needs the
    // smallest queue.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::uint16_t port = ntohs(address.sin_port);

    // Keeps the successful connections open, so that they go on occupying the queue that nobody
    // accepts from.
    std::vector<std::shared_ptr<StreamConnection>> filling;
    std::optional<std::string> refusal;
    std::chrono::steady_clock::duration took{};
    for (int i = 0; i < 16 && !refusal; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto attempt = tcp_stream_connector()("127.0.0.1", port, StreamTimeouts{300ms, 50ms, 100ms});
        // Overwritten in each round, so after the loop it holds the duration of the refused
        // attempt alone, without the quick ones before it.
        took = std::chrono::steady_clock::now() - start;
        if (attempt) {
            filling.push_back(*attempt);
        } else {
            refusal = attempt.error();
        }
    }
    ::close(fd);
    ASSERT_TRUE(refusal) << "the backlog never filled";
    EXPECT_EQ(*refusal, "connection timed out");
    EXPECT_LT(took, 2s);
}

// A name server played by the test: it answers a name only once released, with 127.0.0.1.
class HeldResolver {
public:
    HostResolver resolver() {
        // The function holds its own share of the state, so a call still waiting on another thread
        // stays valid after the HeldResolver is gone. The name is recorded before the wait, and
        // the wait gives up the mutex, so asked() can see a question that is still unanswered.
        return [state = state_](const std::string& host) -> std::expected<std::vector<std::string>, std::string> {
            std::unique_lock lock(state->mutex);
            state->asked.push_back(host);
            state->changed.wait(lock, [&] { return state->released; });
            return std::vector<std::string>{"127.0.0.1"};
        };
    }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            // Stays true, so questions asked after the release are answered without waiting.
            state_->released = true;
        }
        state_->changed.notify_all();
    }
    std::vector<std::string> asked() const {
        std::lock_guard lock(state_->mutex);
        return state_->asked;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        std::vector<std::string> asked;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A name that the name server does not answer holds an attempt only as long as a connection may
// take; the attempts that follow wait for the same resolution instead of piling up threads, and
// connect once it is answered.
TEST(TcpTransport, AHostNameThatIsNotAnsweredEndsTheAttemptAtItsLimit) {
    LoopbackListener listener;
    HeldResolver names;
    const StreamConnector connect = tcp_stream_connector(names.resolver());
    const StreamTimeouts timeouts{30ms, 50ms, 100ms};
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto refused = connect("ecos.example", listener.port(), timeouts);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "resolving ecos.example took longer than 30 ms");
    }
    // Two attempts but one question: the second attempt joined the resolution the first had left
    // running.
    EXPECT_EQ(names.asked(), (std::vector<std::string>{"ecos.example"}));
    names.release();
    auto connected = connect("ecos.example", listener.port(), StreamTimeouts{1000ms, 50ms, 100ms});
    ASSERT_TRUE(connected) << connected.error();
    const int accepted = listener.accept();
    EXPECT_GE(accepted, 0);
    if (accepted >= 0) ::close(accepted);
    // Compared with a count taken here and not with a fixed number, because only the change made
    // by the next call matters.
    const std::size_t asked = names.asked().size();
    // Nobody accepts this one; the kernel completes the connection from the listener's backlog.
    EXPECT_EQ(connect("127.0.0.1", listener.port(), timeouts).has_value(), true);
    EXPECT_EQ(names.asked().size(), asked) << "an address needs no name server";
}

TEST(EcosOverTcp, AnUnansweredHostNameIsLoggedOnce) {
    HeldResolver names;
    fixtures::LogRecorder log;
    StationSetup setup;
    setup.id = "named";
    setup.kind = EcosEndpoint{"ecos.example", 15471};
    // The same 30 ms turns up as the resolving limit in the error expected below.
    setup.offline_after = 30ms;
    setup.created = std::chrono::steady_clock::now();
    auto station = std::make_unique<EcosStation>(setup, EcosOptions{tcp_stream_connector(names.resolver()), log.sink(), {}, {}});
    ASSERT_TRUE(eventually([&] { return log.count("log.ecos.offline") == 1; }));
    ASSERT_TRUE(eventually([&] { return log.count("log.ecos.connect_failed") == 1; }));
    const auto failed = log.with_key("log.ecos.connect_failed");
    EXPECT_EQ(failed[0].severity, Severity::Warning);
    EXPECT_EQ(failed[0].params, (LogParams{{"host", "ecos.example"},
                                           {"port", "15471"},
                                           {"error", "resolving ecos.example took longer than 30 ms"}}));
    // Lets the held resolver call return, which would otherwise stay in its wait.
    names.release();
    station.reset();
    EXPECT_TRUE(eventually([&] { return log.sinks_released(); })) << "the driver's thread did not end";
}

// A station on loopback that records the lines it receives and answers the locomotive query.
class LoopbackEcos {
public:
    LoopbackEcos() : thread_([this] { serve(); }) {}
    // The thread polls and reads the client socket, so it is joined before the socket is closed.
    // With a client connected it notices the flag within one poll of 20 ms; without one it first
    // sits out the accept deadline.
    ~LoopbackEcos() {
        stop_ = true;
        thread_.join();
        if (client_ >= 0) ::close(client_);
    }
    std::uint16_t port() const { return listener_.port(); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Waits for the line to turn up, looking at a fresh copy of the list on each try.
    bool saw(const std::string& line) const {
        return eventually([&] {
            const auto all = lines();
            return std::find(all.begin(), all.end(), line) != all.end();
        });
    }
    // Called by the test and by serve(), so the lock covers the whole message and keeps two
    // messages from mixing. The loop carries on after a partial send. Before a client is connected
    // the descriptor is -1 and the bytes are dropped silently, so a test first waits for a line
    // from the driver. MSG_NOSIGNAL turns a closed peer into an error instead of a signal that
    // ends the process.
    void send(const std::string& bytes) {
        std::lock_guard lock(send_mutex_);
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(client_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    bool closed_by_driver() const { return eventually([&] { return closed_.load(); }); }

private:
    void serve() {
        const int client = listener_.accept();
        {
            std::lock_guard lock(send_mutex_);
            client_ = client;
        }
        std::string pending;
        char buffer[4096];
        while (!stop_ && client >= 0) {
            pollfd ready{client, POLLIN, 0};
            // The short timeout brings the loop back to check stop_ even when the driver is quiet.
            if (::poll(&ready, 1, 20) != 1) continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                return;
            }
            // TCP keeps no line boundaries, so an unfinished rest stays for the next read: "get(1,
            // sta" followed by "tus)\nrel" yields one line and leaves "rel".
            pending.append(buffer, static_cast<std::size_t>(n));
            for (auto feed = pending.find('\n'); feed != std::string::npos; feed = pending.find('\n')) {
                const std::string line = pending.substr(0, feed);
                pending.erase(0, feed + 1);
                {
                    // Held for the append alone and given up before the reply is sent, so the two
                    // mutexes are not nested.
                    std::lock_guard lock(mutex_);
                    lines_.push_back(line);
                }
                // Answering the keep-alive keeps the station from falling silent.
                if (line == "get(1, status)") send("<REPLY get(1, status)>\n1 status[GO]\n<END 0 (OK)>\n");
            }
        }
    }

    LoopbackListener listener_;
    mutable std::mutex mutex_;
    std::mutex send_mutex_;
    std::vector<std::string> lines_;
    int client_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    // Declared last, so that the listener, mutexes and flags exist before serve() starts using
    // them.
    std::thread thread_;
};

TEST(EcosOverTcp, TheDriverTalksToAStationOnLoopback) {
    LoopbackEcos ecos;
    fixtures::LogRecorder log;
    StationSetup setup;
    setup.id = "loop";
    setup.kind = EcosEndpoint{"127.0.0.1", ecos.port()};
    setup.created = std::chrono::steady_clock::now();
    auto station = std::make_unique<EcosStation>(setup, EcosOptions{{}, log.sink(), {}, {}});

    // This is the last of the four opening lines, so once it is seen the complete list can be
    // compared.
    ASSERT_TRUE(ecos.saw("get(1, status)"));
    EXPECT_EQ(ecos.lines(), (std::vector<std::string>{"request(10, view)", "queryObjects(10, addr, protocol)",
                                                      "queryObjects(26, ports)", "get(1, status)"}));
    ecos.send("<REPLY queryObjects(10, addr, protocol)>\r\n1005 addr[3] protocol[DCC28]\r\n<END 0 (OK)>\r\n");
    // The drive command names address 3, while the station's line needs object 1005; the reply
    // that links the two has to be taken in first.
    ASSERT_TRUE(eventually([&] { return station->known_locomotive_addresses().has_value(); }));
    station->set_loco_drive(3, 64, true, 128);
    // 64 is half of 128, and half of the 28 steps of DCC28 is 14.
    EXPECT_TRUE(ecos.saw("set(1005, speedstep[14])"));

    // A line of 10 MB without a line feed: dropped, and what follows is read.
    ecos.send(std::string(10 * 1024 * 1024, 'z') + "\n<EVENT 10>\n<END 0>\n");
    // The query was sent once at the start; a second one shows that the event behind the oversized
    // line was read and acted on.
    ASSERT_TRUE(eventually([&] {
        const auto all = ecos.lines();
        return std::count(all.begin(), all.end(), "queryObjects(10, addr, protocol)") == 2;
    }, 10000ms));
    EXPECT_EQ(station->station_statuses().at("loop"), ConnectionState::Online);

    // Destroying the station still sends the release of the locomotive it drove, and the
    // connection closes after that.
    station.reset();
    EXPECT_TRUE(ecos.saw("release(1005, control)"));
    EXPECT_TRUE(ecos.closed_by_driver());
    EXPECT_TRUE(eventually([&] { return log.sinks_released(); })) << "the driver's thread did not end";
}

TEST(EcosOverTcp, TheBuiltInDriversMakeAnEcosStationForAnEcosEntry) {
    LoopbackListener listener;
    StationSetup setup;
    setup.id = "e";
    setup.kind = EcosEndpoint{"127.0.0.1", listener.port()};
    setup.created = std::chrono::steady_clock::now();
    auto station = built_in_station_drivers()(setup);
    // The pointer cast gives null for any other station type, so this checks which driver the
    // endpoint kind selected.
    EXPECT_NE(dynamic_cast<EcosStation*>(station.get()), nullptr);
    const int accepted = listener.accept();  // it connects at once
    ASSERT_GE(accepted, 0);
    station.reset();
    // Dropped, the station closes its connection, and its thread ends.
    pollfd closed{accepted, POLLIN, 0};
    char byte = 0;
    EXPECT_TRUE(eventually([&] {
        // The driver may have sent its opening lines, which nobody has read, so these bytes are
        // drained one at a time until recv reports the end. The zero timeout keeps each try from
        // blocking.
        while (::poll(&closed, 1, 0) == 1) {
            if (::recv(accepted, &byte, 1, 0) <= 0) return true;
        }
        return false;
    }));
    ::close(accepted);
}

}  // namespace
}  // namespace velmora
