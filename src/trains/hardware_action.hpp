#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "model/command_station.hpp"
#include "model/infrastructure_types.hpp"
#include "trains/train_motion.hpp"

namespace velmora {

// The variants carry the names of what they drive; the namespace keeps them apart from the model's
// records of the same names.
namespace hardware {

struct Actuator {
    std::uint16_t address = 0;
    std::uint32_t output = 0;
    bool activate = false;
    bool operator==(const Actuator&) const = default;
};

struct LocomotiveDrive {
    std::uint16_t address = 0;
    std::uint16_t speed_steps = 0;
    bool forward = true;
    std::uint8_t speed = 0;  // the decoder's encoded speed value, not the step
    bool operator==(const LocomotiveDrive&) const = default;
};

struct Locomotive {
    LocomotiveDrive drive;
    bool operator==(const Locomotive&) const = default;
};

struct LocomotiveFunction {
    std::uint16_t address = 0;
    std::uint8_t index = 0;
    LocoFunctionAction value = LocoFunctionAction::On;
    bool operator==(const LocomotiveFunction&) const = default;
};

}  // namespace hardware

using HardwareAction = std::variant<hardware::Actuator, hardware::Locomotive, hardware::LocomotiveFunction>;
using LocomotiveDrive = hardware::LocomotiveDrive;

// A station order and the earliest time it may go out.
struct ScheduledAction {
    MonotonicTime time;
    HardwareAction action;
    bool operator==(const ScheduledAction&) const = default;
};

// The value a decoder of `speed_steps` steps expects on the wire for `step`: 14 and 128 steps
// shift by one for the emergency stop, 28 steps interleave the half steps in bit 4.
std::uint8_t encode_dcc_speed(std::uint8_t step, std::uint16_t speed_steps);

// The decoder output that puts the actuator in `state`.
std::uint32_t actuator_output(const Actuator& actuator, const std::string& state);

// "ScheduledAction { time: …, action: Actuator { address: 12, output: 1, activate: true } }", the
// log's rendering of a sent order.
std::string scheduled_action_text(const ScheduledAction& scheduled);

// Sends one order through the station. Callers hold the project lock.
void send_hardware_action(CommandStation& station, const HardwareAction& action);

}  // namespace velmora
