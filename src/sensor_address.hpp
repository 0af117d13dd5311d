/*
 * Describes where a sensor input sits on one of four buses. Each form is its own struct of two
 * bytes, so the variant's active alternative tells the bus, and two addresses are equal only when
 * the bus and both numbers match.
 */
#pragma once

#include <cstdint>
#include <variant>

namespace velmora {

// The hardware address of a sensor input, one form per bus.
struct WioAddress {
    std::uint8_t node = 0;
    std::uint8_t pin = 0;
    bool operator==(const WioAddress&) const = default;
};
struct RBusAddress {
    std::uint8_t address = 0;
    std::uint8_t input = 0;
    bool operator==(const RBusAddress&) const = default;
};
struct S88Address {
    std::uint8_t module = 0;
    std::uint8_t port = 0;
    bool operator==(const S88Address&) const = default;
};
struct RsAddress {
    std::uint8_t module = 0;
    std::uint8_t input = 0;
    bool operator==(const RsAddress&) const = default;
};

using SensorAddress = std::variant<WioAddress, RBusAddress, S88Address, RsAddress>;

}  // namespace velmora
