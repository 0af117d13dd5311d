#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "model/command_station.hpp"
#include "stations/ecos/stream_transport.hpp"
#include "stations/station_factory.hpp"
#include "stations/station_log.hpp"

namespace velmora {

struct EcosOptions {
    StreamConnector connect;                                  // TCP when empty
    StationLogSink log;                                       // the application log, source "ECoS"
    std::function<std::chrono::steady_clock::time_point()> now;  // the monotonic clock when empty
    std::function<void(std::chrono::milliseconds)> pause;     // sleeps after a failed attempt
};

struct EcosShared;

// An ECoS reached over TCP with its text protocol. Orders are written at once on the caller's
// thread, or wait (at most 256) until the station's locomotive list is known; the thread
// "ecos-<id>" connects and reconnects, keeps the connection alive, follows the locomotive list
// and the S88 modules, and reports S88 port changes as sensor events. Dropping the station gives
// back control of its locomotives and ends the thread.
class EcosStation final : public CommandStation {
public:
    explicit EcosStation(const StationSetup& setup, EcosOptions options = {});
    ~EcosStation() override;
    EcosStation(const EcosStation&) = delete;
    EcosStation& operator=(const EcosStation&) = delete;

    void set_track_power(bool on) override;
    void set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) override;
    void set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) override;
    void set_turnout(std::uint16_t address, std::uint8_t output, bool activate) override;
    std::map<std::string, ConnectionState> station_statuses() const override;
    std::map<std::string, TrackPower> track_powers() const override;
    std::map<std::string, StationDetails> station_details() const override { return {}; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override;
    std::set<std::uint16_t> uncontrolled_locomotive_addresses() const override;
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    std::shared_ptr<EcosShared> shared_;
};

// The speed step an order's speed byte stands for in its mode (14, 28, or 128 for any other);
// none for an emergency stop.
std::optional<std::uint16_t> ecos_speed_step(std::uint8_t speed, std::uint16_t speed_steps);
// The step range of a locomotive's protocol ("DCC28" is 28...), none when unknown.
std::optional<std::uint16_t> ecos_protocol_steps(std::string_view protocol);
// A step of the order's range `from` (14, 28 or 126) in the locomotive's range `to`.
std::uint16_t ecos_convert_step(std::uint16_t step, std::uint16_t from, std::uint16_t to);

}  // namespace velmora
