/*
 * Runs one step of the execution loop: it publishes changed values, moves the trains, derives
 * sensors and block occupancy from where they stand, lets the supervisor work, then applies orders
 * and sends due station actions. The sequence matters, since the supervisor needs the speeds
 * computed earlier in the tick and occupancy needs the new positions. Copies of the last published
 * values decide what is published again.
 */
#include "trains/execution_manager.hpp"

#include <cmath>
#include <unordered_set>
#include <utility>

#include "events/station_values.hpp"
#include "model/pending_orders.hpp"
#include "model/project.hpp"
#include "network/blocks.hpp"
#include "network/sensors.hpp"
#include "stations/station_factory.hpp"
#include "supervisor/supervisor_tick.hpp"
#include "trains/train_detection.hpp"
#include "trains/train_publication.hpp"

namespace velmora {
namespace {

using nlohmann::json;

constexpr double republish_distance_mm = 5.0;
constexpr double republish_speed_mm_s = 1.0;

// Publishes `current` under `path` when nothing was published yet or it differs from `last`.
template <class T, class ValueOf>
void publish_on_change(Project& project, std::optional<T>& last, T current, const char* path, ValueOf&& value_of) {
    if (last && *last == current) return;
    project.infra.notify().value_changed(path, value_of(current));
    last = std::move(current);
}

// Undoes the inversion: an inverted sensor whose state is false has a raw signal of true.
bool sensor_raw_signal(const Sensor& sensor) { return sensor.state != sensor.is_inverted; }

// The member pointer selects which spans of a record are tested, those covered after the step or
// those swept during it.
bool any_record_meets(const std::vector<TrackSpan>& spans, const std::vector<MotionRecord>& records,
                      std::vector<TrackSpan> MotionRecord::*member) {
    for (const MotionRecord& record : records) {
        if (any_spans_meet(spans, record.*member)) return true;
    }
    return false;
}

// Sets every sensor from what the trains cover after their step; a sensor that a train crossed
// whole within the step reports the passage, on and off at once.
void simulate_sensors(Infrastructure& infra, const std::vector<MotionRecord>& records) {
    for (SensorID id : infra.sensors.sorted_ids()) {
        const auto spans = sensor_spans(infra, id);
        const bool occupied = any_record_meets(spans, records, &MotionRecord::covered_after);
        // Compares raw signals, so a sensor that a train keeps standing on is not set again on
        // each tick.
        if (sensor_raw_signal(*infra.sensors.find(id)) != occupied) {
            set_sensor_state(infra, id, occupied, sensor_trigger_direction(infra, id, spans, records, occupied));
        } else if (!occupied && any_record_meets(spans, records, &MotionRecord::swept)) {
            const auto direction = sensor_trigger_direction(infra, id, spans, records, true);
            set_sensor_state(infra, id, true, direction);
            set_sensor_state(infra, id, false, direction);
        }
    }
}

// A train without a computed extent still counts for the one track of its position, while trains
// off the network count for nothing.
std::unordered_set<TrackID> tracks_under_trains(const EntityManager<Train>& trains) {
    std::unordered_set<TrackID> tracks;
    for (const auto& [_, train] : trains.entities) {
        if (train.status.kind == TrainStatus::Kind::OffNetwork) continue;
        if (train.extent.empty()) {
            tracks.insert(train.position.track_id);
        } else {
            for (const TrackSpan& span : train.extent) tracks.insert(span.track_id);
        }
    }
    return tracks;
}

// One covered track is enough to cover its whole block, so a train across a block boundary covers
// both blocks. Blocks whose tracks cannot be determined are left out.
std::unordered_set<BlockID> blocks_under_trains(const Infrastructure& infra, const EntityManager<Train>& trains) {
    std::unordered_set<BlockID> covered;
    const auto tracks = tracks_under_trains(trains);
    if (tracks.empty()) return covered;
    for (const auto& [id, _] : infra.blocks.entities) {
        const auto block_tracks_found = block_tracks(infra, id);
        if (!block_tracks_found) continue;
        for (TrackID track : *block_tracks_found) {
            if (tracks.contains(track)) {
                covered.insert(id);
                break;
            }
        }
    }
    return covered;
}

// A `now` that is not later than the last tick counts as zero time, never negative. The last tick
// moves to `now` in either case, so the next step is measured from there.
std::chrono::nanoseconds elapsed_since(MonotonicTime& last_tick, MonotonicTime now) {
    const auto elapsed = now > last_tick ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_tick)
                                         : std::chrono::nanoseconds::zero();
    last_tick = now;
    return elapsed;
}

}  // namespace

