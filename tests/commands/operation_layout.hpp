/*
 * Gives the operation command tests a ready project, short ways to arrange it and a station that
 * records its calls. OperationLayout builds the network, hands it to a CommandHarness and keeps
 * the ids of tracks and blocks for the tests. Some helpers go through the command table, as
 * place() does, while add_train() and start_travel() write straight into the project and so skip
 * whatever checks a command would make. Orders are read back from the project's pending list, with
 * speed_order and PrintTo to compare and print them.
 */
#pragma once

// A small layout for the operation commands, served through the application's command table:
// a line of blocks A (s0, s1), B (s2, s3) and C (s4), then a turnout whose straight leg leads
// into block D (s5) and whose diverging leg leads into block E (s6). One locomotive of 60 mm
// per train; trains are placed through "assign_locomotive".

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "model/command_station.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "network/tracks.hpp"
#include "supervisor/travel_operations.hpp"

namespace velmora::fixture {

// Returns the network and fills the three reference parameters with its ids, so the caller's
// variables must already be constructed.
inline Infrastructure operation_network(std::vector<TrackID>& s, TrackID& turnout, std::vector<BlockID>& blocks) {
    NetworkBuilder net;
    s = net.chain(5);
    turnout = net.turnout();
    // These two tracks, s5 and s6, start out loose and are joined only through the legs of the
    // turnout.
    s.push_back(net.straight());
    s.push_back(net.straight());
    net.connect(at(s[4], straight_b), at(turnout, turnout_common));
    net.connect(at(turnout, turnout_straight), at(s[5], straight_a));
    net.connect(at(turnout, turnout_diverging), at(s[6], straight_a));
    blocks = {net.block("A", at(s[0], straight_a), at(s[1], straight_b)),
              net.block("B", at(s[2], straight_a), at(s[3], straight_b)),
              net.block("", at(s[4], straight_a), at(s[4], straight_b)),
              net.block("D", at(s[5], straight_a), at(s[5], straight_b)),
              net.block("E", at(s[6], straight_a), at(s[6], straight_b))};
    net.actuator(turnout, "Motor", "Straight");
    rebuild_infrastructure(net.infra);
    sync_all_active_paths(net.infra);
    // A member of a local object is not moved on return by itself; without the explicit move the
    // whole infrastructure would be copied.
    return std::move(net.infra);
}

// What a station was told, in order.
class RecordingStation final : public CommandStation {
public:
    // Notes only the kind of call, without address or value. The list is shared, so a test can
    // still read it after the station is gone.
    explicit RecordingStation(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}
    void set_track_power(bool on) override { calls_->push_back(on ? "power on" : "power off"); }
    void set_loco_drive(std::uint16_t, std::uint8_t, bool, std::uint16_t) override { calls_->push_back("drive"); }
    void set_loco_function(std::uint16_t, std::uint8_t, LocoFunctionAction) override { calls_->push_back("function"); }
    void set_turnout(std::uint16_t, std::uint8_t, bool) override { calls_->push_back("turnout"); }
    std::map<std::string, ConnectionState> station_statuses() const override { return {}; }
    std::map<std::string, TrackPower> track_powers() const override { return {}; }
    std::map<std::string, StationDetails> station_details() const override { return {}; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return std::nullopt; }
    std::uint16_t max_accessory_address() const override { return 2048; }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
};

struct OperationLayout {
    // The order of these members matters: h is initialised by a call that fills s, turnout and
    // blocks by reference. Declared after h, they would be initialised later and lose the ids
    // again.
    std::vector<TrackID> s;
    TrackID turnout = 0;
    std::vector<BlockID> blocks;  // A, B, C (unnamed), D, E
    CommandHarness h{operation_network(s, turnout, blocks)};

    Project& project() { return h.project(); }
    // Takes 'A' to 'E', so 'D' gives index 3. at() throws for a letter outside that range.
    BlockID block(char name) { return blocks.at(static_cast<std::size_t>(name - 'A')); }
    const Block& block_record(char name) { return *project().infra.blocks.find(block(name)); }

    // A train of one locomotive, off the network; its id.
    TrainID add_train(std::string name = "", double target_speed = 0.0) {
        Locomotive locomotive;
        // Copied here because the name is moved into the train further down; the move has to stay
        // last.
        locomotive.name = name;
        locomotive.length_mm = 60.0;
        const LocomotiveID loco = project().locomotives.add(locomotive);
        Train train;
        train.name = std::move(name);
        train.composition = {LocomotiveVehicle{loco, false}};
        train.status = TrainStatus::off_network();
        train.target_speed = target_speed;
        return project().trains.add(train);
    }
    // The train must exist and have a locomotive as its first vehicle; std::get throws for another
    // kind.
    LocomotiveID locomotive_of(TrainID train) {
        return std::get<LocomotiveVehicle>(project().trains.find(train)->composition.front()).id;
    }
    Train& train(TrainID id) { return *project().trains.find(id); }

    // The abscissa is where the locomotive's middle goes, not its front: placed forward at 50, the
    // 60 mm vehicle has its front at 80.
    CommandHarness::Answer place(TrainID train, TrackID track, double abscissa, bool forward = true,
                                 PathID path = straight_path) {
        return h.call("assign_locomotive",
                      {{"locoId", locomotive_of(train)},
                       {"pos", {{"track_id", track}, {"path_id", path}, {"abscissa", abscissa}}},
                       {"forward", forward}});
    }

    // An active travel for the train, as the supervisor would have started it.
    void start_travel(TrainID train, BlockID from, BlockID to) {
        // Writes only the supervisor's record: no block is reserved and no speed is set. A travel
        // the train already had is replaced, and each one takes a new id.
        Travel travel;
        travel.id = project().supervisor.next_travel_id++;
        travel.from = {from, BlockSide::End};
        travel.to = {to, BlockSide::End};
        project().supervisor.active.insert_or_assign(train, travel);
    }

    // A copy, so a result taken earlier does not change with later commands.
    std::vector<PendingOrder> orders() { return project().pending_orders; }
};

inline PendingOrder speed_order(TrainID train, double speed) { return TrainSpeed{train, speed}; }

}  // namespace velmora::fixture

namespace velmora {

// GoogleTest finds this by argument-dependent lookup, so it stands in velmora beside the order
// types; in the fixture namespace it would not be found and failures would print raw bytes or the
// variant's default form.
inline void PrintTo(const PendingOrder& order, std::ostream* out) {
    if (const auto* speed = std::get_if<TrainSpeed>(&order)) {
        *out << "TrainSpeed{" << speed->train_id << ", " << speed->speed << "}";
    } else if (const auto* state = std::get_if<ActuatorState>(&order)) {
        *out << "ActuatorState{" << state->actuator_id << ", " << state->state << "}";
    } else {
        *out << "LocomotiveFunction";
    }
}

}  // namespace velmora
