#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "model/command_station.hpp"

namespace velmora {

// Orders for the hardware that commands queue in the project; the next execution tick drains them.
struct TrainSpeed {
    std::uint32_t train_id = 0;
    double speed = 0.0;  // model mm/s, negative drives backwards
    bool operator==(const TrainSpeed&) const = default;
};
struct ActuatorState {
    std::uint32_t actuator_id = 0;
    std::string state;
    bool operator==(const ActuatorState&) const = default;
};
struct LocomotiveFunction {
    std::uint32_t locomotive_id = 0;
    std::uint8_t function = 0;
    LocoFunctionAction action = LocoFunctionAction::On;
    bool operator==(const LocomotiveFunction&) const = default;
};

using PendingOrder = std::variant<TrainSpeed, ActuatorState, LocomotiveFunction>;

}  // namespace velmora
