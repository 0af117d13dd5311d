#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/command_station.hpp"
#include "stations/driver_support.hpp"
#include "stations/xpressnet/xpressnet_messages.hpp"

namespace velmora {

// Datagram ids of the Z21 LAN protocol.
inline constexpr std::uint16_t z21_get_serial_number_id = 0x10;
inline constexpr std::uint16_t z21_logoff_id = 0x30;
inline constexpr std::uint16_t z21_lan_x_id = 0x40;
inline constexpr std::uint16_t z21_set_broadcast_flags_id = 0x50;
inline constexpr std::uint16_t z21_get_broadcast_flags_id = 0x51;
inline constexpr std::uint16_t z21_rmbus_datachanged_id = 0x80;
inline constexpr std::uint16_t z21_rmbus_getdata_id = 0x81;

// What the station broadcasts to us: its own state changes, and R-Bus feedback when someone
// listens for sensors.
inline constexpr std::uint32_t z21_flags_basic = 0x00000001;
inline constexpr std::uint32_t z21_flags_with_rbus = 0x00000003;

// One datagram: its whole length and its id, both little-endian, then the data.
ByteString z21_datagram(std::uint16_t id, std::span<const std::uint8_t> data);

ByteString z21_get_serial_number();
ByteString z21_get_status();
ByteString z21_set_broadcast_flags(std::uint32_t flags);
ByteString z21_get_broadcast_flags();
ByteString z21_rmbus_getdata(std::uint8_t group);
ByteString z21_get_loco_info(std::uint16_t address);
ByteString z21_logoff();
ByteString z21_set_track_power(bool on);
ByteString z21_set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps);
ByteString z21_set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action);
// `address` counts from 1.
ByteString z21_set_turnout(std::uint16_t address, std::uint8_t output, bool activate);

// The datagrams of one received packet, in order. Splitting stops at a length field below 4 or
// beyond the bytes left; what came before still counts.
std::vector<std::span<const std::uint8_t>> split_z21_datagrams(std::span<const std::uint8_t> packet);

// One R-Bus group: ten feedback modules of eight inputs, bit 0 being input 1.
struct RbusGroup {
    std::uint8_t group = 0;
    std::array<std::uint8_t, 10> modules{};
    bool operator==(const RbusGroup&) const = default;
};
std::optional<RbusGroup> parse_rbus_datachanged(std::span<const std::uint8_t> datagram);

// The XpressNet frame a LAN_X datagram carries.
std::optional<std::span<const std::uint8_t>> z21_lan_x_payload(std::span<const std::uint8_t> datagram);

// The 32-bit value of a station's answer to the serial-number or the broadcast-flags question.
std::optional<std::uint32_t> z21_serial_number(std::span<const std::uint8_t> datagram);
std::optional<std::uint32_t> z21_broadcast_flags(std::span<const std::uint8_t> datagram);

// What the station says it drives for one locomotive (LAN_X_LOCO_INFO).
struct Z21LocoInfo {
    std::uint16_t address = 0;
    std::uint16_t speed_steps = 128;  // 14, 28 or 128
    bool forward = true;
    std::uint8_t speed = 0;  // the speed byte without the direction, in the speed steps' coding
    // F0 to F28 where the reply carries them, bit n being Fn.
    std::uint32_t functions = 0;
    std::uint8_t known_functions = 0;  // how many of F0.. the reply carries
    bool operator==(const Z21LocoInfo&) const = default;
};
std::optional<Z21LocoInfo> z21_loco_info(std::span<const std::uint8_t> payload);

// The power state a LAN_X payload announces, if any: the power broadcasts, the station's status
// byte and the station's own short-circuit broadcast 61 08.
std::optional<TrackPower> z21_power_from_lan_x(std::span<const std::uint8_t> payload);

}  // namespace velmora
