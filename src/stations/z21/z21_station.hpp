#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "model/command_station.hpp"
#include "stations/station_factory.hpp"
#include "stations/station_log.hpp"
#include "stations/z21/datagram_transport.hpp"

namespace velmora {

struct Z21Options {
    DatagramConnector connect;  // UDP when empty
    StationLogSink log;         // the application log, source "Z21", when empty
    std::function<std::chrono::steady_clock::time_point()> now;  // the monotonic clock when empty
};

struct Z21Shared;

// A Z21 reached over UDP. Orders are sent at once from the caller's thread; the station thread
// "z21-<id>" keeps the subscription alive, follows the station's power state and turns R-Bus
// feedback into sensor reports. Dropping the station logs off and ends the thread.
class Z21Station final : public CommandStation {
public:
    explicit Z21Station(const StationSetup& setup, Z21Options options = {});
    ~Z21Station() override;
    Z21Station(const Z21Station&) = delete;
    Z21Station& operator=(const Z21Station&) = delete;

    void set_track_power(bool on) override;
    void set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) override;
    void set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) override;
    void set_turnout(std::uint16_t address, std::uint8_t output, bool activate) override;
    std::map<std::string, ConnectionState> station_statuses() const override;
    std::map<std::string, TrackPower> track_powers() const override;
    std::map<std::string, StationDetails> station_details() const override { return {}; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return std::nullopt; }
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    std::shared_ptr<Z21Shared> shared_;
};

}  // namespace velmora
