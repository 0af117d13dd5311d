#pragma once

#include <cstdint>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "model/rolling_stock.hpp"
#include "model/travel_records.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

struct Project;

// Why an automatic speed has its value, in the order the variants are declared.
struct ProjectSpeedCause {
    bool operator==(const ProjectSpeedCause&) const = default;
};
struct TrainSpeedCause {
    bool operator==(const TrainSpeedCause&) const = default;
};
struct LocomotiveSpeedCause {
    LocomotiveID id = 0;
    bool operator==(const LocomotiveSpeedCause&) const = default;
};
struct LimitSpeedCause {
    SpeedLimitKind kind = SpeedLimitKind::Track;
    std::uint32_t source_id = 0;
    bool ahead = false;
    bool operator==(const LimitSpeedCause&) const = default;
};
using SpeedCause = std::variant<ProjectSpeedCause, TrainSpeedCause, LocomotiveSpeedCause, LimitSpeedCause>;

// In millimetres per second of the model. `cruise` is the speed before the supervisor's limit.
struct AutoSpeed {
    double speed = 0.0;
    SpeedCause cause;
    double cruise = 0.0;
    bool operator==(const AutoSpeed&) const = default;
};

// The prototype's 60 km/h at the scale, for a project that asks for no speed.
double default_auto_speed(Scale scale);

// Run with the project lock held.
AutoSpeed auto_speed_of_train(const Project& project, const Train& train);
std::map<TrainID, AutoSpeed> compute_auto_speeds(const Project& project);

// {"speed", "cause", "cruise"}; a speed that is not finite is written null.
void write_json(JsonWriter& w, const AutoSpeed& auto_speed);
// Keyed by the decimal train id, ascending.
void write_json(JsonWriter& w, const std::map<TrainID, AutoSpeed>& auto_speeds);
// The same as a value tree, whose keys sort as texts.
nlohmann::json auto_speeds_value(const std::map<TrainID, AutoSpeed>& auto_speeds);

}  // namespace velmora
