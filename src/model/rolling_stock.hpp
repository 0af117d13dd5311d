#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/infrastructure_types.hpp"
#include "model/network_types.hpp"
#include "model/scale.hpp"

namespace velmora {

using LocomotiveID = std::uint32_t;
using TrainID = std::uint32_t;

enum class FunctionType : std::uint8_t { Toggle, Momentary };

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 2> function_type_names{"Toggle", "Momentary"};

constexpr std::string_view function_type_name(FunctionType t) {
    return function_type_names[t == FunctionType::Toggle ? 0 : 1];
}

struct LocoFunction {
    std::uint8_t f_num = 0;
    std::string label;
    FunctionType func_type = FunctionType::Toggle;
    std::optional<std::string> icon;
    bool show_number = true;
    bool operator==(const LocoFunction&) const = default;
};

struct CalibrationEntry {
    std::uint8_t dcc_step = 0;
    double mm_s = 0.0;
    bool operator==(const CalibrationEntry&) const = default;
};

inline constexpr std::string_view default_vehicle_color = "#6b7280";

// Declared Default then Glb.
struct VehicleRepresentation {
    enum class Kind : std::uint8_t { Default, Glb };
    Kind kind = Kind::Default;
    std::string text{default_vehicle_color};  // the colour (Default) or the model name (Glb)
    bool operator==(const VehicleRepresentation&) const = default;

    static VehicleRepresentation with_color(std::string color) { return {Kind::Default, std::move(color)}; }
    static VehicleRepresentation with_model(std::string model) { return {Kind::Glb, std::move(model)}; }
};

// The "type" tag of each representation, in declaration order.
inline constexpr std::array<std::string_view, 2> vehicle_representation_tags{"Default", "Glb"};

constexpr std::string_view vehicle_representation_tag(VehicleRepresentation::Kind k) {
    return vehicle_representation_tags[k == VehicleRepresentation::Kind::Default ? 0 : 1];
}

// Length of a locomotive read without one: about 20 m of prototype in HO.
inline constexpr double default_locomotive_length_mm = 229.88505747126436;

struct Locomotive {
    LocomotiveID id = 0;
    std::string name;
    std::uint16_t address = 0;
    std::vector<LocoFunction> functions;
    std::unordered_set<std::uint8_t> active_functions;
    double max_speed = 0.0;
    Scale scale = Scale::HO;
    std::uint16_t speed_steps = 128;
    std::vector<CalibrationEntry> calibration_table;
    VehicleRepresentation representation;
    double length_mm = default_locomotive_length_mm;
    bool decoder_reversed = false;
    double grade_sensitivity = 5.0;
    bool operator==(const Locomotive&) const = default;
};

struct LocomotiveVehicle {
    LocomotiveID id = 0;
    bool reversed = false;
    bool operator==(const LocomotiveVehicle&) const = default;
};

struct Wagon {
    VehicleRepresentation representation;
    double length_mm = 0.0;
    bool triggers_sensors = false;
    bool operator==(const Wagon&) const = default;
};

using Vehicle = std::variant<LocomotiveVehicle, Wagon>;

// The "type" tag of each vehicle; the index is the variant order.
inline constexpr std::array<std::string_view, std::variant_size_v<Vehicle>> vehicle_tags{"Locomotive", "Wagon"};

// Running, Stopped, Derailed (with its reason) or OffNetwork, in this order.
struct TrainStatus {
    enum class Kind : std::uint8_t { Running, Stopped, Derailed, OffNetwork };
    Kind kind = Kind::Stopped;
    std::string reason;  // only for Derailed
    bool operator==(const TrainStatus&) const = default;

    static TrainStatus running() { return {Kind::Running, {}}; }
    static TrainStatus stopped() { return {Kind::Stopped, {}}; }
    static TrainStatus derailed(std::string why) { return {Kind::Derailed, std::move(why)}; }
    static TrainStatus off_network() { return {Kind::OffNetwork, {}}; }
};

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 4> train_status_names{"Running", "Stopped", "Derailed", "OffNetwork"};

constexpr std::string_view train_status_name(TrainStatus::Kind k) {
    const auto i = static_cast<std::size_t>(k);
    return i < train_status_names.size() ? train_status_names[i] : train_status_names[1];
}

// A sensor a train covered, or was relocated to, with the odometer value at that moment, so that
// repeated reports of the same sensor are not attributed again.
struct SensorPassage {
    double distance_travelled = 0.0;
    SensorID sensor = 0;
    bool forward = true;  // the train was moving forwards
    bool operator==(const SensorPassage&) const = default;
};

struct Train {
    // Saved members, in document order.
    TrainID id = 0;
    std::string name;
    std::vector<Vehicle> composition;
    double speed = 0.0;
    double target_speed = 0.0;
    double acceleration = 60.0;
    NetworkPosition position;
    bool forward_direction = true;
    TrainStatus status;
    bool position_lost = false;
    std::optional<double> cruise_speed;

    // Run-time members, never saved.
    std::vector<TrackSpan> extent;  // cached spans the train covers, from the front towards the rear
    double cached_length = 0.0;     // sum of the vehicle lengths when the extent was refreshed
    std::vector<TrackSpan> previous_extent;
    double distance_travelled = 0.0;  // odometer: every movement counted as its absolute distance
    double grade_factor = 1.0;
    std::vector<SensorPassage> recent_sensors;

    bool operator==(const Train&) const = default;
};

}  // namespace velmora

namespace velmora {

// What the interface shows of a locomotive that belongs to a train: its settings, then the
// run-time state of its train.
struct LocomotiveView {
    Locomotive locomotive;
    double speed = 0.0;
    double target_speed = 0.0;
    double acceleration = 0.0;
    NetworkPosition position;
    bool forward_direction = true;
    TrainStatus status;
    bool reversed_in_train = false;
    bool position_lost = false;
    double grade_factor = 1.0;
    bool operator==(const LocomotiveView&) const = default;
};

}  // namespace velmora
