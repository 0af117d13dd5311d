#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace velmora {

enum class SerialReadFailure : std::uint8_t { TimedOut, Other };

struct SerialReadError {
    SerialReadFailure kind = SerialReadFailure::Other;
    std::string text;
};

// A serial line in raw mode, 8 data bits, no parity, one stop bit, no flow control, held
// exclusively: TIOCEXCL keeps other openers out, but not root, so an advisory lock guards it
// as well.
class SerialPort {
public:
    // Errors are the system's texts.
    static std::expected<SerialPort, std::string> open(const std::string& path, int baud);

    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Writes every byte and waits until they have left.
    std::expected<void, std::string> write_all(std::span<const std::uint8_t> bytes);
    // Waits at most `timeout` for bytes; 0 means the other side hung up.
    std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);

private:
    explicit SerialPort(int fd) : fd_(fd) {}
    void close();

    int fd_ = -1;
};

}  // namespace velmora
