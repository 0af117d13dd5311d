#pragma once

#include <expected>
#include <unordered_set>
#include <vector>

#include "base/i18n_message.hpp"
#include "model/rolling_stock.hpp"

namespace velmora {

struct Project;

// The locomotives a composition holds, or why it cannot be a train: the first faulty vehicle
// decides, and a composition with no locomotive at all is refused last.
std::expected<std::unordered_set<LocomotiveID>, I18nMessage> validate_train_composition(
    const Project& project, const std::vector<Vehicle>& composition);

// Takes the locomotive out of the train that holds it; a train left without a locomotive is
// removed, and automatic operation forgets it.
void remove_vehicle_from_trains(Project& project, LocomotiveID id);

}  // namespace velmora
