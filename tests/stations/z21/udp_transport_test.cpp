#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fixtures/loopback_z21.hpp"
#include "stations/z21/z21_messages.hpp"
#include "stations/z21/z21_station.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixture::LoopbackZ21;

// Counts the entries of one key; shared with the sink, which the station's thread may still
// call after the station is gone.
struct KeyCount {
    std::mutex mutex;
    std::condition_variable changed;
    std::string key;
    int count = 0;
    bool wait() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return count > 0; });
    }
};

std::unique_ptr<Z21Station> station_for(const LoopbackZ21& z21, std::shared_ptr<KeyCount> online,
                                        std::chrono::milliseconds offline_after) {
    StationSetup setup;
    setup.id = "z21";
    setup.kind = Z21Endpoint{"127.0.0.1", z21.port()};
    setup.status_period = 30ms;
    setup.offline_after = offline_after;
    setup.created = std::chrono::steady_clock::now();
    auto sink = [online](Severity, std::string key, LogParams) {
        std::lock_guard lock(online->mutex);
        if (key == online->key) ++online->count;
        online->changed.notify_all();
    };
    return std::make_unique<Z21Station>(setup, Z21Options{{}, sink, {}});
}

// The station's thread is detached and ends on its own once the station is dropped; the sink it
// holds is let go only then. A test that ends before it would leave the thread running through
// the process's exit.
bool thread_ended(const std::shared_ptr<KeyCount>& counter) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (counter.use_count() > 1) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(Z21OverUdp, TalksToTheStationOnLoopbackAndLogsOff) {
    LoopbackZ21 z21;
    auto online = std::make_shared<KeyCount>();
    online->key = "log.z21.online";
    auto station = station_for(z21, online, 3s);
    ASSERT_TRUE(online->wait()) << "the station's answers arrive on the connected socket";
    EXPECT_EQ(station->station_statuses().at("z21"), ConnectionState::Online);

    station->set_loco_drive(3, 0, true, 128);
    const auto drive = z21.wait_for_received({0x0A, 0x00, 0x40, 0x00, 0xE4, 0x13, 0x00, 0x03, 0x80, 0x74});
    ASSERT_TRUE(drive);
    station.reset();
    EXPECT_TRUE(z21.wait_for_received(z21_logoff(), *drive));
    EXPECT_TRUE(thread_ended(online));
}

TEST(Z21OverUdp, ADatagramFromAnotherSocketIsNoSignOfLife) {
    LoopbackZ21 z21;
    z21.set_answering(false);
    auto online = std::make_shared<KeyCount>();
    online->key = "log.z21.online";
    auto station = station_for(z21, online, 10s);
    const auto first = z21.wait_for_received(z21_get_serial_number());
    ASSERT_TRUE(first);
    const auto address = z21.station_address();
    ASSERT_TRUE(address);

    const int stranger = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(stranger, 0);
    const ByteString status{0x08, 0x00, 0x40, 0x00, 0x62, 0x22, 0x00, 0x40};
    ::sendto(stranger, status.data(), status.size(), 0, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    ::close(stranger);

    // Two keep-alive rounds later the station still has heard nothing.
    const auto second = z21.wait_for_received(z21_get_serial_number(), *first + 1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(z21.wait_for_received(z21_get_serial_number(), *second + 1));
    EXPECT_EQ(station->station_statuses().at("z21"), ConnectionState::Connecting);
    {
        std::lock_guard lock(online->mutex);
        EXPECT_EQ(online->count, 0);
    }
    station.reset();
    EXPECT_TRUE(thread_ended(online));
}

}  // namespace
}  // namespace velmora
