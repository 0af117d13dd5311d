// A locomotive driven from a command in the Normal mode reaches a Z21 on loopback through the
// execution tick.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "fixtures/command_harness.hpp"
#include "fixtures/loopback_z21.hpp"
#include "stations/z21/z21_messages.hpp"
#include "stations/z21/z21_station.hpp"
#include "trains/execution_manager.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(ExecutionOverZ21, ASpeedCommandInTheNormalModeDrivesTheLocomotive) {
    // Declared first and so destroyed last, after the harness and any station that still sends to
    // its port.
    fixture::LoopbackZ21 z21;
    // Held by the station's thread until it ends, which it does on its own after the station is dropped.
    auto held_by_thread = std::make_shared<int>(0);
    fixtures::CommandHarness h;
    {
        std::lock_guard lock(h.project->mutex);
        Project& project = h.open();
        project.simulation = false;
        project.interaction_mode = InteractionMode::Manual;
        StationSetup setup;
        setup.id = "z21";
        setup.kind = Z21Endpoint{"127.0.0.1", z21.port()};
        setup.created = std::chrono::steady_clock::now();
        // The callback ignores its arguments and carries a copy of held_by_thread. While the
        // station or its thread keeps the callback, use_count() stays above 1, so the test can see
        // from outside when the thread has gone.
        project.command_station = std::make_unique<Z21Station>(
            setup, Z21Options{{}, [held_by_thread](Severity, std::string, LogParams) {}, {}});
    }

    // With an empty calibration table the step follows from maxSpeed, so the packet expected below
    // depends on the 200.0 and the 128 given here.
    const auto created = h.call("create_locomotive", {{"name", "Ceres"},
                                                      {"address", 3},
                                                      {"forwardDirection", true},
                                                      {"scale", "HO"},
                                                      {"speedSteps", 128},
                                                      {"maxSpeed", 200.0},
                                                      {"calibrationTable", json::array()},
                                                      {"functions", json::array()},
                                                      {"representation", {{"type", "Default"}, {"color", "#aaa"}}}});
    ASSERT_TRUE(created.ok) << created.text;
    const auto speed = h.call("set_locomotive_speed", {{"id", created.value}, {"speed", 100.0}});
    ASSERT_TRUE(speed.ok) << speed.text;

    ExecutionManager manager(std::chrono::steady_clock::now());
    {
        // The tick works on the shared project and needs its mutex. The block gives the mutex back
        // before the wait for the packet.
        std::lock_guard lock(h.project->mutex);
        manager.tick(h.open(), std::chrono::steady_clock::now());
    }
    // 100 of 200 mm/s is step 64 of 126, sent as 65 with the direction bit.
    EXPECT_TRUE(z21.wait_for_received(z21_set_loco_drive(3, 65, true, 128)));

    {
        std::lock_guard lock(h.project->mutex);
        // The assignment destroys the Z21Station together with its copy of the callback, and the
        // project still has a station object to call.
        h.open().command_station = std::make_unique<NullStation>();
    }
    // The thread may end some time after the station is gone, so the count is polled. The deadline
    // turns a thread that never ends into a failed expectation instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (held_by_thread.use_count() > 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(held_by_thread.use_count(), 1) << "the station's thread ended";
}

}  // namespace
}  // namespace velmora
