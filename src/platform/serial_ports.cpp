#include "platform/serial_ports.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <tuple>

#include "platform/unicode_space.hpp"
#include "platform/utf8.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

enum class PortBus : std::uint8_t { Usb, Other };

struct FoundPort {
    PortBus bus = PortBus::Other;
    SerialPortInfo info;
};

// The whole file as UTF-8 text without surrounding blanks; nothing when it cannot be read.
std::optional<std::string> read_trimmed(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || !is_valid_utf8(text)) return std::nullopt;
    return std::string(trim_unicode_space(text));
}

// A USB id file: one hexadecimal number of at most 16 bits.
bool holds_usb_id(const fs::path& file) {
    const std::optional<std::string> text = read_trimmed(file);
    if (!text || text->empty()) return false;
    std::uint16_t id = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, id, 16);
    return ec == std::errc{} && ptr == end;
}

// The description of the USB device that holds the interface, or nothing when the device's ids
// do not read (the entry is then no USB adapter the list can name).
std::optional<std::optional<std::string>> usb_description(const fs::path& interface_dir) {
    const fs::path device_dir = interface_dir.parent_path();
    if (!holds_usb_id(device_dir / "idVendor") || !holds_usb_id(device_dir / "idProduct")) return std::nullopt;
    std::string description;
    for (const char* name : {"manufacturer", "product"}) {
        const std::optional<std::string> text = read_trimmed(device_dir / name);
        if (!text || text->empty()) continue;
        if (!description.empty()) description += ' ';
        description += *text;
    }
    if (description.empty()) return std::optional<std::string>{};
    return std::optional<std::string>(std::move(description));
}

// The bus that the tty's device hangs off and, for USB, the description; nothing when the entry
// is not a serial port the list shows.
std::optional<FoundPort> classify(const fs::path& entry) {
    std::error_code ec;
    const fs::path device = entry / "device";
    if (!fs::is_directory(device, ec)) return std::nullopt;
    const fs::path device_dir = fs::canonical(device, ec);
    if (ec) return std::nullopt;
    const fs::path subsystem = fs::canonical(device_dir / "subsystem", ec);
    if (ec) return std::nullopt;
    const std::string bus = subsystem.filename().string();
    if (bus == "usb" || bus == "usb-serial") {
        // A usb-serial converter sits one level below its USB interface.
        const fs::path interface_dir = bus == "usb" ? device_dir : device_dir.parent_path();
        auto description = usb_description(interface_dir);
        if (!description) return std::nullopt;
        return FoundPort{PortBus::Usb, {{}, std::move(*description)}};
    }
    if (bus == "pci" || bus == "pnp" || bus == "amba" || bus == "serial-base") return FoundPort{};
    return std::nullopt;
}

}  // namespace

std::vector<SerialPortInfo> list_serial_ports(const SerialPortRoots& roots) {
    std::vector<FoundPort> found;
    std::error_code ec;
    fs::directory_iterator it(roots.tty_class, ec);
    if (ec) return {};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return {};
        const std::string name = it->path().filename().string();
        if (!is_valid_utf8(name)) continue;
        // Bluetooth ports have no device directory worth reading.
        std::optional<FoundPort> port = name.starts_with("rfcomm") ? FoundPort{} : classify(it->path());
        if (!port) continue;
        const fs::path node = roots.devices / name;
        std::error_code node_error;
        if (!fs::exists(node, node_error)) continue;
        port->info.path = node.string();
        found.push_back(std::move(*port));
    }
    if (ec) return {};
    std::ranges::sort(found, [](const FoundPort& a, const FoundPort& b) {
        return std::tie(a.bus, a.info.path) < std::tie(b.bus, b.info.path);
    });
    std::vector<SerialPortInfo> ports;
    ports.reserve(found.size());
    for (FoundPort& port : found) ports.push_back(std::move(port.info));
    return ports;
}

}  // namespace velmora
