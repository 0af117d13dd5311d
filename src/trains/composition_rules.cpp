/*
 * Checks that a list of vehicles can form a train, and takes a locomotive out of the train that
 * holds it. After a removal the train is either published again in its shorter form or, with no
 * locomotive left, dropped from the supervisor and the project.
 */
#include "trains/composition_rules.hpp"

#include <algorithm>
#include <string>

#include "model/project.hpp"
#include "platform/decimal_text.hpp"
#include "supervisor/supervisor_state.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_publication.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

std::unexpected<I18nMessage> refusal(std::string key) { return std::unexpected(I18nMessage{std::move(key), {}}); }

}  // namespace

std::expected<std::unordered_set<LocomotiveID>, I18nMessage> validate_train_composition(
    const Project& project, const std::vector<Vehicle>& composition) {
    std::unordered_set<LocomotiveID> seen;
    for (const Vehicle& vehicle : composition) {
        if (const auto* loco = std::get_if<LocomotiveVehicle>(&vehicle)) {
            if (project.locomotives.find(loco->id) == nullptr) return refusal("locomotive.error.loco_not_found");
            if (!seen.insert(loco->id).second) return refusal("train.error.locomotive_twice");
        } else if (!(std::get<Wagon>(vehicle).length_mm > 0.0)) {
            // The negated comparison also refuses a NaN length, which a test for `<= 0` would let
            // through.
            return refusal("train.error.wagon_length");
        }
    }
    if (seen.empty()) return refusal("train.error.no_locomotive");
    return seen;
}

void remove_vehicle_from_trains(Project& project, LocomotiveID id) {
    const Train* found = train_of_locomotive(project, id);
    if (found == nullptr) return;
    // Looked up again by id because the search returns a const pointer.
    Train* holder = project.trains.find(found->id);

    std::erase_if(holder->composition, [&](const Vehicle& vehicle) {
        const auto* loco = std::get_if<LocomotiveVehicle>(&vehicle);
        return loco != nullptr && loco->id == id;
    });
    if (!train_locomotives(holder->composition).empty()) {
        publish_train(*holder, project.locomotives, project.infra);
        return;
    }
    // Copied because the notification still needs the id after the train itself is removed.
    const TrainID train_id = holder->id;
    supervisor_forget_locomotive(project.supervisor, train_id, project.infra);
    project.trains.remove(train_id);
    // The null value under the train's path tells listeners that the entry is gone.
    project.infra.notify().value_changed("trains.entities." + decimal_text(train_id), nullptr);
}

}  // namespace velmora
