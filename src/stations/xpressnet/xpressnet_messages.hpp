#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "model/command_station.hpp"

namespace velmora {

using ByteString = std::vector<std::uint8_t>;

// XOR of every byte: appended to a frame, it makes the XOR of the whole frame zero.
std::uint8_t xpressnet_check(std::span<const std::uint8_t> bytes);

// Locomotive addresses from here on are long ones, with 0xC0 in their high byte. The two
// stations draw the line in different places.
inline constexpr std::uint16_t z21_long_address_from = 128;
inline constexpr std::uint16_t lenz_long_address_from = 100;

struct LocoAddressBytes {
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    bool operator==(const LocoAddressBytes&) const = default;
};
LocoAddressBytes loco_address_bytes(std::uint16_t address, std::uint16_t long_from);

// Every builder returns a whole frame, its check byte included.
ByteString xpressnet_track_power(bool on);
ByteString xpressnet_status_request();
// 14 and 28 speed steps have their own codes; any other count drives with 128.
ByteString xpressnet_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps,
                                std::uint16_t long_from);
// The Z21's own function order, which can also toggle.
ByteString xpressnet_z21_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action);

// The group that holds a function in the classic form, and its bit in the group's byte; none
// above F28.
struct FunctionGroup {
    std::uint8_t code = 0;
    std::uint8_t bit = 0;
    bool operator==(const FunctionGroup&) const = default;
};
std::optional<FunctionGroup> function_group_of(std::uint8_t index);
// The states of one whole group of functions.
ByteString xpressnet_function_group(std::uint16_t address, std::uint8_t group_code, std::uint8_t states,
                                    std::uint16_t long_from);
// Asks for the states of F0..F12 or, with `high`, F13..F28.
ByteString xpressnet_function_state_request(std::uint16_t address, bool high, std::uint16_t long_from);

// Accessory addresses count from 1 on the caller's side and from 0 on the wire; 0 is sent as 0.
ByteString xpressnet_z21_accessory(std::uint16_t address, std::uint8_t output, bool activate);
// The bus form reaches only addresses 1 to 1024: nothing for others.
std::optional<ByteString> xpressnet_accessory(std::uint16_t address, std::uint8_t output, bool activate);
// Inputs 1-4 of the module (`upper` false) or 5-8.
ByteString xpressnet_feedback_request(std::uint8_t module, bool upper);
// Sets the interface's bus address; `interface_address_query` only reads it.
inline constexpr std::uint8_t interface_address_query = 0x20;
ByteString xpressnet_interface_address(std::uint8_t address);

namespace xpressnet {
struct TrackPowerBroadcast {
    TrackPower power = TrackPower::Off;
    bool operator==(const TrackPowerBroadcast&) const = default;
};
struct ServiceMode {
    bool operator==(const ServiceMode&) const = default;
};
struct StationStatus {
    std::uint8_t status = 0;
    bool operator==(const StationStatus&) const = default;
};
struct FeedbackPair {
    std::uint8_t address = 0;
    std::uint8_t data = 0;
    bool operator==(const FeedbackPair&) const = default;
};
struct Feedback {
    std::vector<FeedbackPair> pairs;
    bool operator==(const Feedback&) const = default;
};
struct LocoInfo {
    std::uint8_t functions_a = 0;
    std::uint8_t functions_b = 0;
    bool operator==(const LocoInfo&) const = default;
};
struct FunctionStatusHigh {
    std::uint8_t f13_f20 = 0;
    std::uint8_t f21_f28 = 0;
    bool operator==(const FunctionStatusHigh&) const = default;
};
struct LocoTaken {
    std::uint8_t address_high = 0;
    std::uint8_t address_low = 0;
    bool operator==(const LocoTaken&) const = default;
};
struct Busy {
    bool operator==(const Busy&) const = default;
};
struct NotSupported {
    bool operator==(const NotSupported&) const = default;
};
struct Acknowledged {
    bool operator==(const Acknowledged&) const = default;
};
struct InterfaceError {
    std::uint8_t code = 0;
    bool operator==(const InterfaceError&) const = default;
};
struct InterfaceAddress {
    std::uint8_t address = 0;
    bool operator==(const InterfaceAddress&) const = default;
};
struct Unknown {
    bool operator==(const Unknown&) const = default;
};
}  // namespace xpressnet

using XpressNetMessage =
    std::variant<xpressnet::TrackPowerBroadcast, xpressnet::ServiceMode, xpressnet::StationStatus, xpressnet::Feedback,
                 xpressnet::LocoInfo, xpressnet::FunctionStatusHigh, xpressnet::LocoTaken, xpressnet::Busy,
                 xpressnet::NotSupported, xpressnet::Acknowledged, xpressnet::InterfaceError,
                 xpressnet::InterfaceAddress, xpressnet::Unknown>;

// Exactly one frame in; nothing when its length or check byte is wrong. A frame that checks but
// means nothing here is Unknown.
std::optional<XpressNetMessage> decode_xpressnet_frame(std::span<const std::uint8_t> frame);

}  // namespace velmora
