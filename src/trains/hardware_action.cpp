/*
 * Converts model values into what a command station expects, sends the resulting actions and
 * renders them as text for the log. Speed steps become encoded decoder values and actuator states
 * become output numbers; a finished action is then dispatched by its variant to the matching
 * station call.
 */
#include "trains/hardware_action.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/decimal_text.hpp"

namespace velmora {
namespace {

std::string_view bool_text(bool value) { return value ? "true" : "false"; }

// An unsigned decimal of at most 32 bits, with an optional leading "+".
std::optional<std::uint32_t> unsigned_state_number(std::string_view text) {
    // The sign is removed by hand because from_chars does not accept a leading plus. A lone "+"
    // becomes empty and is refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requires the whole text to be consumed, so "12a" is refused, as is a number beyond 32 bits.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string action_text(const hardware::Actuator& a) {
    std::string text = "Actuator { address: ";
    text += decimal_text(a.address);
    text += ", output: ";
    text += decimal_text(a.output);
    text += ", activate: ";
    text += bool_text(a.activate);
    text += " }";
    return text;
}

std::string action_text(const hardware::Locomotive& l) {
    std::string text = "Locomotive(LocomotiveDrive { address: ";
    text += decimal_text(l.drive.address);
    text += ", speed_steps: ";
    text += decimal_text(l.drive.speed_steps);
    text += ", forward: ";
    text += bool_text(l.drive.forward);
    text += ", speed: ";
    text += decimal_text(l.drive.speed);
    text += " })";
    return text;
}

std::string action_text(const hardware::LocomotiveFunction& f) {
    std::string text = "LocomotiveFunction { address: ";
    text += decimal_text(f.address);
    text += ", index: ";
    text += decimal_text(f.index);
    text += ", value: ";
    text += loco_function_action_text(f.value);
    text += " }";
    return text;
}

}  // namespace

std::uint8_t encode_dcc_speed(std::uint8_t step, std::uint16_t speed_steps) {
    if (step == 0) {
        return 0;
    }
    switch (speed_steps) {
        // Step 1 becomes 2, since value 1 is the emergency stop; the cap keeps step 14 and above
        // at 15.
        case 14: return static_cast<std::uint8_t>(std::min(step + 1, 15));
        case 28: {
            // Pairs of steps share the low four bits and the even one sets bit 4: step 1 gives 2,
            // step 2 gives 18, step 3 gives 3 and step 28 gives 31.
            const int low = ((step + 3) / 2) & 0x0F;
            return static_cast<std::uint8_t>(step % 2 == 0 ? low | 0x10 : low);
        }
        case 128: return static_cast<std::uint8_t>(std::min(step + 1, 127));
        default: return step;
    }
}

std::uint32_t actuator_output(const Actuator& actuator, const std::string& state) {
    const bool binary = actuator.kind == ActuatorKind::Binary;
    // An explicit mapping wins over the defaults below. Inversion applies only to binary
    // actuators, where 0 becomes 1 and any other output becomes 0.
    if (auto mapped = actuator.mapping.find(state); mapped != actuator.mapping.end()) {
        if (binary && actuator.is_inverted) return mapped->second == 0 ? 1 : 0;
        return mapped->second;
    }
    // Without inversion "Straight" gives 0 and any other state 1; inversion swaps the two.
    if (binary) return (state == "Straight") == actuator.is_inverted ? 1 : 0;
    // Other kinds use the state's text as the output number, and 0 when it is not a number.
    return unsigned_state_number(state).value_or(0);
}

std::string scheduled_action_text(const ScheduledAction& scheduled) {
    std::string text = "ScheduledAction { time: Instant(";
    text += decimal_text(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(scheduled.time.time_since_epoch()).count()));
    text += "ns), action: ";
    text += std::visit([](const auto& action) { return action_text(action); }, scheduled.action);
    text += " }";
    return text;
}

// The output is capped before it is narrowed to eight bits, so 300 goes out as 255 instead of
// wrapping to 44.
void send_hardware_action(CommandStation& station, const HardwareAction& action) {
    if (const auto* a = std::get_if<hardware::Actuator>(&action)) {
        // The stations address at most 256 outputs of one decoder.
        const auto output = static_cast<std::uint8_t>(std::min<std::uint32_t>(a->output, 255));
        station.set_turnout(a->address, output, a->activate);
    } else if (const auto* l = std::get_if<hardware::Locomotive>(&action)) {
        station.set_loco_drive(l->drive.address, l->drive.speed, l->drive.forward, l->drive.speed_steps);
    } else if (const auto* f = std::get_if<hardware::LocomotiveFunction>(&action)) {
        station.set_loco_function(f->address, f->index, f->value);
    }
}

}  // namespace velmora
