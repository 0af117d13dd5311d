#include "platform/serial_ports.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A small copy of the kernel's sysfs layout: buses, device directories, the tty class whose
// entries are symbolic links into the devices, and a /dev with the nodes that exist.
class FakeSysfs {
public:
    FakeSysfs() {
        for (const char* bus : {"usb", "usb-serial", "pci", "pnp", "platform"}) fs::create_directories(root / "bus" / bus);
        fs::create_directories(root / "class/tty");
        fs::create_directories(root / "dev");
    }

    // A USB device directory with the given files; an empty text writes no file.
    fs::path usb_device(const std::string& name, const std::string& vendor, const std::string& product_id,
                        const std::string& manufacturer, const std::string& product) {
        const fs::path dir = root / "devices/usb1" / name;
        fs::create_directories(dir);
        write_if(dir / "idVendor", vendor);
        write_if(dir / "idProduct", product_id);
        write_if(dir / "manufacturer", manufacturer);
        write_if(dir / "product", product);
        return dir;
    }

    // A directory under `parent` that belongs to `bus`.
    fs::path bus_directory(const fs::path& parent, const std::string& name, const std::string& bus) {
        const fs::path dir = parent / name;
        fs::create_directories(dir);
        fs::create_directory_symlink(root / "bus" / bus, dir / "subsystem");
        return dir;
    }

    // A tty whose device is `device` (none for a class entry without one), listed in the class
    // directory as a link, and its node in /dev when `node` says so.
    void tty(const std::string& name, const fs::path& device, bool node = true) {
        const fs::path dir = root / "devices/virtual/tty" / name;
        fs::create_directories(dir);
        if (!device.empty()) fs::create_directory_symlink(device, dir / "device");
        fs::create_directory_symlink(dir, root / "class/tty" / name);
        if (node) fixtures::write_text_file(root / "dev" / name, "");
    }

    // A USB adapter behind a usb-serial converter: interface 1-1:1.0, converter port below it.
    void usb_serial_adapter(const std::string& tty_name, const fs::path& usb_device) {
        const fs::path interface = bus_directory(usb_device, usb_device.filename().string() + ":1.0", "usb");
        tty(tty_name, bus_directory(interface, tty_name, "usb-serial"));
    }

    // A USB modem whose tty hangs straight off the USB interface.
    void usb_acm(const std::string& tty_name, const fs::path& usb_device) {
        tty(tty_name, bus_directory(usb_device, usb_device.filename().string() + ":1.0", "usb"));
    }

    std::string dev(const std::string& name) const { return (root / "dev" / name).string(); }
    std::vector<SerialPortInfo> list() const { return list_serial_ports({root / "class/tty", root / "dev"}); }

    fixtures::TempDir temp;
    fs::path root = temp.path();

private:
    static void write_if(const fs::path& file, const std::string& text) {
        if (!text.empty()) fixtures::write_text_file(file, text);
    }
};

TEST(ListSerialPorts, ListsUsbAdaptersFirstWithTheirDescriptionThenTheMachinesPorts) {
    FakeSysfs sys;
    sys.usb_serial_adapter("ttyUSB1", sys.usb_device("1-2", "0403\n", "6001\n", " FTDI \n", "FT232R USB UART\n"));
    sys.usb_serial_adapter("ttyUSB0", sys.usb_device("1-1", "10c4", "ea60", "", "CP2102 USB to UART"));
    sys.usb_acm("ttyACM0", sys.usb_device("1-3", "2341", "0043", "", ""));
    sys.tty("ttyS0", sys.bus_directory(sys.root / "devices/pnp0", "00:05", "pnp"));
    sys.tty("ttyS1", sys.bus_directory(sys.root / "devices/pci0000:00", "0000:00:16.3", "pci"));
    sys.tty("rfcomm0", {});

    const std::vector<SerialPortInfo> expected = {
        {sys.dev("ttyACM0"), std::nullopt},
        {sys.dev("ttyUSB0"), "CP2102 USB to UART"},
        {sys.dev("ttyUSB1"), "FTDI FT232R USB UART"},
        {sys.dev("rfcomm0"), std::nullopt},
        {sys.dev("ttyS0"), std::nullopt},
        {sys.dev("ttyS1"), std::nullopt},
    };
    EXPECT_EQ(sys.list(), expected);
}

TEST(ListSerialPorts, LeavesOutWhatIsNoUsableSerialPort) {
    FakeSysfs sys;
    sys.tty("tty0", {});                                                                  // a console, no device
    sys.tty("ttyP0", sys.bus_directory(sys.root / "devices/platform", "serial8250", "platform"));  // unknown bus
    sys.tty("ttyS2", sys.bus_directory(sys.root / "devices/pnp0", "00:06", "pnp"), false);        // no /dev node
    sys.usb_serial_adapter("ttyUSB0", sys.usb_device("1-1", "1ffff", "6001", "Big", "Id"));         // 17 bits
    sys.usb_serial_adapter("ttyUSB1", sys.usb_device("1-2", "0403", "", "No", "Product id"));      // file missing
    sys.usb_serial_adapter("ttyUSB2", sys.usb_device("1-3", "0x403", "6001", "Not", "Hex"));       // prefix
    sys.usb_serial_adapter("ttyUSB3", sys.usb_device("1-4", " ffff\n", "0", "", "Edge"));           // accepted

    const std::vector<SerialPortInfo> expected = {{sys.dev("ttyUSB3"), "Edge"}};
    EXPECT_EQ(sys.list(), expected);
}

TEST(ListSerialPorts, AnUnreadableClassDirectoryGivesNoPorts) {
    fixtures::TempDir temp;
    EXPECT_TRUE(list_serial_ports({temp / "missing", temp.path()}).empty());
}

}  // namespace
}  // namespace velmora
