/*
 * Puts a serial port behind the LenzPort interface and returns an opener, so the device is touched
 * only when the driver calls it, and each successful call gives the caller its own new port.
 */
#include "stations/lenz/lenz_port.hpp"

#include <utility>

namespace velmora {

namespace {

// The driver loop comes round this often, so a read never waits longer.
constexpr std::chrono::milliseconds read_timeout{10};

class SerialLenzPort final : public LenzPort {
public:
    explicit SerialLenzPort(SerialPort port) : port_(std::move(port)) {}
    std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) override {
        return port_.write_all(bytes);
    }
    std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buffer) override {
        // Reads and sends share the driver's thread, so a longer wait here would also hold back
        // the next order.
        return port_.read(buffer, read_timeout);
    }

private:
    SerialPort port_;
};

}  // namespace

LenzPortOpener serial_lenz_port(std::string path) {
    // Keeps its own path, because the driver calls it again whenever the port is gone.
    return [path = std::move(path)]() -> std::expected<std::unique_ptr<LenzPort>, std::string> {
        auto port = SerialPort::open(path, lenz_baud);
        if (!port) return std::unexpected(std::move(port.error()));
        return std::make_unique<SerialLenzPort>(std::move(*port));
    };
}

}  // namespace velmora
