/*
 * Builds and reads XpressNet frames: a header whose low four bits count the data bytes, then the
 * data, then an XOR check byte. The builders compute their fields and hand the bytes to frame(),
 * which appends the check. Decoding goes the other way: length and check are tested first, and
 * only then do header and data select a message type. Nothing is kept between calls, so the
 * functions can run on several threads at once.
 */
#include "stations/xpressnet/xpressnet_messages.hpp"

#include <initializer_list>

namespace velmora {

namespace {

// The check is computed before it is appended, so it covers header and data only: 21 24 becomes 21
// 24 05.
ByteString frame(std::initializer_list<std::uint8_t> bytes) {
    ByteString out(bytes);
    out.push_back(xpressnet_check(out));
    return out;
}

std::uint8_t speed_step_code(std::uint16_t speed_steps) {
    switch (speed_steps) {
        case 14: return 0x10;
        case 28: return 0x12;
        default: return 0x13;
    }
}

// Wire address of an accessory: one below the caller's, never below 0.
std::uint16_t accessory_index(std::uint16_t address) { return address == 0 ? 0 : static_cast<std::uint16_t>(address - 1); }

// Takes a frame already checked for length and XOR. An empty result means only that the pair has
// no type of its own; the caller then reports Unknown.
std::optional<XpressNetMessage> decode_short(std::uint8_t header, std::uint8_t data) {
    using namespace xpressnet;
    if (header == 0x01) {
        if (data == 0x04) return Acknowledged{};
        // Under header 01, every code except 04 counts as an interface error, and the code is
        // passed on.
        return InterfaceError{data};
    }
    if (header == 0x81 && data == 0x00) return TrackPowerBroadcast{TrackPower::EmergencyStop};
    if (header != 0x61) return std::nullopt;
    switch (data) {
        case 0x00: return TrackPowerBroadcast{TrackPower::Off};
        case 0x01: return TrackPowerBroadcast{TrackPower::On};
        case 0x02: return ServiceMode{};
        case 0x81: return Busy{};
        case 0x82: return NotSupported{};
        default: return std::nullopt;
    }
}

}  // namespace

std::uint8_t xpressnet_check(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

LocoAddressBytes loco_address_bytes(std::uint16_t address, std::uint16_t long_from) {
    auto high = static_cast<std::uint8_t>(address >> 8);
    // The limit decides the form: address 100 gives C0 64 with a limit of 100, but 00 64 with 128.
    // Address 300 gives C1 2C with either.
    if (address >= long_from) high |= 0xC0;
    return {high, static_cast<std::uint8_t>(address & 0xFF)};
}

ByteString xpressnet_track_power(bool on) { return frame({0x21, static_cast<std::uint8_t>(on ? 0x81 : 0x80)}); }

ByteString xpressnet_status_request() { return frame({0x21, 0x24}); }

ByteString xpressnet_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps,
                                std::uint16_t long_from) {
    const auto a = loco_address_bytes(address, long_from);
    // Bit 7 is the direction, so the speed is cut to seven bits; a larger value would otherwise
    // flip the direction.
    const auto v = static_cast<std::uint8_t>((speed & 0x7F) | (forward ? 0x80 : 0x00));
    return frame({0xE4, speed_step_code(speed_steps), a.high, a.low, v});
}

ByteString xpressnet_z21_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    const auto a = loco_address_bytes(address, z21_long_address_from);
    // The top two bits hold the action and stay 0 for off: toggling F5 gives 0x85.
    std::uint8_t f = index & 0x3F;
    if (action == LocoFunctionAction::On) f |= 0x40;
    if (action == LocoFunctionAction::Toggle) f |= 0x80;
    return frame({0xE4, 0xF8, a.high, a.low, f});
}

std::optional<FunctionGroup> function_group_of(std::uint8_t index) {
    // F0 sits in bit 4, above F1 to F4 in bits 0 to 3. The other groups count up from bit 0, so
    // F10 is bit 1 of group 0x22.
    if (index == 0) return FunctionGroup{0x20, 4};
    if (index <= 4) return FunctionGroup{0x20, static_cast<std::uint8_t>(index - 1)};
    if (index <= 8) return FunctionGroup{0x21, static_cast<std::uint8_t>(index - 5)};
    if (index <= 12) return FunctionGroup{0x22, static_cast<std::uint8_t>(index - 9)};
    if (index <= 20) return FunctionGroup{0x23, static_cast<std::uint8_t>(index - 13)};
    if (index <= 28) return FunctionGroup{0x28, static_cast<std::uint8_t>(index - 21)};
    return std::nullopt;
}

