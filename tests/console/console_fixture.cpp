/*
 * Implements a station and a bridge that write each noted call as a string into a list shared with
 * the test, and builds the small project the console tests run on. The bridge also probes whether
 * the project lock was free during the call, and applies mode changes to the project so that later
 * replies can show them. The project is assembled in steps whose order fixes the ids: tracks come
 * first, then blocks, actuators and sensors that refer to them, then trains and their requests.
 * Many expected strings in the tests contain these ids, so inserting an item in the middle shifts
 * them.
 */
#include "console/console_fixture.hpp"

#include <thread>

#include <fmt/format.h>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

namespace velmora::console_fixture {

void RecordingStation::set_track_power(bool on) { calls_->push_back(fmt::format("set_track_power {}", on)); }

// The 8-bit speed is formatted as a number, not as a character, giving for example "set_loco_drive
// 3 50 false 128".
void RecordingStation::set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t steps) {
    calls_->push_back(fmt::format("set_loco_drive {} {} {} {}", address, speed, forward, steps));
}

void RecordingStation::set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    calls_->push_back(fmt::format("set_loco_function {} {} {}", address, index, loco_function_action_text(action)));
}

void RecordingStation::set_turnout(std::uint16_t address, std::uint8_t output, bool activate) {
    calls_->push_back(fmt::format("set_turnout {} {} {}", address, output, activate));
}

// Can append although it is const, because the list is reached through a pointer. The entry lets a
// test prove that a query did or did not reach the station.
std::map<std::string, ConnectionState> RecordingStation::station_statuses() const {
    calls_->push_back("station_statuses");
    return answers_.statuses;
}

std::map<std::string, TrackPower> RecordingStation::track_powers() const {
    calls_->push_back("track_powers");
    return answers_.powers;
}

std::map<std::string, StationDetails> RecordingStation::station_details() const {
    calls_->push_back("station_details");
    return answers_.details;
}

// Unlike the queries above, this one leaves no entry in the list.
std::optional<std::set<std::uint16_t>> RecordingStation::known_locomotive_addresses() const {
    return answers_.known;
}

// Notes the call together with the state of the lock, then answers with the failure a test has
// set, if there is one. The caller must not hold the project lock, or the entry gets the suffix
// for a locked project.
std::expected<void, std::string> RecordingBridge::record(std::string call) {
    // Another thread, because this one must not try a lock it might hold itself.
    bool free = false;
    std::thread probe([&] {
        // A successful try has to be undone in this same thread, since a mutex must be released by
        // the thread that took it.
        if (project_->mutex.try_lock()) {
            free = true;
            project_->mutex.unlock();
        }
    });
    // Joining makes the probe's write to the flag visible here, so the flag needs no atomic type.
    probe.join();
    // The entry is made before the failure is returned, so refused calls appear in the list too.
    calls_->push_back(call + (free ? "" : " [project locked]"));
    if (failure) return std::unexpected(*failure);
    return {};
}

std::expected<void, std::string> RecordingBridge::open_project(std::string path) {
    return record("open_project " + path);
}

// The flag means simulation, so "mode real" arrives as false. A set failure leaves the project as
// it was.
std::expected<void, std::string> RecordingBridge::set_execution_mode(bool simulation) {
    auto done = record(fmt::format("set_execution_mode {}", simulation));
    if (done) {
        // Taken after record has returned, because its probe would otherwise find the lock held by
        // this very function.
        std::lock_guard lock(project_->mutex);
        project_->project.simulation = simulation;
    }
    return done;
}

// Has no way to return a failure: it just leaves the mode unchanged, and a console asking
// afterwards still sees the old one.
void RecordingBridge::set_interaction_mode(std::uint8_t mode) {
    if (!record(fmt::format("set_interaction_mode {}", mode))) return;
    std::lock_guard lock(project_->mutex);
    project_->project.interaction_mode = static_cast<InteractionMode>(mode);
}

// Records the order without touching the project, so a turnout's state stays as the fixture set
// it.
std::expected<void, std::string> RecordingBridge::set_turnout(ActuatorID actuator, std::string state) {
    return record(fmt::format("set_turnout {} {}", actuator, state));
}

std::expected<void, std::string> RecordingBridge::set_locomotive_function(LocomotiveID locomotive,
                                                                          std::uint8_t function, bool on) {
    return record(fmt::format("set_locomotive_function {} {} {}", locomotive, function, on));
}

