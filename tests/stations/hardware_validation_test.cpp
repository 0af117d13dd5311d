/*
 * Runs a table of station lists through validate_hardware_config and compares the whole optional
 * message it returns, so key, parameter name and value must match together. Small builders make
 * the configurations and the expected message. Their default ports are accepted ones, which leaves
 * the field named in a row as the one on trial. The last three rows give a list two faults at once
 * and so fix the order of the checks.
 */
#include "stations/hardware_validation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

CommandStationConfig z21(std::string id, std::string host, std::uint16_t port = 21105) {
    return {std::move(id), Z21Endpoint{std::move(host), port}};
}
CommandStationConfig ecos(std::string id, std::string host, std::uint16_t port = 15471) {
    return {std::move(id), EcosEndpoint{std::move(host), port}};
}
// Passing 0 as the address makes an optional that holds 0, which is refused; leaving the argument
// out gives an unset one, which is accepted.
CommandStationConfig lenz(std::string id, std::string serial_port, std::optional<std::uint8_t> address = {}) {
    return {std::move(id), LenzEndpoint{std::move(serial_port), address}};
}

I18nMessage message(std::string key, std::string param = {}, std::string value = {}) {
    I18nMessage m{std::move(key), {}};
    // The name of the parameter decides, not its value: an empty host is still reported as "host"
    // with an empty value, and a test on the value would lose it.
    if (!param.empty()) m.params.emplace(std::move(param), std::move(value));
    return m;
}

TEST(ValidateHardwareConfig, RefusesTheFirstFaultStationByStation) {
    struct Case {
        const char* what;
        std::vector<CommandStationConfig> stations;
        // No value means the list is accepted.
        std::optional<I18nMessage> refusal;
    };
    // A host is refused for a space anywhere, U+00A0 and U+3000 included, while a serial port is
    // refused for one at either end but may hold one inside. Limits are tried at their edges: port
    // 0 is refused and 1 and 65535 pass; addresses 0 and 32 are refused and 1 and 31 pass.
    const std::vector<Case> cases = {
        {"no station", {}, message("hardware.error.no_station")},
        {"one Z21", {z21("z21", "192.168.0.111")}, std::nullopt},
        {"ids differing in case", {z21("a", "h"), ecos("A", "h")}, std::nullopt},
        {"duplicate id", {z21("a", "h"), lenz("a", "/dev/ttyUSB0")}, message("hardware.error.duplicate_id", "id", "a")},
        {"empty host", {z21("a", "")}, message("hardware.error.invalid_host", "host", "")},
        {"leading space", {ecos("a", " h")}, message("hardware.error.invalid_host", "host", " h")},
        {"trailing tab", {z21("a", "h\t")}, message("hardware.error.invalid_host", "host", "h\t")},
        {"space inside", {z21("a", "my host")}, message("hardware.error.invalid_host", "host", "my host")},
        {"no-break space inside", {z21("a", "h\u00A0x")}, message("hardware.error.invalid_host", "host", "h\u00A0x")},
        {"ideographic space", {z21("a", "h\u3000")}, message("hardware.error.invalid_host", "host", "h\u3000")},
        {"port 0", {ecos("a", "h", 0)}, message("hardware.error.invalid_port", "port", "0")},
        {"ports 1 and 65535", {z21("a", "h", 1), ecos("b", "h", 65535)}, std::nullopt},
        {"empty serial port", {lenz("l", "")}, message("hardware.error.invalid_serial_port", "port", "")},
        {"spaces only", {lenz("l", "   ")}, message("hardware.error.invalid_serial_port", "port", "   ")},
        {"leading space", {lenz("l", " /dev/ttyUSB0")},
         message("hardware.error.invalid_serial_port", "port", " /dev/ttyUSB0")},
        {"trailing no-break space", {lenz("l", "/dev/ttyUSB0\u00A0")},
         message("hardware.error.invalid_serial_port", "port", "/dev/ttyUSB0\u00A0")},
        {"space inside a serial port", {lenz("l", "/dev/serial/by-id/usb Lenz")}, std::nullopt},
        {"address 0", {lenz("l", "/dev/ttyUSB0", 0)},
         message("hardware.error.invalid_xpressnet_address", "address", "0")},
        {"address 32", {lenz("l", "/dev/ttyUSB0", 32)},
         message("hardware.error.invalid_xpressnet_address", "address", "32")},
        {"addresses 1, 31 and unset", {lenz("a", "p", 1), lenz("b", "p", 31), lenz("c", "p")}, std::nullopt},
        {"the first station is examined whole first", {z21("a", " h"), z21("a", "h")},
         message("hardware.error.invalid_host", "host", " h")},
        {"host before port", {z21("a", "", 0)}, message("hardware.error.invalid_host", "host", "")},
        {"serial port before address", {lenz("l", "", 0)}, message("hardware.error.invalid_serial_port", "port", "")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validate_hardware_config(c.stations), c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace velmora
