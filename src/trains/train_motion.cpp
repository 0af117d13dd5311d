/*
 * Advances trains by one time step and records the track they covered before it, swept during it
 * and cover after it. train_motion_pass chooses per train, from the two modes, between a full
 * step, a braking step while an order waits, and a mere refresh of the extent. The step reads the
 * grade and the covered spans from the cached train.extent, so that extent is refreshed first, and
 * again once the front has moved. Distances along an extent are real lengths counted from the
 * front backwards, while span ends are abscissas on a path; length_factor converts between them.
 */
#include "trains/train_motion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "network/geometry_queries.hpp"
#include "network/sensors.hpp"
#include "network/tracks.hpp"
#include "trains/train_detection.hpp"
#include "trains/train_extent.hpp"
#include "trains/trajectory.hpp"

namespace velmora {
namespace {

// A train pulled back onto its path after a derailment keeps this far from either end.
constexpr double rerail_margin_mm = 20.0;

double seconds_of(std::chrono::nanoseconds elapsed) {
    // Whole seconds are split off so that only the remainder is divided: 1.5 s gives 1 + 500000000
    // / 1e9.
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    return static_cast<double>(whole.count()) + static_cast<double>((elapsed - whole).count()) / 1e9;
}

// Remembers, for a train setting off, the sensors under its triggering part, so that their
// reports are not taken for the train arriving at them.
void note_departure_sensors(Train& train, const Infrastructure& infra, const std::vector<VehicleLength>& lengths) {
    const double length = total_length(lengths);
    const bool forwards = train.target_speed > 0.0;
    // Leading vehicles that trigger nothing are left out, counted from the front when running
    // forwards and from the tail when running backwards. With lengths 200 (silent), 100
    // (triggering) and 150 (silent), a forward start covers 200 to 450 and a backward start 0 to
    // 300. Silent vehicles behind the first triggering one stay included. The caller has checked
    // that some vehicle triggers, so both loops stop at one.
    double skipped = 0.0;
    if (forwards) {
        for (auto it = lengths.begin(); it != lengths.end() && !it->triggers_sensors; ++it) skipped += it->length_mm;
    } else {
        for (auto it = lengths.rbegin(); it != lengths.rend() && !it->triggers_sensors; ++it) skipped += it->length_mm;
    }
    const auto covered = forwards ? slice_extent(train.extent, skipped, length)
                                  : slice_extent(train.extent, 0.0, length - skipped);

    for (SensorID sensor : infra.sensors.sorted_ids()) {
        const auto spans = sensor_spans(infra, sensor);
        if (spans.empty() || !any_spans_meet(spans, covered)) continue;
        // An older passage of the same sensor is replaced, so the list holds one entry for it,
        // marked with the present distance and direction.
        std::erase_if(train.recent_sensors, [&](const SensorPassage& p) { return p.sensor == sensor; });
        train.recent_sensors.push_back(SensorPassage{train.distance_travelled, sensor, forwards});
    }
}

// Speeds are signed, so a reversal ramps down through zero and on to the other sign. The clamp
// keeps a step from passing the target: at speed 1, target 0, acceleration 40 and 0.05 s the step
// would be 2, and the result is 0, not -1.
void ramp_speed(Train& train, double seconds) {
    if (train.target_speed > train.speed) {
        train.speed = std::min(train.speed + seconds * train.acceleration, train.target_speed);
    } else if (train.speed > train.target_speed) {
        train.speed = std::max(train.speed - seconds * train.acceleration, train.target_speed);
    }
    // The exact comparison works for a braking train because the clamp assigns the target itself,
    // so speed becomes exactly 0.
    if (train.speed == 0.0 && train.status.kind == TrainStatus::Kind::Running) train.status = TrainStatus::stopped();
}

bool can_move(const Train& train) {
    return train.status.kind != TrainStatus::Kind::Derailed && train.status.kind != TrainStatus::Kind::OffNetwork;
}

// Whether the train's last speed order still waits for the turnout pulses queued before it; an
// expired hold is dropped.
bool still_held(TrainID id, MonotonicTime now, HoldTable& hold_until) {
    auto it = hold_until.find(id);
    if (it == hold_until.end()) return false;
    // A hold that ends exactly at `now` counts as expired, and the train takes its normal step in
    // the same pass.
    if (it->second > now) return true;
    hold_until.erase(it);
    return false;
}

// While its order waits, the layout has the train braking towards standstill (a standing train
// stays, a moving one was sent speed 0 at once), so the model brakes it too instead of freezing
// it where the real one runs on. The train keeps its Running status: its start is only delayed.
MotionRecord move_while_held(Train& train, const Infrastructure& infra, const EntityManager<Locomotive>& locomotives,
                             std::chrono::nanoseconds elapsed) {
    const double ordered = train.target_speed;
    const bool running = train.status.kind == TrainStatus::Kind::Running;
    // With a target of 0 the step brakes, and it also skips note_departure_sensors, which
    // therefore runs in the step where the train really sets off.
    train.target_speed = 0.0;
    MotionRecord record = train_move_and_detect(train, infra, locomotives, elapsed, true);
    train.target_speed = ordered;
    // ramp_speed marks a Running train Stopped at speed 0; only that change is undone, so a
    // derailment during the step stays.
    if (running && train.status.kind == TrainStatus::Kind::Stopped) train.status = TrainStatus::running();
    return record;
}

}  // namespace

double train_grade_sensitivity(const Train& train, const EntityManager<Locomotive>& locomotives) {
    double sum = 0.0;
    int count = 0;
    for (const LocomotiveVehicle& entry : train_locomotives(train.composition)) {
        // A locomotive missing from the table adds to neither the sum nor the count: 0.2, 0.4 and
        // a missing one give 0.3.
        if (const Locomotive* loco = locomotives.find(entry.id)) {
            sum += loco->grade_sensitivity;
            ++count;
        }
    }
    return count == 0 ? 0.0 : sum / count;
}


double train_grade(const Train& train, const Infrastructure& infra) {
    if (train.extent.empty()) return 0.0;
    double weighted = 0.0;
    double weight = 0.0;
    std::optional<double> first_signed;
    for (const TrackSpan& span : train.extent) {
        const double g = path_grade(infra, span.track_id, span.path_id);
        // The sign turns the path's grade into the grade seen towards the train's front. A
        // zero-length span has no direction of its own and takes the train's facing. For example,
        // 0.02 over 300 mm with rising abscissa and 0.01 over 100 mm with falling abscissa give (6
        // - 1) / 400 = 0.0125.
        double orientation = train.forward_direction ? 1.0 : -1.0;
        if (span.to > span.from) orientation = 1.0;
        if (span.to < span.from) orientation = -1.0;
        const double w = std::abs(span.to - span.from) * span.length_factor;
        if (!first_signed) first_signed = orientation * g;
        weighted += orientation * g * w;
        weight += w;
    }
    // An extent without length has nothing to weight by, so its first span decides; the early
    // return guarantees there is one.
    double grade = weight > std::numeric_limits<double>::epsilon() ? weighted / weight : *first_signed;
    if (train.speed < 0.0) grade = -grade;
    return grade;
}

std::vector<TrackSpan> slice_extent(const std::vector<TrackSpan>& spans, double a, double b) {
    std::vector<TrackSpan> slice;
    if (spans.empty()) return slice;
    if (a >= b) {
        double near = 0.0;
        for (const TrackSpan& span : spans) {
            const double far = near + std::abs(span.to - span.from) * span.length_factor;
            // At a joint between two spans the one nearer the front wins. On a span from 0 to 400
            // with length_factor 2, a = 100 lands at 400 - 100 / 2 = 350.
            if (far >= a) {
                const double s = span.to > span.from ? 1.0 : (span.to < span.from ? -1.0 : 0.0);
                const double at = span.to - (a - near) * s / span.length_factor;
                slice.push_back(TrackSpan{span.track_id, span.path_id, at, at, 1.0});
                return slice;
            }
            near = far;
        }
        // `a` lies beyond the extent, so the point is put at its rear end.
        const TrackSpan& last = spans.back();
        slice.push_back(TrackSpan{last.track_id, last.path_id, last.from, last.from, 1.0});
        return slice;
    }
    double near = 0.0;
    for (const TrackSpan& span : spans) {
        const double far = near + std::abs(span.to - span.from) * span.length_factor;
        const double lower = std::max(a, near);
        const double upper = std::min(b, far);
        // Only the overlap of a..b with this span is kept; the strict test drops spans that merely
        // touch the range. On a span from 0 to 400 with factor 1, the range 100 to 250 becomes
        // from 150 to 300. A range wholly past the extent gives an empty result.
        if (lower < upper) {
            const double s = span.to > span.from ? 1.0 : -1.0;
            slice.push_back(TrackSpan{span.track_id, span.path_id, span.to - s * (upper - near) / span.length_factor,
                                      span.to - s * (lower - near) / span.length_factor, span.length_factor});
        }
        near = far;
    }
    return slice;
}

std::vector<TrackSpan> train_triggering_spans(const Train& train, const EntityManager<Locomotive>& locomotives) {
    std::vector<TrackSpan> spans;
    double ahead = 0.0;
    for (const VehicleLength& vehicle : train_vehicle_lengths(train.composition, locomotives)) {
        // A silent vehicle adds no span but still moves `ahead`, or the vehicles behind it would
        // be placed too near the front. A triggering vehicle of length 0 yields a single point.
        if (vehicle.triggers_sensors) {
            auto part = slice_extent(train.extent, ahead, ahead + vehicle.length_mm);
            spans.insert(spans.end(), part.begin(), part.end());
        }
        ahead += vehicle.length_mm;
    }
    return spans;
}

void train_set_status(Train& train, const Infrastructure& infra, TrainStatus status) {
    if (status.kind == TrainStatus::Kind::Derailed) {
        train.speed = 0.0;
        train.target_speed = 0.0;
    }
    // This compares the old status with the new one, so it has to come before the assignment at
    // the end.
    if (train.status.kind == TrainStatus::Kind::Derailed && status.kind == TrainStatus::Kind::Stopped) {
        if (const auto extent = path_extent(infra, train.position.track_id, train.position.path_id)) {
            const auto [start, end] = *extent;
            double& abscissa = train.position.abscissa;
            // On a path from 0 to 100 an abscissa of 95 is pulled to 80. A path from 0 to 30 has
            // no room for both margins, so its middle, 15, is used.
            if (end - rerail_margin_mm >= start + rerail_margin_mm) {
                abscissa = std::min(end - rerail_margin_mm, std::max(start + rerail_margin_mm, abscissa));
            } else {
                abscissa = (start + end) * 0.5;
            }
        }
    }
    train.status = std::move(status);
}

MotionRecord train_move_and_detect(Train& train, const Infrastructure& infra,
                                   const EntityManager<Locomotive>& locomotives, std::chrono::nanoseconds elapsed,
                                   bool sensor_mode) {
    const auto lengths = train_vehicle_lengths(train.composition, locomotives);
    train_refresh_extent(train, infra, locomotives);

    const bool any_triggers =
        std::any_of(lengths.begin(), lengths.end(), [](const VehicleLength& v) { return v.triggers_sensors; });
    // A departure shows only as speed 0 with a non-zero target, so this must run before ramp_speed
    // changes the speed.
    if (train.speed == 0.0 && train.target_speed != 0.0 && any_triggers) note_departure_sensors(train, infra, lengths);

    MotionRecord record;
    record.covered_before = train_triggering_spans(train, locomotives);
    // Computed even for a train that cannot move, and from the extent and speed as they stand
    // before the ramp.
    train.grade_factor = grade_factor_for(train_grade_sensitivity(train, locomotives), train_grade(train, infra));

    if (can_move(train)) {
        const double seconds = seconds_of(elapsed);
        ramp_speed(train, seconds);
        double distance = seconds * train.speed * train.grade_factor;
        if (sensor_mode && distance != 0.0) distance = sensor_mode_distance(train, infra, distance);
        // The absolute value makes this counter grow in both directions; note_departure_sensors
        // stamps its passages with it.
        train.distance_travelled += std::abs(distance);

        Trajectory trajectory = follow_trajectory(train, infra, distance);
        const ExtentMove move = update_extent_after_move(train, infra, trajectory.swept, lengths);
        record.swept = move.swept;
        record.sweep_sign = move.sweep_sign;
        if (trajectory.derailment) train_set_status(train, infra, TrainStatus::derailed(*trajectory.derailment));
    }

    train_refresh_extent(train, infra, locomotives);
    record.covered_after = train_triggering_spans(train, locomotives);
    return record;
}

std::vector<MotionRecord> train_motion_pass(EntityManager<Train>& trains, const Infrastructure& infra,
                                            const EntityManager<Locomotive>& locomotives, ExecutionMode execution,
                                            InteractionMode interaction, std::chrono::nanoseconds elapsed,
                                            MonotonicTime now, HoldTable& hold_until) {
    std::vector<MotionRecord> records;
    for (TrainID id : trains.sorted_ids()) {
        Train& train = *trains.find(id);
        // The extent is kept current but the train stands still, and no record is added, so the
        // result can be shorter than the train table.
        if (interaction == InteractionMode::Edit && execution == ExecutionMode::Simulation) {
            train_refresh_extent(train, infra, locomotives);
        } else if (execution == ExecutionMode::Simulation) {
            records.push_back(train_move_and_detect(train, infra, locomotives, elapsed, false));
        } else if (interaction == InteractionMode::Auto) {
            records.push_back(still_held(id, now, hold_until)
                                  ? move_while_held(train, infra, locomotives, elapsed)
                                  : train_move_and_detect(train, infra, locomotives, elapsed, true));
        } else {
            // Nothing follows the train on the layout: its position is only a guess from now on.
            train.speed = train.target_speed;
            if (train.speed != 0.0) train.position_lost = true;
            train_refresh_extent(train, infra, locomotives);
        }
    }
    return records;
}

}  // namespace velmora