namespace {

using namespace velmora::fixture;

Locomotive locomotive(std::string name, std::uint16_t address) {
    Locomotive l;
    l.name = std::move(name);
    l.address = address;
    return l;
}

Train train(std::string name, std::vector<Vehicle> composition) {
    Train t;
    t.name = std::move(name);
    t.composition = std::move(composition);
    return t;
}

void label_ports(Infrastructure& infra) {
    infra.catalogue.ports[straight_a].label = "A";
    infra.catalogue.ports[straight_b].label = "B";
    infra.catalogue.ports[turnout_common].label = "Common";
    infra.catalogue.ports[turnout_straight].label = "Straight";
    infra.catalogue.ports[turnout_diverging].label = "Diverging";
}

// Lays the tracks in a chain: Yard end B meets Yard 2 end A, and Yard 2 end B meets the common
// port of the turnout. The fourth track is joined to nothing and carries no block, so a train
// moved there is in no block.
void add_tracks(NetworkBuilder& b) {
    b.straight();
    b.straight();
    b.turnout();
    TrackInstance unknown;
    unknown.definition = 999;
    unknown.position = {1.005, -2.5};
    unknown.rotation = 0.125;
    b.infra.tracks.add(unknown);
    TrackInstance& points = *b.infra.tracks.find(track_points);
    points.position = {250.0, 12.345};
    points.rotation = 2.675;
    points.active_path_id = turnout_straight_path;
    b.connect(at(track_yard, straight_b), at(track_yard_2, straight_a));
    b.connect(at(track_yard_2, straight_b), at(track_points, turnout_common));
}

// The ids follow the order of these calls, 0 to 3. Zeta and alpha each use one port of the turnout
// for both ends.
void add_blocks(NetworkBuilder& b) {
    b.block("Yard", at(track_yard, straight_a), at(track_yard, straight_b));
    b.block("Yard 2", at(track_yard_2, straight_a), at(track_yard_2, straight_b));
    b.block("Zeta", at(track_points, turnout_straight), at(track_points, turnout_straight));
    b.block("alpha", at(track_points, turnout_diverging), at(track_points, turnout_diverging));
    Block& yard_2 = *b.infra.blocks.find(block_yard_2);
    yard_2.occupied = true;
    // No train has this id, so the reservation can only be shown as a number.
    yard_2.reserved_by = 7;
}

void add_actuators(NetworkBuilder& b) {
    b.actuator(track_points, "Motor", "Straight");
    b.actuator(track_points, "Motor", "Thrown");
    Actuator& gare = *b.infra.actuators.find(actuator_gare_nord);
    gare.address = 5;
    gare.label = "Gare Nord 3";
    // Labelled with the address of the other actuator, so "5" fits both and shows that the address
    // is preferred.
    Actuator& five = *b.infra.actuators.find(actuator_labelled_5);
    five.address = 9;
    five.label = "5";
}

void add_sensors(Infrastructure& infra) {
    Sensor yard;
    yard.address = SensorAddress::wio(3, 7);
    yard.from = {track_yard, straight_path, 0.125};
    yard.to = {track_yard, straight_path, 2.675};
    yard.block_id = block_yard;
    yard.state = true;
    infra.sensors.add(yard);
    Sensor loose;
    loose.address = SensorAddress::rbus(1, 2);
    loose.from = {track_yard_2, straight_path, 10.0};
    loose.to = {track_yard_2, straight_path, 20.5};
    infra.sensors.add(loose);
}

// The second locomotive is named "12" while the third has address 12, which makes the number
// ambiguous on purpose of lookup by name or address. The fourth is in no train. The ids follow the
// order of the add calls and must agree with the constants used for the trains.
void add_rolling_stock(Project& project) {
    project.locomotives.add(locomotive("BR 218", 3));
    project.locomotives.add(locomotive("12", 40));
    project.locomotives.add(locomotive("Shunter", 12));
    project.locomotives.add(locomotive("Lonely", 77));
    project.locomotives.find(loco_br218)->active_functions = {0, 4};

    Train express = train("Express", {Wagon{}, LocomotiveVehicle{loco_br218, false}, LocomotiveVehicle{loco_shunter, false}});
    express.speed = 120.0;
    express.target_speed = 150.0;
    express.position = {track_yard, straight_path, 50.0};
    express.status = TrainStatus::running();
    project.trains.add(express);
    project.trains.add(train("Empty", {}));
    Train local = train("Local", {LocomotiveVehicle{loco_named_12, false}});
    local.speed = 2.5;
    local.position = {track_yard_2, straight_path, 40.0};
    local.status = TrainStatus::derailed("off the \"points\"");
    project.trains.add(local);
}

// Gives Express an active travel and queues two requests with the ids 4 and 5. The next id is set
// to 6 so that requests added by a test do not collide with them.
void add_operation(Project& project) {
    Travel travel;
    travel.id = 1;
    project.supervisor.active.emplace(train_express, travel);
    TravelRequest first;
    first.id = 4;
    first.locomotive_id = train_local;
    first.target_block_id = block_yard;
    first.target_side = BlockSide::Start;
    TravelRequest second;
    second.id = 5;
    second.locomotive_id = loco_br218;
    second.target_block_id = block_alpha;
    second.exit_side = BlockSide::End;
    project.supervisor.queue = {first, second};
    project.supervisor.next_request_id = 6;
    auto& routes = project.infra.network.routes;
    // Empties whatever routes are there, so the listing depends on the two below alone.
    routes.clear();
    routes.emplace(2, Route{2, {block_yard, BlockSide::End}, {block_yard_2, BlockSide::Start}, {}});
    routes.emplace(1, Route{1, {block_yard_2, BlockSide::End}, {block_yard, BlockSide::Start}, {}});
}

}  // namespace

Project make_console_project(std::shared_ptr<std::vector<std::string>> station_calls, RecordingStation::Answers answers) {
    NetworkBuilder b;
    label_ports(b.infra);
    add_tracks(b);
    add_blocks(b);
    add_actuators(b);
    add_sensors(b.infra);
    Project project = Project::make_new();
    project.infra = std::move(b.infra);
    // Runs once tracks, blocks, actuators and sensors are in the project, and before
    // add_operation, which replaces the routes.
    rebuild_infrastructure(project.infra);
    add_rolling_stock(project);
    add_operation(project);
    project.interaction_mode = InteractionMode::Manual;
    project.command_station = std::make_unique<RecordingStation>(std::move(station_calls), std::move(answers));
    return project;
}

}  // namespace velmora::console_fixture
