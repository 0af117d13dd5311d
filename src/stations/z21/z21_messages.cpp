/*
 * Packs Z21 LAN datagrams and reads the ones received. Outgoing commands either carry their data
 * directly or wrap an XpressNet frame through lan_x(). For incoming packets, split_z21_datagrams()
 * comes first; its pieces go to the parsers for R-Bus, serial number and flags, or through
 * z21_lan_x_payload() to the readers of locomotive and power state. The parsers return nothing for
 * input that doesn't match, so a datagram can be offered to one after another.
 */
#include "stations/z21/z21_messages.hpp"

#include <algorithm>
#include <variant>

namespace velmora {

namespace {

// The frame must already end in its check byte. The status request 21 24 05 becomes 07 00 40 00 21
// 24 05.
ByteString lan_x(const ByteString& frame) { return z21_datagram(z21_lan_x_id, frame); }

// Reads two bytes unchecked; callers make sure of the size first.
std::uint16_t little_endian_16(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

constexpr std::uint8_t status_short_circuit = 0x04;
constexpr std::uint8_t status_power_off = 0x02;
constexpr std::uint8_t status_emergency_stop = 0x01;

// Several bits can be set at once and the first match wins: status 0x06 is a short circuit, not
// merely power off.
TrackPower power_from_status(std::uint8_t status) {
    if (status & status_short_circuit) return TrackPower::ShortCircuit;
    if (status & status_power_off) return TrackPower::Off;
    if (status & status_emergency_stop) return TrackPower::EmergencyStop;
    return TrackPower::On;
}

}  // namespace

ByteString z21_datagram(std::uint16_t id, std::span<const std::uint8_t> data) {
    const auto length = static_cast<std::uint16_t>(data.size() + 4);
    ByteString out(length);
    out[0] = static_cast<std::uint8_t>(length & 0xFF);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    out[2] = static_cast<std::uint8_t>(id & 0xFF);
    out[3] = static_cast<std::uint8_t>(id >> 8);
    std::copy(data.begin(), data.end(), out.begin() + 4);
    return out;
}

ByteString z21_get_serial_number() { return z21_datagram(z21_get_serial_number_id, {}); }
ByteString z21_get_status() { return lan_x(xpressnet_status_request()); }

ByteString z21_set_broadcast_flags(std::uint32_t flags) {
    // Lowest byte first: flags 3 are sent as 03 00 00 00.
    const std::array<std::uint8_t, 4> data{static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8),
                                           static_cast<std::uint8_t>(flags >> 16),
                                           static_cast<std::uint8_t>(flags >> 24)};
    return z21_datagram(z21_set_broadcast_flags_id, data);
}

ByteString z21_get_broadcast_flags() { return z21_datagram(z21_get_broadcast_flags_id, {}); }

ByteString z21_get_loco_info(std::uint16_t address) {
    std::uint8_t high = static_cast<std::uint8_t>(address >> 8);
    if (address >= z21_long_address_from) high |= 0xC0;
    // The check byte is added by hand here: address 3 gives E3 F0 00 03 10.
    ByteString frame{0xE3, 0xF0, high, static_cast<std::uint8_t>(address & 0xFF)};
    frame.push_back(xpressnet_check(frame));
    return lan_x(frame);
}

ByteString z21_rmbus_getdata(std::uint8_t group) {
    const std::array<std::uint8_t, 1> data{group};
    return z21_datagram(z21_rmbus_getdata_id, data);
}

ByteString z21_logoff() { return z21_datagram(z21_logoff_id, {}); }
ByteString z21_set_track_power(bool on) { return lan_x(xpressnet_track_power(on)); }

ByteString z21_set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) {
    return lan_x(xpressnet_loco_drive(address, speed, forward, speed_steps, z21_long_address_from));
}

ByteString z21_set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    return lan_x(xpressnet_z21_loco_function(address, index, action));
}

ByteString z21_set_turnout(std::uint16_t address, std::uint8_t output, bool activate) {
    return lan_x(xpressnet_z21_accessory(address, output, activate));
}

// The results are views into `packet`, not copies, so its buffer must outlive them and must not be
// refilled while they are in use.
std::vector<std::span<const std::uint8_t>> split_z21_datagrams(std::span<const std::uint8_t> packet) {
    std::vector<std::span<const std::uint8_t>> datagrams;
    while (packet.size() >= 4) {
        const std::uint16_t length = little_endian_16(packet);
        // The lower limit also guarantees progress: a length of 0 would repeat the same position
        // forever.
        if (length < 4 || length > packet.size()) break;
        datagrams.push_back(packet.first(length));
        packet = packet.subspan(length);
    }
    return datagrams;
}

