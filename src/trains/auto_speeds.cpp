/*
 * Works out each train's automatic speed with the reason for it, and writes both as JSON. The
 * speed starts from the train's own cruise speed or the project's and is lowered to its slowest
 * locomotive; that value is kept as the cruise before the supervisor's limit is applied. A step
 * that lowers the speed also replaces the cause, so the cause names the last step that took
 * effect.
 */
#include "trains/auto_speeds.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "model/project.hpp"
#include "trains/train_extent.hpp"

namespace velmora {
namespace {

// The fastest point of the calibration when it has one, else the declared top speed.
double top_speed(const Locomotive& locomotive) {
    std::optional<double> fastest;
    for (const CalibrationEntry& entry : locomotive.calibration_table) {
        // A NaN taken first would stay, because no later entry compares greater than it.
        if (std::isnan(entry.mm_s)) continue;
        if (!fastest || entry.mm_s > *fastest) fastest = entry.mm_s;
    }
    return fastest.value_or(locomotive.max_speed);
}

// Indexed by the numeric value of the limit's kind, so the order has to follow SpeedLimitKind.
constexpr std::array<std::string_view, 4> limit_kind_names{"Track", "Block", "Diverging", "DivergingTrack"};

struct CauseWriter {
    JsonWriter& w;

    void type(std::string_view name) const {
        w.key("type");
        w.string(name);
    }
    void operator()(const ProjectSpeedCause&) const { type("Project"); }
    void operator()(const TrainSpeedCause&) const { type("Train"); }
    void operator()(const LocomotiveSpeedCause& cause) const {
        type("Locomotive");
        w.key("id");
        w.u64(cause.id);
    }
    void operator()(const LimitSpeedCause& cause) const {
        type("Limit");
        w.key("source");
        w.begin_object();
        type(limit_kind_names[static_cast<std::size_t>(cause.kind)]);
        w.key("id");
        w.u64(cause.source_id);
        w.end_object();
        w.key("ahead");
        w.boolean(cause.ahead);
    }
};

}  // namespace

// The factor 0.0036 turns mm/s into km/h. With a ratio of 87 the result is 60 / 0.3132, about
// 191.6 mm/s.
double default_auto_speed(Scale scale) { return 60.0 / (0.0036 * scale_ratio(scale)); }

AutoSpeed auto_speed_of_train(const Project& project, const Train& train) {
    AutoSpeed result;
    double speed = 0.0;
    if (train.cruise_speed) {
        speed = *train.cruise_speed;
        result.cause = TrainSpeedCause{};
    } else {
        speed = project.metadata.auto_speed.value_or(default_auto_speed(project.metadata.scale));
        result.cause = ProjectSpeedCause{};
    }

    for (const LocomotiveVehicle& entry : train_locomotives(train.composition)) {
        const Locomotive* locomotive = project.locomotives.find(entry.id);
        if (locomotive == nullptr) continue;
        const double top = top_speed(*locomotive);
        // Strictly greater, so a locomotive that merely equals the speed does not become the
        // cause. From 200 with tops of 150 and 120, the second locomotive ends up as the cause at
        // 120.
        if (speed > top) {
            speed = top;
            result.cause = LocomotiveSpeedCause{entry.id};
        }
    }
    result.cruise = speed;

    const auto& limits = project.supervisor.speed_limits;
    // Only the final speed is lowered: a cruise of 120 under a limit of 80 gives speed 80 and
    // cruise 120.
    if (auto it = limits.find(train.id); it != limits.end() && result.cruise > it->second.speed) {
        speed = it->second.speed;
        result.cause = LimitSpeedCause{it->second.kind, it->second.source_id, it->second.ahead};
    }
    result.speed = speed;
    return result;
}

std::map<TrainID, AutoSpeed> compute_auto_speeds(const Project& project) {
    std::map<TrainID, AutoSpeed> speeds;
    for (TrainID id : project.trains.sorted_ids()) {
        speeds.emplace(id, auto_speed_of_train(project, *project.trains.find(id)));
    }
    return speeds;
}

void write_json(JsonWriter& w, const AutoSpeed& auto_speed) {
    w.begin_object();
    w.key("speed");
    w.f64(auto_speed.speed);
    w.key("cause");
    w.begin_object();
    std::visit(CauseWriter{w}, auto_speed.cause);
    w.end_object();
    w.key("cruise");
    w.f64(auto_speed.cruise);
    w.end_object();
}

void write_json(JsonWriter& w, const std::map<TrainID, AutoSpeed>& auto_speeds) {
    w.id_map(auto_speeds, [](JsonWriter& out, const AutoSpeed& auto_speed) { write_json(out, auto_speed); });
}

nlohmann::json auto_speeds_value(const std::map<TrainID, AutoSpeed>& auto_speeds) {
    std::string text;
    JsonWriter w(text);
    write_json(w, auto_speeds);
    // With exceptions off, a text that fails to parse yields a discarded value instead of
    // throwing.
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace velmora
