#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/command_station.hpp"
#include "stations/lenz/lenz_port.hpp"
#include "stations/station_factory.hpp"
#include "stations/station_log.hpp"

namespace velmora {

struct LenzOptions {
    LenzPortOpener open;  // the configured serial port when empty
    StationLogSink log;   // the application log, source "Lenz", when empty
    std::function<std::chrono::steady_clock::time_point()> now;  // the monotonic clock when empty
    // Without its thread the station's loop runs only when `run_once` is called.
    bool start_thread = true;
};

struct LenzShared;

// A Lenz interface on a serial port. Orders are only logged and queued here; the station thread
// "lenz-<id>" owns the port, sends one message at a time, waits for its answer, resends what the
// command station was too busy to take, and turns RS feedback into sensor reports.
class LenzStation final : public CommandStation {
public:
    explicit LenzStation(const StationSetup& setup, LenzOptions options = {});
    ~LenzStation() override;
    LenzStation(const LenzStation&) = delete;
    LenzStation& operator=(const LenzStation&) = delete;

    void set_track_power(bool on) override;
    void set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) override;
    void set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) override;
    void set_turnout(std::uint16_t address, std::uint8_t output, bool activate) override;
    std::map<std::string, ConnectionState> station_statuses() const override;
    std::map<std::string, TrackPower> track_powers() const override;
    std::map<std::string, StationDetails> station_details() const override;
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return std::nullopt; }
    std::uint16_t max_accessory_address() const override { return 1024; }

    // One pass of the station's loop on the caller's thread, for a station built without its
    // thread. True when the loop would pause before the next pass.
    bool run_once();

private:
    std::shared_ptr<LenzShared> shared_;
};

}  // namespace velmora
