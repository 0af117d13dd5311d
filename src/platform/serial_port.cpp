/*
 * Opens a serial line, sets it to raw bytes and moves data through it. Opening takes the file lock
 * and the exclusive flag before it touches the line settings, so a port locked by another program
 * keeps its configuration. The descriptor is non-blocking: reads and writes wait in poll, and
 * errno values come back as text or as a kind of read failure. Each object owns its descriptor,
 * with -1 for none.
 */
#include "platform/serial_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// How long a write may wait for room in the line's buffer before it counts as failed.
constexpr int write_wait_ms = 1000;

std::string system_text(int error) { return std::strerror(error); }

speed_t baud_constant(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        // B0 asks for a hang-up rather than a speed, so it can stand for a rate outside the list.
        default: return B0;
    }
}

std::expected<void, std::string> configure_raw(int fd, int baud) {
    const speed_t speed = baud_constant(baud);
    if (speed == B0) return std::unexpected(std::string("unsupported baud rate"));
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return std::unexpected(system_text(errno));
    ::cfmakeraw(&settings);
    // The size bits are cleared before CS8 sets them; the line ends up with eight data bits, no
    // parity, one stop bit and no flow control.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With both at zero a read returns at once with whatever is there, which leaves the waiting to
    // poll.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) {
        return std::unexpected(system_text(errno));
    }
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) return std::unexpected(system_text(errno));
    // Whatever waited on the line before it was raw is not ours.
    ::tcflush(fd, TCIOFLUSH);
    return {};
}

}  // namespace

std::expected<SerialPort, std::string> SerialPort::open(const std::string& path, int baud) {
    // O_NOCTTY keeps the line from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting for a carrier.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(system_text(errno));
    // The object owns the descriptor from here, so each early return below closes it.
    SerialPort port(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) return std::unexpected(std::string("the port is in use by another program"));
        return std::unexpected(system_text(error));
    }
    // flock binds only programs that ask for the lock; this flag makes further unprivileged opens
    // of the line fail.
    if (::ioctl(fd, TIOCEXCL) != 0) return std::unexpected(system_text(errno));
    if (auto configured = configure_raw(fd, baud); !configured) return std::unexpected(configured.error());
    return port;
}

SerialPort::SerialPort(SerialPort&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SerialPort::~SerialPort() { close(); }

void SerialPort::close() {
    if (fd_ < 0) return;
    // The exclusive flag can outlive this descriptor on a line that someone else holds open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

std::expected<void, std::string> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            // A write may take only part: if 60 of 100 bytes go, the loop continues with the last
            // 40.
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN) return std::unexpected(system_text(errno));
        // No room was left, so wait for some and try again. The limit applies to each wait, not to
        // the whole write.
        pollfd ready{fd_, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, write_wait_ms);
        if (polled == 0) return std::unexpected(std::string("timed out writing to the port"));
        if (polled < 0 && errno != EINTR) return std::unexpected(system_text(errno));
    }
    // Success means the bytes have been transmitted, not merely buffered.
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) return std::unexpected(system_text(errno));
    }
    return {};
}

std::expected<std::size_t, SerialReadError> SerialPort::read(std::span<std::uint8_t> buffer,
                                                              std::chrono::milliseconds timeout) {
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(timeout.count()));
    if (polled == 0) return std::unexpected(SerialReadError{SerialReadFailure::TimedOut, "timed out"});
    if (polled < 0) {
        const int error = errno;
        // A signal is reported as a timeout, so the caller can simply read again.
        if (error == EINTR) return std::unexpected(SerialReadError{SerialReadFailure::TimedOut, "interrupted"});
        return std::unexpected(SerialReadError{SerialReadFailure::Other, system_text(error)});
    }
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    const int error = errno;
    if (error == EAGAIN || error == EINTR) {
        return std::unexpected(SerialReadError{SerialReadFailure::TimedOut, system_text(error)});
    }
    return std::unexpected(SerialReadError{SerialReadFailure::Other, system_text(error)});
}

}  // namespace velmora
