#pragma once

// The console's way to the application's main thread: the actions that need the window, the
// menu or the managed state (opening a project, the mode switches, turnouts and locomotive
// functions) are posted there and the console thread waits for their one reply.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "console/console_context.hpp"
#include "model/infrastructure_types.hpp"
#include "model/rolling_stock.hpp"
#include "platform/set_once.hpp"

namespace velmora {

class ConsoleBridge {
public:
    virtual ~ConsoleBridge() = default;
    virtual std::expected<void, std::string> open_project(std::string path) = 0;
    // false: Normal, true: Simulation.
    virtual std::expected<void, std::string> set_execution_mode(bool simulation) = 0;
    // 0 Edit, 1 Manual, 2 Auto. A failure is logged, not answered.
    virtual void set_interaction_mode(std::uint8_t mode) = 0;
    virtual std::expected<void, std::string> set_turnout(ActuatorID actuator, std::string state) = 0;
    virtual std::expected<void, std::string> set_locomotive_function(LocomotiveID locomotive, std::uint8_t function,
                                                                     bool on) = 0;
};

using ConsoleBridgeSlot = SetOnce<std::shared_ptr<ConsoleBridge>>;

// The process-wide slot that the set-up fills.
ConsoleBridgeSlot& console_bridge();

// Keeps the first bridge installed; a later one is dropped.
void install_console_bridge(std::shared_ptr<ConsoleBridge> bridge, ConsoleBridgeSlot& slot = console_bridge());

// The context's own bridge, else the installed one, else "the app is not started yet".
std::expected<std::shared_ptr<ConsoleBridge>, std::string> current_console_bridge(
    const ConsoleContext& context, const ConsoleBridgeSlot& slot = console_bridge());

}  // namespace velmora
