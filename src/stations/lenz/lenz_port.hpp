#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/serial_port.hpp"

namespace velmora {

// The line to a Lenz interface as the driver's thread uses it. The real one is a serial port;
// tests put a scripted interface behind it.
class LenzPort {
public:
    virtual ~LenzPort() = default;
    // Writes the bytes and waits until they have left; errors are the system's texts.
    virtual std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) = 0;
    // Waits at most a few milliseconds for bytes.
    virtual std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buffer) = 0;
};

using LenzPortOpener = std::function<std::expected<std::unique_ptr<LenzPort>, std::string>()>;

inline constexpr int lenz_baud = 57600;

// Opens the serial device at 57600 baud, 8N1, raw and exclusive.
LenzPortOpener serial_lenz_port(std::string path);

}  // namespace velmora
