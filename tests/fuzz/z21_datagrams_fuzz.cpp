// Z21 datagrams as they arrive in one UDP packet: no crash, no hang, no sanitizer report. Beyond
// that the fuzzer checks what the driver relies on:
//  - the datagrams split from a packet lie inside it, one after the other, each as long as its
//    own length field says;
//  - an R-Bus report names group and modules from the datagram's own bytes;
//  - a LAN_X payload is the datagram's data, and its power state, if any, is a known one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "stations/xpressnet/xpressnet_messages.hpp"
#include "stations/z21/z21_messages.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::size_t length_field(std::span<const std::uint8_t> datagram) {
    return static_cast<std::size_t>(datagram[0]) | (static_cast<std::size_t>(datagram[1]) << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::span<const std::uint8_t> packet(data, size);
    const std::uint8_t* next = packet.data();
    for (const auto datagram : split_z21_datagrams(packet)) {
        check(datagram.data() == next);
        check(datagram.size() >= 4 && length_field(datagram) == datagram.size());
        next = datagram.data() + datagram.size();
        check(next <= packet.data() + packet.size());
        if (const auto rbus = parse_rbus_datachanged(datagram)) {
            check(datagram.size() == 15 && rbus->group == datagram[4]);
            for (std::size_t i = 0; i < rbus->modules.size(); ++i) check(rbus->modules[i] == datagram[5 + i]);
        }
        if (const auto payload = z21_lan_x_payload(datagram)) {
            check(payload->data() == datagram.data() + 4 && payload->size() == datagram.size() - 4);
            if (const auto power = z21_power_from_lan_x(*payload)) check(*power <= TrackPower::EmergencyStop);
            (void)decode_xpressnet_frame(*payload);
        }
    }
    return 0;
}
