#include "stations/hardware_events.hpp"

#include <utility>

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

}  // namespace velmora
