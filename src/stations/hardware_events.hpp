#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "model/infrastructure_types.hpp"
#include "platform/channel.hpp"

namespace velmora {

struct Project;

enum class EventOrigin : std::uint8_t { Hardware, Simulated };

// One sensor report, whatever its source; `active` is the raw state before inversion.
struct HardwareEvent {
    SensorAddress address;
    bool active = false;
    EventOrigin origin = EventOrigin::Hardware;
    bool operator==(const HardwareEvent&) const = default;
};

using HardwareEventSender = Sender<HardwareEvent>;
using HardwareEventReceiver = Receiver<HardwareEvent>;

// The application's own sender, for the simulated sensor toggle.
struct SharedEventTx {
    std::mutex mutex;
    HardwareEventSender tx;
};

// Fills the process-wide sender slot; a later call keeps the first sender. True when filled.
bool init_hardware_event_sender(HardwareEventSender sender);

// The slot's sender, or null before start-up filled it. Station drivers take copies.
const HardwareEventSender* hardware_event_sender();

// Sets the sensors of reports that arrived while the project was not listening (before it was
// opened, or in Simulation) to the reported states, with their blocks' occupancy. States, not
// passages: no train is moved for them. Nothing happens in Simulation.
void apply_reported_states(Project& project, const std::vector<std::pair<SensorAddress, bool>>& states);

}  // namespace velmora
