/*
 * Builds views of trains and locomotives from the model and encodes them as JSON along two routes:
 * train_view_value makes a json value, while the write_json overloads stream to a JsonWriter. The
 * builders change nothing in the model; positions and lengths are worked out from the composition
 * on each call. Lookups by locomotive go through train_of_locomotive, so they agree on which train
 * is meant when several hold the same one. Both encoders write the same keys for a TrainView, so a
 * field added to one belongs in the other too.
 */
#include "trains/train_views.hpp"

#include <algorithm>

#include "events/event_values.hpp"
#include "model/project.hpp"
#include "network/blocks.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/rolling_stock_writer.hpp"

namespace velmora {

using nlohmann::json;

namespace {

json vehicle_value(const Vehicle& vehicle) {
    if (const auto* loco = std::get_if<LocomotiveVehicle>(&vehicle)) {
        return json{{"type", vehicle_tags[0]}, {"id", loco->id}, {"reversed", loco->reversed}};
    }
    // Whatever is not a locomotive must be a Wagon here, since std::get throws on another
    // alternative.
    const Wagon& wagon = std::get<Wagon>(vehicle);
    return json{{"type", vehicle_tags[1]},
                {"representation", representation_value(wagon.representation)},
                {"length_mm", number_value(wagon.length_mm)},
                {"triggers_sensors", wagon.triggers_sensors}};
}

json vehicle_position_value(const VehiclePosition& p) {
    return json{{"position", network_position_value(p.position)},
                {"forward_direction", p.forward_direction},
                {"length_mm", number_value(p.length_mm)}};
}

}  // namespace

bool train_overhangs_block(const Train& train, const Infrastructure& infra, double length) {
    if (train.status.kind == TrainStatus::Kind::OffNetwork) return false;
    // Without a block under the front there is nothing to overhang, so the answer is false however
    // far the train reaches.
    const auto front_block = mapped_block_of_track(infra, train.position.track_id);
    if (!front_block) return false;
    for (const TrackSpan& span : current_extent(train, infra, length)) {
        // A zero-length span occupies no track, so a train without length never overhangs.
        if (span.to == span.from) continue;
        // A track that maps to no block also differs from the front's block, so a tail standing on
        // such track counts as overhanging.
        if (mapped_block_of_track(infra, span.track_id) != front_block) return true;
    }
    return false;
}

TrainView train_view(const Train& train, const Infrastructure& infra, const EntityManager<Locomotive>& locomotives) {
    // The one length serves both the published length_mm and the overhang test, so the two cannot
    // disagree.
    const double length = total_length(train_vehicle_lengths(train.composition, locomotives));
    return TrainView{train.id,
                     train.name,
                     train.composition,
                     length,
                     train_vehicle_positions(train, infra, locomotives),
                     train.position,
                     train.status,
                     train_overhangs_block(train, infra, length),
                     train.position_lost,
                     train.cruise_speed};
}

// `position` must be the one for this locomotive's entry, as it is copied in unchecked; speeds,
// status and grade factor come from the train as a whole.
LocomotiveView build_locomotive_view(const Locomotive& locomotive, const Train& train, const VehiclePosition& position) {
    const auto entries = train_locomotives(train.composition);
    // True when any entry of this locomotive is reversed, not just the first one, whereas callers
    // take the position from the first entry.
    const bool reversed = std::any_of(entries.begin(), entries.end(), [&](const LocomotiveVehicle& e) {
        return e.id == locomotive.id && e.reversed;
    });
    return LocomotiveView{locomotive,
                          train.speed,
                          train.target_speed,
                          train.acceleration,
                          position.position,
                          position.forward_direction,
                          train.status,
                          reversed,
                          train.position_lost,
                          train.grade_factor};
}

// Searches the trains in ascending id, so the lowest id wins if several hold the locomotive. The
// result points into project.trains and is not owned by the caller.
const Train* train_of_locomotive(const Project& project, LocomotiveID id) {
    for (TrainID train_id : project.trains.sorted_ids()) {
        const Train* train = project.trains.find(train_id);
        if (first_locomotive_index(train->composition, id)) return train;
    }
    return nullptr;
}

std::optional<LocomotiveView> locomotive_state_view(const Project& project, LocomotiveID id) {
    const Locomotive* locomotive = project.locomotives.find(id);
    if (locomotive == nullptr) return std::nullopt;
    const Train* train = train_of_locomotive(project, id);
    if (train == nullptr) return std::nullopt;
    VehiclePosition position{train->position, train->forward_direction, 0.0};
    if (const auto index = first_locomotive_index(train->composition, id)) {
        // The train was found through the same index lookup, so an index is present here, and the
        // position list has a record for it because it follows the composition.
        position = train_vehicle_positions(*train, project.infra, project.locomotives)[*index];
    }
    return build_locomotive_view(*locomotive, *train, position);
}

// Answers where the train would have its front if the locomotive's middle stood at `middle`; the
// train itself is not moved. With a 200 mm locomotive behind a 150 mm wagon, the front lies 150 +
// 100 = 250 mm ahead of `middle`. Gives nothing when no train holds the locomotive.
std::optional<TrainFront> train_front_for_locomotive(const Project& project, LocomotiveID id,
                                                     const NetworkPosition& middle, bool forward) {
    const Train* train = train_of_locomotive(project, id);
    if (train == nullptr) return std::nullopt;
    const FrontPlacement front =
        train_front_from_locomotive(train->composition, project.infra, project.locomotives, id, middle, forward);
    return TrainFront{front.position, train->id, front.forward_direction};
}

void sort_train_views_by_id(std::vector<TrainView>& views) {
    // The stable sort leaves views with equal ids in the order they came.
    std::stable_sort(views.begin(), views.end(), [](const TrainView& a, const TrainView& b) { return a.id < b.id; });
}

json train_view_value(const TrainView& view) {
    json composition = json::array();
    for (const Vehicle& vehicle : view.composition) composition.push_back(vehicle_value(vehicle));
    json vehicles = json::array();
    for (const VehiclePosition& p : view.vehicles) vehicles.push_back(vehicle_position_value(p));
    // An unset cruise_speed appears as null instead of being left out, so the object has the same
    // keys for every train.
    return json{{"id", view.id},
                {"name", view.name},
                {"composition", std::move(composition)},
                {"length_mm", number_value(view.length_mm)},
                {"vehicles", std::move(vehicles)},
                {"front", network_position_value(view.front)},
                {"status", train_status_value(view.status)},
                {"overhangs_block", view.overhangs_block},
                {"position_lost", view.position_lost},
                {"cruise_speed", view.cruise_speed ? number_value(*view.cruise_speed) : json(nullptr)}};
}

// The writer is driven strictly in order: a key, then its value, with begin and end calls paired.
void write_json(JsonWriter& w, const VehiclePosition& position) {
    w.begin_object();
    write_json(w, "position", position.position);
    w.key("forward_direction");
    w.boolean(position.forward_direction);
    w.key("length_mm");
    w.f64(position.length_mm);
    w.end_object();
}

void write_json(JsonWriter& w, const TrainView& view) {
    w.begin_object();
    w.key("id");
    w.u64(view.id);
    w.key("name");
    w.string(view.name);
    // No w.key comes before this call, nor before the status one further down: these helpers write
    // a whole field, key included.
    write_composition_field(w, view.composition);
    w.key("length_mm");
    w.f64(view.length_mm);
    w.key("vehicles");
    w.begin_array();
    for (const VehiclePosition& p : view.vehicles) write_json(w, p);
    w.end_array();
    write_json(w, "front", view.front);
    write_train_status_field(w, view.status);
    w.key("overhangs_block");
    w.boolean(view.overhangs_block);
    w.key("position_lost");
    w.boolean(view.position_lost);
    w.key("cruise_speed");
    if (view.cruise_speed) {
        w.f64(*view.cruise_speed);
    } else {
        // The key is already out at this point, so a value has to follow even when no cruise speed
        // is set.
        w.null();
    }
    w.end_object();
}

void write_json(JsonWriter& w, const LocomotiveView& view) {
    w.begin_object();
    // The locomotive's own members go straight into the open object, beside the train's values and
    // not nested, so the keys added below must not repeat any of them.
    write_locomotive_members(w, view.locomotive);
    w.key("speed");
    w.f64(view.speed);
    w.key("target_speed");
    w.f64(view.target_speed);
    w.key("acceleration");
    w.f64(view.acceleration);
    write_json(w, "position", view.position);
    w.key("forward_direction");
    w.boolean(view.forward_direction);
    write_train_status_field(w, view.status);
    w.key("reversed_in_train");
    w.boolean(view.reversed_in_train);
    w.key("position_lost");
    w.boolean(view.position_lost);
    w.key("grade_factor");
    w.f64(view.grade_factor);
    w.end_object();
}

}  // namespace velmora
