#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// One serial port the machine has, as the station settings offer it.
struct SerialPortInfo {
    std::string path;                        // the device node, "/dev/ttyUSB0"
    std::optional<std::string> description;  // maker and product of a USB adapter
    bool operator==(const SerialPortInfo&) const = default;
};

// Where the kernel describes its terminals and where their device nodes live. Tests point both
// at trees of their own.
struct SerialPortRoots {
    std::filesystem::path tty_class = "/sys/class/tty";
    std::filesystem::path devices = "/dev";
};

// The serial ports of the tty class that have a device node: USB adapters first, then the
// machine's own ports (and Bluetooth ones), each group by path. Terminals of other buses are
// left out. A directory that cannot be read whole gives an empty list.
std::vector<SerialPortInfo> list_serial_ports(const SerialPortRoots& roots = {});

}  // namespace velmora