// Differences are measured from the published copy, not from the previous tick, so slow movement
// adds up: at 2 mm per tick the third tick, at 6 mm, exceeds the 5 mm threshold. The negated
// comparisons make a NaN count as a change.
bool train_changed_since(const Train& published, const Train& train) {
    return published.status != train.status || published.position_lost != train.position_lost ||
           published.target_speed != train.target_speed || published.position.track_id != train.position.track_id ||
           published.position.path_id != train.position.path_id ||
           !(std::abs(published.position.abscissa - train.position.abscissa) <= republish_distance_mm) ||
           !(std::abs(published.speed - train.speed) <= republish_speed_mm_s) ||
           published.forward_direction != train.forward_direction;
}

// Requires the project to hold a command station, since the pointer is dereferenced without a
// test.
void ExecutionManager::publish_station_state(Project& project) {
    const CommandStation& station = *project.command_station;
    publish_on_change(project, last_station_statuses, station.station_statuses(), "stationStatus",
                      station_statuses_value);
    publish_on_change(project, last_track_powers, station.track_powers(), "trackPower", track_powers_value);
    publish_on_change(project, last_station_details, station.station_details(), "stationDetails",
                      station_details_map_value);
    publish_on_change(project, last_missing_locomotives, missing_locomotives(project), "missingLocomotives",
                      missing_locomotives_value);
    publish_on_change(project, last_uncontrolled_locomotives, uncontrolled_locomotives(project),
                      "uncontrolledLocomotives", missing_locomotives_value);
}

// Has to run before the supervisor's tick, which works on the tables filled here. The speed limits
// it reads are those the supervisor already held when this tick began.
void ExecutionManager::publish_auto_speeds(Project& project) {
    auto speeds = compute_auto_speeds(project);
    Supervisor& supervisor = project.supervisor;
    supervisor.diverging_speed = project.metadata.diverging_speed;
    // Both tables are rebuilt from scratch so that removed trains leave no entries behind.
    supervisor.cruise_speeds.clear();
    // Hands over the speed before the supervisor's limit; the limited speed would feed that limit
    // back into its own input.
    for (const auto& [id, speed] : speeds) supervisor.cruise_speeds.emplace(id, speed.cruise);
    supervisor.grade_sensitivities.clear();
    for (const auto& [id, train] : project.trains.entities) {
        supervisor.grade_sensitivities.emplace(id, train_grade_sensitivity(train, project.locomotives));
    }
    publish_on_change(project, last_auto_speeds, std::move(speeds), "autoSpeeds", auto_speeds_value);
}

void ExecutionManager::publish_changed_trains(const Project& project) {
    for (TrainID id : project.trains.sorted_ids()) {
        const Train& train = *project.trains.find(id);
        auto published = published_trains.find(id);
        if (published != published_trains.end() && !train_changed_since(published->second, train)) continue;
        // Stored only when the train is published, which keeps the copy as the reference for the
        // thresholds.
        published_trains.insert_or_assign(id, train);
        publish_train(train, project.locomotives, project.infra);
    }
}

void ExecutionManager::tick(Project& project, MonotonicTime now) {
    publish_station_state(project);
    publish_auto_speeds(project);

    // Replaces the stored last tick as well, so it must be called exactly once per tick.
    const auto elapsed = elapsed_since(project.last_tick, now);
    const TickModes modes{project.execution_mode(), project.interaction_mode};
    const bool simulation = modes.execution == ExecutionMode::Simulation;

    const auto records = train_motion_pass(project.trains, project.infra, project.locomotives, modes.execution,
                                           modes.interaction, elapsed, now, hold_until);
    // Runs after the motion pass because it needs the spans from this step. Outside simulation,
    // sensor states are not derived from the trains here.
    if (simulation && modes.interaction != InteractionMode::Edit) simulate_sensors(project.infra, records);

    // Positions are followed in automatic operation and in any simulation. Otherwise the empty set
    // is passed, so no block counts as covered by a train.
    const bool followed = modes.interaction == InteractionMode::Auto || simulation;
    update_train_block_occupancy(project.infra, followed ? blocks_under_trains(project.infra, project.trains)
                                                         : std::unordered_set<BlockID>{});
    publish_changed_trains(project);

    project.supervisor.follow_positions = followed;
    auto supervisor_orders = supervisor_tick(project.supervisor, project.infra, project.trains,
                                             modes.interaction == InteractionMode::Auto);

    // Queued orders come first and the supervisor's are appended, so where both address the same
    // thing the supervisor's is applied last.
    auto orders = take_pending_orders(project);
    if (supervisor_orders) orders.insert(orders.end(), supervisor_orders->begin(), supervisor_orders->end());
    for (const PendingOrder& order : orders) handle_pending_order(project, order, modes, now);

    // Comes after the orders so that an action scheduled for now can still go out in this tick. In
    // simulation nothing is sent to the station.
    if (!simulation) send_due_actions(*project.command_station, now);
}

}  // namespace velmora
