/*
 * Supplies the defaults for a locomotive that stands alone: a model length scaled down from a
 * prototype, and a train holding nothing else.
 */
#include "trains/single_locomotive_train.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

struct PrototypeLength {
    std::string_view model;
    double length_mm;
};

constexpr std::array<PrototypeLength, 3> known_prototypes{{
    {"BB67000", 17090.0},
    {"EAD-X", 21200.0},
    {"141-R", 24130.0},
}};

constexpr double usual_prototype_length_mm = 20000.0;

double prototype_length(const VehicleRepresentation& representation) {
    // Only a Glb representation whose text equals a table entry exactly gets a known length. At a
    // ratio of 87, BB67000 gives 17090 / 87, about 196 mm.
    if (representation.kind != VehicleRepresentation::Kind::Glb) return usual_prototype_length_mm;
    for (const PrototypeLength& known : known_prototypes) {
        if (known.model == representation.text) return known.length_mm;
    }
    return usual_prototype_length_mm;
}

}  // namespace

double default_locomotive_length(const VehicleRepresentation& representation, Scale scale) {
    return prototype_length(representation) / scale_ratio(scale);
}

Train single_locomotive_train(LocomotiveID id, std::string name) {
    Train train;
    // The train takes its locomotive's id, so two trains built for one locomotive would share an
    // id.
    train.id = id;
    train.name = std::move(name);
    train.composition = {LocomotiveVehicle{id, false}};
    train.status = TrainStatus::stopped();
    return train;
}

}  // namespace velmora
