#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console_bridge.hpp"
#include "console/console_context.hpp"
#include "model/project.hpp"

namespace velmora::console_fixture {

// A command station that writes down every order and answers what the test set.
class RecordingStation final : public CommandStation {
public:
    struct Answers {
        std::map<std::string, ConnectionState> statuses;
        std::map<std::string, TrackPower> powers;
        std::map<std::string, StationDetails> details;
        std::optional<std::set<std::uint16_t>> known;
    };

    explicit RecordingStation(std::shared_ptr<std::vector<std::string>> calls, Answers answers = {})
        : calls_(std::move(calls)), answers_(std::move(answers)) {}

    void set_track_power(bool on) override;
    void set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t steps) override;
    void set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) override;
    void set_turnout(std::uint16_t address, std::uint8_t output, bool activate) override;
    std::map<std::string, ConnectionState> station_statuses() const override;
    std::map<std::string, TrackPower> track_powers() const override;
    std::map<std::string, StationDetails> station_details() const override;
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override;
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
    Answers answers_;
};

// A bridge that writes down each call, with whether another thread could take the project
// lock meanwhile, and answers the error the test set.
class RecordingBridge final : public ConsoleBridge {
public:
    explicit RecordingBridge(ProjectHandle project, std::shared_ptr<std::vector<std::string>> calls)
        : project_(std::move(project)), calls_(std::move(calls)) {}

    std::expected<void, std::string> open_project(std::string path) override;
    std::expected<void, std::string> set_execution_mode(bool simulation) override;
    void set_interaction_mode(std::uint8_t mode) override;
    std::expected<void, std::string> set_turnout(ActuatorID actuator, std::string state) override;
    std::expected<void, std::string> set_locomotive_function(LocomotiveID locomotive, std::uint8_t function,
                                                             bool on) override;

    std::optional<std::string> failure;  // answered by every call that answers

private:
    std::expected<void, std::string> record(std::string call);

    ProjectHandle project_;
    std::shared_ptr<std::vector<std::string>> calls_;
};

// Ids of the fixture's entities.
inline constexpr TrackID track_yard = 0, track_yard_2 = 1, track_points = 2;
inline constexpr BlockID block_yard = 0, block_yard_2 = 1, block_zeta = 2, block_alpha = 3;
inline constexpr LocomotiveID loco_br218 = 0, loco_named_12 = 1, loco_shunter = 2, loco_lonely = 3;
inline constexpr TrainID train_express = 0, train_empty = 1, train_local = 2;
inline constexpr ActuatorID actuator_gare_nord = 0, actuator_labelled_5 = 1;

// A small layout with a bit of everything the console names and lists:
// - tracks: two straights and a turnout in a row ("S100", "S100", "WL"), and one placed track
//   whose piece the catalogue lacks;
// - blocks Yard (the first straight), Yard 2 (the second, occupied and reserved by a train id
//   that no train has), Zeta and alpha;
// - locomotives BR 218 (address 3), "12" (address 40), Shunter (address 12), Lonely (address 77,
//   in no train);
// - trains Express (a wagon, BR 218, Shunter; running at 120 mm/s with an active travel),
//   Empty (nothing), Local ("12"; stopped, with a queued request);
// - turnouts: the points' motor at address 5 labelled "Gare Nord 3" and a second motor at
//   address 9 labelled "5";
// - sensors wio:3:7 (active, in Yard) and rbus:1:2;
// - two routes and two queued requests.
Project make_console_project(std::shared_ptr<std::vector<std::string>> station_calls,
                             RecordingStation::Answers answers = {});

}  // namespace velmora::console_fixture
