/*
 * Runs LenzStation with its own thread against a scripted interface on a pseudo-terminal, so real
 * opening, locking and raw bytes are exercised. Because the station works in parallel, the tests
 * wait for a log key or for bytes on the line before they check or give the next order. Dropping
 * the station ends its work on the port, and the tests then wait until its thread has let go of
 * the log recorder, which is a local of the test.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "fixtures/log_recorder.hpp"
#include "fixtures/scripted_lenz.hpp"
#include "stations/lenz/lenz_station.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using fixture::LogRecorder;
using fixture::PtyLenz;

// The setup gets no event sender, so no feedback requests mix with the frames the tests look for.
std::unique_ptr<LenzStation> station_on(const PtyLenz& lenz, LogRecorder& log) {
    StationSetup setup;
    setup.id = "lenz";
    setup.kind = LenzEndpoint{lenz.path(), std::nullopt};
    setup.status_period = 50ms;
    setup.created = std::chrono::steady_clock::now();
    LenzOptions options;
    options.log = log.sink();
    return std::make_unique<LenzStation>(setup, options);
}

TEST(LenzOverSerial, DrivesAScriptedInterfaceOnAPseudoTerminal) {
    PtyLenz lenz;
    LogRecorder log;
    auto station = station_on(lenz, log);
    ASSERT_TRUE(log.wait_for("log.lenz.online"));
    ASSERT_TRUE(log.wait_for("log.lenz.interface_address_read"));
    EXPECT_EQ(station->station_details().at("lenz").interface_address, fixture::scripted_interface_address);

    // Locomotive 10 at step 17: 0x0A and 0x11 on the line, which a cooked line would not pass.
    station->set_loco_drive(10, 17, true, 128);
    // Here 0x91 is step 17 (0x11) with the top bit set for forward, and 0x6C is the XOR of the
    // five bytes before it. The bytes are spelled out so that the test does not lean on the
    // encoder it exercises.
    const ByteString drive{0xE4, 0x13, 0x00, 0x0A, 0x91, 0x6C};
    ASSERT_TRUE(lenz.wait_for(drive));
    station->set_loco_function(10, 0, LocoFunctionAction::On);
    ASSERT_TRUE(lenz.wait_for(xpressnet_function_group(10, 0x20, 0x10, lenz_long_address_from)));

    // Dropping the station frees the port for the next one.
    station.reset();
    // A recorder of its own, since the first one already holds an online entry that would satisfy
    // the wait at once.
    LogRecorder next_log;
    auto next = station_on(lenz, next_log);
    ASSERT_TRUE(next_log.wait_for("log.lenz.online"));
    EXPECT_TRUE(next_log.with_key("log.lenz.open_failed").empty());
    next.reset();
    EXPECT_TRUE(log.wait_until_released()) << "the first station's thread did not end";
    EXPECT_TRUE(next_log.wait_until_released()) << "the second station's thread did not end";
}

// Leaving the layout: the locomotive set moving is stopped, in its direction, before the port
// is let go.
TEST(LenzOverSerial, LeavingTheLayoutStopsTheMovingLocomotivesFirst) {
    PtyLenz lenz;
    LogRecorder log;
    auto station = station_on(lenz, log);
    ASSERT_TRUE(log.wait_for("log.lenz.online"));
    station->set_loco_drive(10, 17, false, 128);
    ASSERT_TRUE(lenz.wait_for(xpressnet_loco_drive(10, 17, false, 128, lenz_long_address_from)));
    // Bytes received up to here are left out of the search below, so the stop has to come after
    // the station was dropped.
    const std::size_t before = lenz.received().size();
    station.reset();
    EXPECT_TRUE(lenz.wait_for(xpressnet_loco_drive(10, 0, false, 128, lenz_long_address_from), before, 2s));
    EXPECT_TRUE(log.wait_until_released()) << "the station's thread did not end";
}

TEST(LenzOverSerial, APortHeldByAnotherProgramDoesNotOpen) {
    PtyLenz lenz;
    const int holder = ::open(lenz.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An flock belongs to the open file description, so this descriptor conflicts with the
    // station's own even inside one process and can stand in for another program. LOCK_NB makes a
    // failure return instead of hanging the test.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    LogRecorder log;
    auto station = station_on(lenz, log);
    ASSERT_TRUE(log.wait_for("log.lenz.open_failed"));
    const auto failed = log.with_key("log.lenz.open_failed")[0];
    EXPECT_EQ(failed.severity, Severity::Warning);
    EXPECT_EQ(failed.params.at("port"), lenz.path());
    EXPECT_EQ(failed.params.at("error"), "the port is in use by another program");
    station.reset();
    // The lock is held until the thread has ended, so no later try can open the port during the
    // test.
    EXPECT_TRUE(log.wait_until_released()) << "the station's thread did not end";
    ::close(holder);
}

}  // namespace
}  // namespace velmora
