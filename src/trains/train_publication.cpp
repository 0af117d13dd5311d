/*
 * Turns a train's current state into notifications, the whole train first and then its
 * locomotives, with the locomotive positions taken from the same view that was sent for the train.
 */
#include "trains/train_publication.hpp"

#include <string>

#include "model/project.hpp"
#include "platform/decimal_text.hpp"
#include "trains/train_views.hpp"

namespace velmora {

void publish_train(const Train& train, const EntityManager<Locomotive>& locomotives, const Infrastructure& infra) {
    const TrainView view = train_view(train, infra, locomotives);
    std::string path = "trains.entities.";
    path += decimal_text(train.id);
    infra.notify().value_changed(std::move(path), train_view_value(view));

    for (const LocomotiveVehicle& entry : train_locomotives(train.composition)) {
        const Locomotive* locomotive = locomotives.find(entry.id);
        if (locomotive == nullptr) continue;
        const auto index = first_locomotive_index(train.composition, entry.id);
        // The index exists because the entry came from this composition, and view.vehicles follows
        // composition order. A locomotive listed twice is sent twice, with the same position.
        infra.notify().locomotive_changed(build_locomotive_view(*locomotive, train, view.vehicles[*index]));
    }
}

void publish_train_of_locomotive(const Project& project, LocomotiveID id) {
    if (const Train* train = train_of_locomotive(project, id)) publish_train(*train, project.locomotives, project.infra);
}

}  // namespace velmora
