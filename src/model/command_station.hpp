#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/hardware_config.hpp"

namespace velmora {

enum class ConnectionState : std::uint8_t { Connecting, Online, Offline };
enum class TrackPower : std::uint8_t { On, Off, ShortCircuit, EmergencyStop };
enum class LocoFunctionAction : std::uint8_t { On, Off, Toggle };

constexpr std::string_view connection_state_name(ConnectionState s) {
    switch (s) {
        case ConnectionState::Connecting: return "connecting";
        case ConnectionState::Online: return "online";
        case ConnectionState::Offline: return "offline";
    }
    return "offline";
}
constexpr std::string_view track_power_name(TrackPower p) {
    switch (p) {
        case TrackPower::On: return "on";
        case TrackPower::Off: return "off";
        case TrackPower::ShortCircuit: return "short-circuit";
        case TrackPower::EmergencyStop: return "emergency-stop";
    }
    return "off";
}
constexpr std::string_view loco_function_action_text(LocoFunctionAction a) {
    switch (a) {
        case LocoFunctionAction::On: return "On";
        case LocoFunctionAction::Off: return "Off";
        case LocoFunctionAction::Toggle: return "Toggle";
    }
    return "On";
}

struct StationDetails {
    std::optional<std::uint8_t> interface_address;
    bool operator==(const StationDetails&) const = default;
};

// The one digital command station the project talks to. Orders never fail towards the caller:
// a driver that cannot deliver logs or queues. Callers hold the project lock.
class CommandStation {
public:
    virtual ~CommandStation() = default;
    virtual void set_track_power(bool on) = 0;
    virtual void set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) = 0;
    virtual void set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) = 0;
    virtual void set_turnout(std::uint16_t address, std::uint8_t output, bool activate) = 0;
    virtual std::map<std::string, ConnectionState> station_statuses() const = 0;
    virtual std::map<std::string, TrackPower> track_powers() const = 0;
    virtual std::map<std::string, StationDetails> station_details() const = 0;
    virtual std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const = 0;
    virtual std::uint16_t max_accessory_address() const = 0;
    // The locomotives another throttle has taken from the program, which its orders do not reach
    // until the program has control again. Only a station that hands out control keeps them.
    virtual std::set<std::uint16_t> uncontrolled_locomotive_addresses() const { return {}; }
};

// The station of the Simulation mode: drives nothing, reports nothing.
class NullStation final : public CommandStation {
public:
    void set_track_power(bool) override {}
    void set_loco_drive(std::uint16_t, std::uint8_t, bool, std::uint16_t) override {}
    void set_loco_function(std::uint16_t, std::uint8_t, LocoFunctionAction) override {}
    void set_turnout(std::uint16_t, std::uint8_t, bool) override {}
    std::map<std::string, ConnectionState> station_statuses() const override { return {}; }
    std::map<std::string, TrackPower> track_powers() const override { return {}; }
    std::map<std::string, StationDetails> station_details() const override { return {}; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return std::nullopt; }
    std::uint16_t max_accessory_address() const override { return 2048; }
};

// One locomotive of the project whose address the station does not know.
struct MissingLocomotive {
    std::string name;
    std::uint32_t id = 0;
    std::uint16_t address = 0;
    bool operator==(const MissingLocomotive&) const = default;
};

}  // namespace velmora
