#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "model/command_station.hpp"

namespace velmora {

// The long form of a DCC locomotive address on XpressNet carries 14 bits; 0 is the broadcast
// address, which every decoder obeys.
inline constexpr std::uint16_t min_locomotive_address = 1;
inline constexpr std::uint16_t max_xpressnet_locomotive_address = 0x3FFF;
// The Z21 carries the function number in 6 bits; the classic XpressNet groups end at F28.
inline constexpr std::uint8_t max_z21_function = 63;
inline constexpr std::uint8_t max_xpressnet_function = 28;

struct LocomotiveAddressRange {
    std::uint16_t min = min_locomotive_address;
    std::uint16_t max = max_xpressnet_locomotive_address;
    bool contains(std::uint16_t address) const { return address >= min && address <= max; }
    bool operator==(const LocomotiveAddressRange&) const = default;
};

// The addresses a station of the kind can drive: XpressNet's 14 bits for Z21 and Lenz, what the
// station's own list can hold for ECoS (its locomotives are matched by address in that list).
LocomotiveAddressRange locomotive_address_range(const CommandStationKind& kind);

// The highest function number a station of the kind can switch: F63 on a Z21, F28 on the
// XpressNet groups of a Lenz station; an ECoS takes any function number its decoder knows.
std::uint8_t max_locomotive_function(const CommandStationKind& kind);

// A speed byte that stops the locomotive: step 0 or the emergency stop, in its step mode.
bool is_stopping_speed(std::uint8_t speed, std::uint16_t speed_steps);

struct RememberedDrive {
    std::uint16_t address = 0;
    std::uint8_t speed = 0;
    bool forward = true;
    std::uint16_t speed_steps = 128;
    bool operator==(const RememberedDrive&) const = default;
};
struct RememberedFunction {
    std::uint16_t address = 0;
    std::uint8_t index = 0;
    bool on = false;
    bool operator==(const RememberedFunction&) const = default;
};
struct RememberedTurnout {
    std::uint16_t address = 0;
    std::uint8_t output = 0;
    bool operator==(const RememberedTurnout&) const = default;
};

// What the layout should look like after the orders given to one station: the last speed and
// direction of each locomotive, the functions whose state is known, the output last thrown on
// each turnout. A driver sends it again when its station comes back, and stops the moving
// locomotives when the program leaves the layout. Safe to use from any thread.
class LayoutOrders {
public:
    // Records a drive order and gives the direction to send: a stop keeps the direction the
    // locomotive had, so that its lights and direction-dependent sound do not turn at each stop.
    bool record_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps);
    // A toggle of a function whose state is unknown leaves it unknown.
    void record_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action);
    void record_turnout(std::uint16_t address, std::uint8_t output, bool activate);
    // The track power last ordered, none before the first order: a layout stopped by the program
    // (power off or an emergency stop) is stopped again when its station comes back.
    void record_power(bool on);
    std::optional<bool> power() const;

    std::vector<RememberedDrive> drives() const;
    std::vector<RememberedFunction> functions() const;
    std::vector<RememberedTurnout> turnouts() const;
    // The locomotives last told to move, each as the order that stops it in its direction.
    std::vector<RememberedDrive> stops_for_moving() const;
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::uint16_t, RememberedDrive> drives_;
    std::map<std::pair<std::uint16_t, std::uint8_t>, bool> functions_;
    std::map<std::uint16_t, std::uint8_t> turnouts_;
    std::optional<bool> power_;
};

}  // namespace velmora
