#include "stations/layout_orders.hpp"

#include <variant>

namespace velmora {

LocomotiveAddressRange locomotive_address_range(const CommandStationKind& kind) {
    if (std::holds_alternative<EcosEndpoint>(kind)) return {min_locomotive_address, 0xFFFF};
    return {min_locomotive_address, max_xpressnet_locomotive_address};
}

std::uint8_t max_locomotive_function(const CommandStationKind& kind) {
    if (std::holds_alternative<Z21Endpoint>(kind)) return max_z21_function;
    if (std::holds_alternative<LenzEndpoint>(kind)) return max_xpressnet_function;
    return 0xFF;
}

bool is_stopping_speed(std::uint8_t speed, std::uint16_t speed_steps) {
    if (speed_steps == 14 || speed_steps == 28) return (speed & 0x0F) <= 1;
    return speed <= 1;
}

bool LayoutOrders::record_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) {
    std::lock_guard lock(mutex_);
    auto [entry, added] = drives_.try_emplace(address, RememberedDrive{address, speed, forward, speed_steps});
    if (!added) {
        if (is_stopping_speed(speed, speed_steps)) forward = entry->second.forward;
        entry->second = RememberedDrive{address, speed, forward, speed_steps};
    }
    return forward;
}

void LayoutOrders::record_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    std::lock_guard lock(mutex_);
    const auto key = std::pair{address, index};
    switch (action) {
        case LocoFunctionAction::On: functions_[key] = true; break;
        case LocoFunctionAction::Off: functions_[key] = false; break;
        case LocoFunctionAction::Toggle:
            if (auto known = functions_.find(key); known != functions_.end()) known->second = !known->second;
            break;
    }
}

void LayoutOrders::record_turnout(std::uint16_t address, std::uint8_t output, bool activate) {
    if (!activate) return;
    std::lock_guard lock(mutex_);
    turnouts_[address] = output;
}

void LayoutOrders::record_power(bool on) {
    std::lock_guard lock(mutex_);
    power_ = on;
}

std::optional<bool> LayoutOrders::power() const {
    std::lock_guard lock(mutex_);
    return power_;
}

std::vector<RememberedDrive> LayoutOrders::drives() const {
    std::lock_guard lock(mutex_);
    std::vector<RememberedDrive> out;
    for (const auto& entry : drives_) out.push_back(entry.second);
    return out;
}

std::vector<RememberedFunction> LayoutOrders::functions() const {
    std::lock_guard lock(mutex_);
    std::vector<RememberedFunction> out;
    for (const auto& [key, on] : functions_) out.push_back({key.first, key.second, on});
    return out;
}

std::vector<RememberedTurnout> LayoutOrders::turnouts() const {
    std::lock_guard lock(mutex_);
    std::vector<RememberedTurnout> out;
    for (const auto& [address, output] : turnouts_) out.push_back({address, output});
    return out;
}

std::vector<RememberedDrive> LayoutOrders::stops_for_moving() const {
    std::lock_guard lock(mutex_);
    std::vector<RememberedDrive> out;
    for (const auto& entry : drives_) {
        const RememberedDrive& drive = entry.second;
        if (!is_stopping_speed(drive.speed, drive.speed_steps)) out.push_back({drive.address, 0, drive.forward, drive.speed_steps});
    }
    return out;
}

std::size_t LayoutOrders::size() const {
    std::lock_guard lock(mutex_);
    return drives_.size() + functions_.size() + turnouts_.size();
}

}  // namespace velmora