ByteString xpressnet_function_group(std::uint16_t address, std::uint8_t group_code, std::uint8_t states,
                                    std::uint16_t long_from) {
    const auto a = loco_address_bytes(address, long_from);
    return frame({0xE4, group_code, a.high, a.low, states});
}

ByteString xpressnet_function_state_request(std::uint16_t address, bool high, std::uint16_t long_from) {
    const auto a = loco_address_bytes(address, long_from);
    return frame({0xE3, static_cast<std::uint8_t>(high ? 0x09 : 0x00), a.high, a.low});
}

ByteString xpressnet_z21_accessory(std::uint16_t address, std::uint8_t output, bool activate) {
    const std::uint16_t a = accessory_index(address);
    // Only the lowest bit of `output` counts. Address 300, output 1, activated, gives the data
    // bytes 01 2B 89.
    const auto d = static_cast<std::uint8_t>(0x80 | (activate ? 0x08 : 0x00) | (output & 1));
    return frame({0x53, static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a & 0xFF), d});
}

std::optional<ByteString> xpressnet_accessory(std::uint16_t address, std::uint8_t output, bool activate) {
    // 1024 is the last address whose index fits: 1023 >> 2 is 255, a full byte.
    if (address == 0 || address > 1024) return std::nullopt;
    const auto a = static_cast<std::uint16_t>(address - 1);
    // The index is split: its upper bits go into the byte before, its lower two into bits 1 and 2
    // here. Address 300 has index 299, so output 1, activated, gives 4A 8F.
    const auto d = static_cast<std::uint8_t>(0x80 | (activate ? 0x08 : 0x00) | ((a & 3) << 1) | (output & 1));
    return frame({0x52, static_cast<std::uint8_t>(a >> 2), d});
}

ByteString xpressnet_feedback_request(std::uint8_t module, bool upper) {
    return frame({0x42, static_cast<std::uint8_t>(module & 0x7F), static_cast<std::uint8_t>(upper ? 0x81 : 0x80)});
}

ByteString xpressnet_interface_address(std::uint8_t address) { return frame({0xF2, 0x01, address}); }

std::optional<XpressNetMessage> decode_xpressnet_frame(std::span<const std::uint8_t> f) {
    using namespace xpressnet;
    // The size test comes first so that f[0] exists. The extra 2 stands for the header and the
    // check byte.
    if (f.size() < 2 || f.size() != static_cast<std::size_t>(f[0] & 0x0F) + 2) return std::nullopt;
    if (xpressnet_check(f.first(f.size() - 1)) != f.back()) return std::nullopt;

    if (f.size() == 3) {
        if (auto message = decode_short(f[0], f[1])) return message;
    }
    if (f.size() == 4) {
        if (f[0] == 0xF2 && f[1] == 0x01) return InterfaceAddress{f[2]};
        if (f[0] == 0x62 && f[1] == 0x22) return StationStatus{f[2]};
    }
    if (f.size() % 2 == 0 && f.size() >= 4 && (f[0] >> 4) == 0x4) {
        Feedback feedback;
        // Stops before the check byte: in a four-byte frame only bytes 1 and 2 form a pair.
        for (std::size_t i = 1; i + 1 < f.size(); i += 2) feedback.pairs.push_back({f[i], f[i + 1]});
        return feedback;
    }
    if (f.size() == 5 && f[0] == 0xE3) {
        if (f[1] == 0x52) return FunctionStatusHigh{f[2], f[3]};
        if (f[1] == 0x40) return LocoTaken{f[2], f[3]};
    }
    // Bytes 1 and 2 are dropped and the message has no address, so the caller must know which
    // locomotive the answer concerns.
    if (f.size() == 6 && f[0] == 0xE4) return LocoInfo{f[3], f[4]};
    return Unknown{};
}

}  // namespace velmora