std::optional<RbusGroup> parse_rbus_datachanged(std::span<const std::uint8_t> d) {
    // 15 is four header bytes, the group and ten modules. The exact size keeps the copy below
    // within the array.
    if (d.size() != 15 || little_endian_16(d) != 15 || little_endian_16(d.subspan(2)) != z21_rmbus_datachanged_id) {
        return std::nullopt;
    }
    RbusGroup group;
    group.group = d[4];
    std::copy(d.begin() + 5, d.end(), group.modules.begin());
    return group;
}

std::optional<std::span<const std::uint8_t>> z21_lan_x_payload(std::span<const std::uint8_t> d) {
    // The length field is not compared with the size here; splitting has done that for pieces that
    // come from it. The payload can be empty and remains a view of the caller's bytes.
    if (d.size() < 4 || little_endian_16(d.subspan(2)) != z21_lan_x_id) return std::nullopt;
    return d.subspan(4);
}

namespace {

std::optional<std::uint32_t> value_32(std::span<const std::uint8_t> d, std::uint16_t id) {
    if (d.size() != 8 || little_endian_16(d) != 8 || little_endian_16(d.subspan(2)) != id) return std::nullopt;
    // The top byte is widened to unsigned before its shift, since in a signed int it could reach
    // the sign bit.
    return static_cast<std::uint32_t>(d[4] | (d[5] << 8) | (d[6] << 16)) | (static_cast<std::uint32_t>(d[7]) << 24);
}

std::uint16_t steps_of_code(std::uint8_t code) {
    // Only the low three bits count. The codes 0x10, 0x12 and 0x13 used for driving read back as
    // 14, 28 and 128.
    switch (code & 0x07) {
        case 0: return 14;
        case 2: return 28;
        default: return 128;
    }
}

}  // namespace

std::optional<std::uint32_t> z21_serial_number(std::span<const std::uint8_t> d) {
    return value_32(d, z21_get_serial_number_id);
}

std::optional<std::uint32_t> z21_broadcast_flags(std::span<const std::uint8_t> d) {
    return value_32(d, z21_get_broadcast_flags_id);
}

// EF, address high and low, steps, direction and speed, F0-F4, F5-F12, F13-F20 and, from newer
// firmware on, F21-F28 and more; the check byte last.
std::optional<Z21LocoInfo> z21_loco_info(std::span<const std::uint8_t> p) {
    // Nine bytes are the least that leave p[7] a data byte, with the check in p[8].
    if (p.size() < 9 || p[0] != 0xEF || xpressnet_check(p.first(p.size() - 1)) != p.back()) return std::nullopt;
    Z21LocoInfo info;
    // Strips the long-address mark: C1 2C gives 300.
    info.address = static_cast<std::uint16_t>(((p[1] & 0x3F) << 8) | p[2]);
    info.speed_steps = steps_of_code(p[3]);
    info.forward = (p[4] & 0x80) != 0;
    info.speed = p[4] & 0x7F;
    // In p[5], bit 4 is F0 and bits 0 to 3 are F1 to F4, so F0 moves down and the others up by
    // one: 0x11 becomes binary 11, F0 and F1 on.
    info.functions = ((p[5] >> 4) & 1u) | ((p[5] & 0x0Fu) << 1) | (std::uint32_t{p[6]} << 5) | (std::uint32_t{p[7]} << 13);
    info.known_functions = 21;
    // With a tenth byte, p[8] is data rather than the check. Without it, F21 to F28 stay 0, and
    // known_functions tells that apart from being off.
    if (p.size() >= 10) {
        info.functions |= std::uint32_t{p[8]} << 21;
        info.known_functions = 29;
    }
    return info;
}

std::optional<TrackPower> z21_power_from_lan_x(std::span<const std::uint8_t> payload) {
    // Handled before the general decoder, which would return Unknown for 61 08 69 and lose the
    // short circuit.
    if (payload.size() == 3 && payload[0] == 0x61 && payload[1] == 0x08 &&
        xpressnet_check(payload.first(2)) == payload[2]) {
        return TrackPower::ShortCircuit;
    }
    const auto message = decode_xpressnet_frame(payload);
    // A wrong length or check byte ends here; valid frames of other kinds fall through to the last
    // return.
    if (!message) return std::nullopt;
    if (const auto* broadcast = std::get_if<xpressnet::TrackPowerBroadcast>(&*message)) return broadcast->power;
    if (const auto* status = std::get_if<xpressnet::StationStatus>(&*message)) return power_from_status(status->status);
    return std::nullopt;
}

}  // namespace velmora
