#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/rolling_stock.hpp"
#include "platform/json_writer.hpp"
#include "trains/train_extent.hpp"

namespace velmora {

struct Project;

// What the interface shows of a train, in the order its members are written.
struct TrainView {
    TrainID id = 0;
    std::string name;
    std::vector<Vehicle> composition;
    double length_mm = 0.0;
    std::vector<VehiclePosition> vehicles;
    NetworkPosition front;
    TrainStatus status;
    bool overhangs_block = false;
    bool position_lost = false;
    std::optional<double> cruise_speed;
    bool operator==(const TrainView&) const = default;
};

TrainView train_view(const Train& train, const Infrastructure& infra, const EntityManager<Locomotive>& locomotives);

// Whether some stretch of the train lies outside the block of its front's track; false off the
// network and when the front is in no block.
bool train_overhangs_block(const Train& train, const Infrastructure& infra, double length);

LocomotiveView build_locomotive_view(const Locomotive& locomotive, const Train& train, const VehiclePosition& position);

// The first train (by ascending id) whose composition holds the locomotive.
const Train* train_of_locomotive(const Project& project, LocomotiveID id);

// The view of a locomotive at its first entry in its train; none for an unknown locomotive or
// one that no train holds.
std::optional<LocomotiveView> locomotive_state_view(const Project& project, LocomotiveID id);

struct TrainFront {
    NetworkPosition position;
    TrainID train_id = 0;
    bool forward_direction = true;
    bool operator==(const TrainFront&) const = default;
};

// The front of the train holding the locomotive when the locomotive's middle is put at `middle`.
std::optional<TrainFront> train_front_for_locomotive(const Project& project, LocomotiveID id,
                                                     const NetworkPosition& middle, bool forward);

// Ascending by id; equal ids keep their order.
void sort_train_views_by_id(std::vector<TrainView>& views);

// The event value (members sorted by name) and the reply text (members in view order).
nlohmann::json train_view_value(const TrainView& view);
void write_json(JsonWriter& w, const TrainView& view);
void write_json(JsonWriter& w, const VehiclePosition& position);
void write_json(JsonWriter& w, const LocomotiveView& view);

}  // namespace velmora
