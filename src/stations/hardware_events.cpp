#include "stations/hardware_events.hpp"

#include <utility>

#include "model/project.hpp"
#include "network/sensors.hpp"
#include "platform/set_once.hpp"

namespace velmora {

namespace {
SetOnce<HardwareEventSender>& sender_slot() {
    static SetOnce<HardwareEventSender> slot;
    return slot;
}
}  // namespace

bool init_hardware_event_sender(HardwareEventSender sender) { return sender_slot().set(std::move(sender)); }

const HardwareEventSender* hardware_event_sender() { return sender_slot().get(); }

void apply_reported_states(Project& project, const std::vector<std::pair<SensorAddress, bool>>& states) {
    if (project.simulation) return;
    const auto& index = project.infra.network.sensor_address_index;
    for (const auto& [address, active] : states) {
        const auto entry = index.find(address);
        if (entry == index.end()) continue;
        set_sensor_state(project.infra, entry->second, active, travel_direction_hint(project, entry->second));
    }
}

}  // namespace velmora
