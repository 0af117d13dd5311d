#pragma once

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/rolling_stock.hpp"

namespace velmora {

struct Project;

// Sends the train's view under "trains.entities.<id>", then the view of each of its locomotives
// that exists, at its first entry, in composition order.
void publish_train(const Train& train, const EntityManager<Locomotive>& locomotives, const Infrastructure& infra);

// The same for the first train (by ascending id) holding the locomotive; nothing when none does.
void publish_train_of_locomotive(const Project& project, LocomotiveID id);

}  // namespace velmora
