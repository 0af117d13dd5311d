/*
 * Drives a serial port over a pseudo-terminal, so no hardware is needed: the tests hold the master
 * side and the port opens the other side by its path. Bytes are compared in both directions, and
 * the port must also refuse a second opener, a missing device and an unsupported rate. Both read
 * helpers collect until they have the asked count or ten seconds have passed, so a lost byte shows
 * as a failed comparison and not as an endless wait.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial_port.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The controlling side of a pseudo-terminal; the port under test opens the other side.
struct PtyPair {
    int master = -1;
    std::string path;
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master, 0);
        // The other side can be opened only after grantpt and unlockpt, and ptsname returns a
        // static buffer, hence the copy into path.
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        path = ::ptsname(master);
    }
    ~PtyPair() { ::close(master); }
    std::vector<std::uint8_t> read_master(std::size_t count) const {
        std::vector<std::uint8_t> bytes;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0) continue;
            std::uint8_t buffer[64];
            // A read takes up to 64 bytes, so bytes beyond count are returned too and break an
            // equality check.
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }
};

// Bytes a cooked line would echo, translate or swallow.
const std::vector<std::uint8_t> touchy{0x03, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x7F, 0xFF, 0x00};

std::vector<std::uint8_t> read_port(SerialPort& port, std::size_t count) {
    std::vector<std::uint8_t> bytes;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
        std::uint8_t buffer[64];
        auto got = port.read(buffer, 10ms);
        if (got) bytes.insert(bytes.end(), buffer, buffer + *got);
    }
    return bytes;
}

TEST(SerialPort, CarriesEveryByteUntouchedBothWays) {
    PtyPair pty;
    auto port = SerialPort::open(pty.path, 57600);
    ASSERT_TRUE(port) << port.error();

    ASSERT_TRUE(port->write_all(touchy));
    EXPECT_EQ(pty.read_master(touchy.size()), touchy);

    ASSERT_EQ(::write(pty.master, touchy.data(), touchy.size()), static_cast<ssize_t>(touchy.size()));
    EXPECT_EQ(read_port(*port, touchy.size()), touchy);
    // Proving silence takes the full ten seconds, because read_master waits for a byte that must
    // not come.
    EXPECT_TRUE(pty.read_master(1).empty()) << "nothing echoed";

    std::uint8_t buffer[8];
    const auto quiet = port->read(buffer, 10ms);
    ASSERT_FALSE(quiet);
    EXPECT_EQ(quiet.error().kind, SerialReadFailure::TimedOut);
}

TEST(SerialPort, HeldByOneOpenerAtATime) {
    PtyPair pty;
    {
        auto first = SerialPort::open(pty.path, 57600);
        ASSERT_TRUE(first) << first.error();
        const auto second = SerialPort::open(pty.path, 57600);
        ASSERT_FALSE(second);
        EXPECT_FALSE(second.error().empty());
    }
    EXPECT_TRUE(SerialPort::open(pty.path, 57600)) << "free again once closed";
}

TEST(SerialPort, Refusals) {
    const auto missing = SerialPort::open("/nonexistent/ttyUSB9", 57600);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");

    PtyPair pty;
    // The pseudo-terminal exists and is free, so only the rate can be the cause.
    EXPECT_FALSE(SerialPort::open(pty.path, 12345)) << "a rate the line does not know";
}

}  // namespace
}  // namespace velmora
