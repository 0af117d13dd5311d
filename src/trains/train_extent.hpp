#pragma once

#include <optional>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "network/train_extent.hpp"

namespace velmora {

// One Locomotive entry of a composition, in composition order; a locomotive listed twice comes
// twice. Wagons are skipped.
std::vector<LocomotiveVehicle> train_locomotives(const std::vector<Vehicle>& composition);

struct VehicleLength {
    double length_mm = 0.0;
    bool triggers_sensors = true;
    bool operator==(const VehicleLength&) const = default;
};

// One entry per vehicle in composition order; a locomotive missing from the table counts as
// 0 mm. An empty composition gives one entry (0, true), so that a train always has a sensing
// point at its front.
std::vector<VehicleLength> train_vehicle_lengths(const std::vector<Vehicle>& composition,
                                                 const EntityManager<Locomotive>& locomotives);
double total_length(const std::vector<VehicleLength>& lengths);

// The spans behind a front (against `forward_direction`) over `length`, oriented the train's way:
// `to` is the end nearer the front. Turnouts are crossed on their active path. With nothing to
// walk, one zero-length span at the front.
std::vector<TrackSpan> trace_train_extent(const Infrastructure& infra, const NetworkPosition& front,
                                          bool forward_direction, double length);

// A cached extent stays in use while its first span starts at the front (to within 0.5 mm, on the
// front's track and path) and it covers the length to within 0.5 mm: the tick refreshes every
// train every 50 ms, so it must not trace again for a creep.
bool extent_still_valid(const std::vector<TrackSpan>& extent, const NetworkPosition& front, double length);

// Brings `extent` and `cached_length` up to date: emptied off the network, else the factors are
// refreshed and the extent traced again only when it is no longer valid.
void train_refresh_extent(Train& train, const Infrastructure& infra, const EntityManager<Locomotive>& locomotives);

// The cached extent when still valid, else one traced for the moment and not stored.
std::vector<TrackSpan> current_extent(const Train& train, const Infrastructure& infra, double length);

// Where the middle of one vehicle stands and which way it faces.
struct VehiclePosition {
    NetworkPosition position;
    bool forward_direction = true;
    double length_mm = 0.0;
    bool operator==(const VehiclePosition&) const = default;
};

// One record per vehicle (one of length 0 at the front for an empty composition).
std::vector<VehiclePosition> train_vehicle_positions(const Train& train, const Infrastructure& infra,
                                                     const EntityManager<Locomotive>& locomotives);

// The index of the first Locomotive entry with this id in the composition.
std::optional<std::size_t> first_locomotive_index(const std::vector<Vehicle>& composition, LocomotiveID id);

struct FrontPlacement {
    NetworkPosition position;
    bool forward_direction = true;
    bool operator==(const FrontPlacement&) const = default;
};

// The train's front when the middle of locomotive `id` stands at `middle` facing `forward`: the
// walk goes ahead over the vehicles before its first entry and half of that entry.
FrontPlacement train_front_from_locomotive(const std::vector<Vehicle>& composition, const Infrastructure& infra,
                                           const EntityManager<Locomotive>& locomotives, LocomotiveID id,
                                           const NetworkPosition& middle, bool forward);

}  // namespace velmora
