#include "stations/z21/z21_messages.hpp"

#include <algorithm>
#include <variant>

namespace velmora {

namespace {

ByteString lan_x(const ByteString& frame) { return z21_datagram(z21_lan_x_id, frame); }

std::uint16_t little_endian_16(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

constexpr std::uint8_t status_short_circuit = 0x04;
constexpr std::uint8_t status_power_off = 0x02;
constexpr std::uint8_t status_emergency_stop = 0x01;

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
    const std::array<std::uint8_t, 4> data{static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8),
                                           static_cast<std::uint8_t>(flags >> 16),
                                           static_cast<std::uint8_t>(flags >> 24)};
    return z21_datagram(z21_set_broadcast_flags_id, data);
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

std::vector<std::span<const std::uint8_t>> split_z21_datagrams(std::span<const std::uint8_t> packet) {
    std::vector<std::span<const std::uint8_t>> datagrams;
    while (packet.size() >= 4) {
        const std::uint16_t length = little_endian_16(packet);
        if (length < 4 || length > packet.size()) break;
        datagrams.push_back(packet.first(length));
        packet = packet.subspan(length);
    }
    return datagrams;
}

std::optional<RbusGroup> parse_rbus_datachanged(std::span<const std::uint8_t> d) {
    if (d.size() != 15 || little_endian_16(d) != 15 || little_endian_16(d.subspan(2)) != z21_rmbus_datachanged_id) {
        return std::nullopt;
    }
    RbusGroup group;
    group.group = d[4];
    std::copy(d.begin() + 5, d.end(), group.modules.begin());
    return group;
}

std::optional<std::span<const std::uint8_t>> z21_lan_x_payload(std::span<const std::uint8_t> d) {
    if (d.size() < 4 || little_endian_16(d.subspan(2)) != z21_lan_x_id) return std::nullopt;
    return d.subspan(4);
}

std::optional<TrackPower> z21_power_from_lan_x(std::span<const std::uint8_t> payload) {
    if (payload.size() == 3 && payload[0] == 0x61 && payload[1] == 0x08 &&
        xpressnet_check(payload.first(2)) == payload[2]) {
        return TrackPower::ShortCircuit;
    }
    const auto message = decode_xpressnet_frame(payload);
    if (!message) return std::nullopt;
    if (const auto* broadcast = std::get_if<xpressnet::TrackPowerBroadcast>(&*message)) return broadcast->power;
    if (const auto* status = std::get_if<xpressnet::StationStatus>(&*message)) return power_from_status(status->status);
    return std::nullopt;
}

}  // namespace velmora
