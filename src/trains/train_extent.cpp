/*
 * Works out which stretches of track a train's body covers and where each vehicle lies on them. An
 * extent lists spans from the front of the train to its rear, and each span runs from its rearward
 * end `from` to its forward end `to`, so comparing the two tells the facing on that path. The
 * train stores its extent, which is reused while it still fits the front and the length and is
 * traced again otherwise. The reverse question, where the front is when one locomotive's middle is
 * known, is answered by walking ahead from that middle.
 */
#include "trains/train_extent.hpp"

#include <cmath>

#include "network/geometry_queries.hpp"
#include "network/tracks.hpp"

namespace velmora {

namespace {

constexpr double extent_tolerance_mm = 0.5;

// With both ends equal the span has no facing of its own, so readers must take it from the train.
TrackSpan zero_length_span(const NetworkPosition& at) {
    return TrackSpan{at.track_id, at.path_id, at.abscissa, at.abscissa, 1.0};
}

// The distance from the front to the middle of the first Locomotive entry with this id.
double distance_to_locomotive_middle(const std::vector<Vehicle>& composition,
                                     const EntityManager<Locomotive>& locomotives, LocomotiveID id) {
    const auto index = first_locomotive_index(composition, id);
    // An id absent from the composition counts as distance 0, which makes the given point the
    // front itself.
    if (!index) return 0.0;
    const auto lengths = train_vehicle_lengths(composition, locomotives);
    double ahead = 0.0;
    for (std::size_t i = 0; i < *index; ++i) ahead += lengths[i].length_mm;
    // With lengths 200, 100 and 180, the middle of the third vehicle is 200 + 100 + 90 = 390
    // behind the front.
    return ahead + lengths[*index].length_mm * 0.5;
}

// Where a point `distance` behind the front lies on an extent, and which way it faces there.
std::pair<NetworkPosition, bool> point_behind_front(const std::vector<TrackSpan>& extent, double distance,
                                                    const NetworkPosition& front, bool front_direction) {
    if (extent.empty()) return {front, front_direction};
    double accumulated = 0.0;
    for (const TrackSpan& span : extent) {
        const double before = accumulated;
        // The factor turns a difference of abscissas into real length, the unit of `distance`.
        accumulated += std::abs(span.to - span.from) * span.length_factor;
        if (distance <= accumulated) {
            if (span.to == span.from) return {{span.track_id, span.path_id, span.to}, front_direction};
            const double s = span.to > span.from ? 1.0 : -1.0;
            // Steps back from the forward end. For a span from 400 to 100 with factor 0.5, reached
            // after 50, a distance of 120 leaves 70 real, or 140 along the path: 100 + 140 = 240.
            return {{span.track_id, span.path_id, span.to - (distance - before) * s / span.length_factor},
                    span.to > span.from};
        }
    }
    // A distance beyond the whole extent is held at its rear end.
    const TrackSpan& last = extent.back();
    const bool direction = last.to == last.from ? front_direction : last.to > last.from;
    return {{last.track_id, last.path_id, last.from}, direction};
}

}  // namespace

std::vector<LocomotiveVehicle> train_locomotives(const std::vector<Vehicle>& composition) {
    std::vector<LocomotiveVehicle> list;
    for (const Vehicle& vehicle : composition) {
        if (const auto* loco = std::get_if<LocomotiveVehicle>(&vehicle)) list.push_back(*loco);
    }
    return list;
}

std::vector<VehicleLength> train_vehicle_lengths(const std::vector<Vehicle>& composition,
                                                 const EntityManager<Locomotive>& locomotives) {
    // A train without vehicles still acts as a point that triggers sensors. This is the one case
    // where the list does not match the composition entry for entry.
    if (composition.empty()) return {VehicleLength{0.0, true}};
    std::vector<VehicleLength> lengths;
    lengths.reserve(composition.size());
    for (const Vehicle& vehicle : composition) {
        if (const auto* entry = std::get_if<LocomotiveVehicle>(&vehicle)) {
            const Locomotive* loco = locomotives.find(entry->id);
            // An unknown locomotive keeps an entry of length 0, so that indexes stay aligned with
            // the composition.
            lengths.push_back({loco != nullptr ? loco->length_mm : 0.0, true});
        } else {
            const Wagon& wagon = std::get<Wagon>(vehicle);
            lengths.push_back({wagon.length_mm, wagon.triggers_sensors});
        }
    }
    return lengths;
}

double total_length(const std::vector<VehicleLength>& lengths) {
    double sum = 0.0;
    for (const VehicleLength& l : lengths) sum += l.length_mm;
    return sum;
}


std::vector<TrackSpan> trace_train_extent(const Infrastructure& infra, const NetworkPosition& front,
                                          bool forward_direction, double length) {
    // Traced backwards from the front, then each span is turned round while the list keeps its
    // order. A front at 500 facing upwards with length 200 is traced as 500 to 300 and stored as
    // 300 to 500.
    std::vector<TrackSpan> extent = trace_spans(infra, front, !forward_direction, length);
    if (extent.empty()) return {zero_length_span(front)};
    for (TrackSpan& span : extent) std::swap(span.from, span.to);
    return extent;
}

// Compares the front's track, path and abscissa, then the covered length. An extent that covers
// less than the train's length by the tolerance or more is therefore traced again each time.
bool extent_still_valid(const std::vector<TrackSpan>& extent, const NetworkPosition& front, double length) {
    if (extent.empty()) return false;
    const TrackSpan& first = extent.front();
    return first.track_id == front.track_id && first.path_id == front.path_id &&
           std::abs(first.to - front.abscissa) < extent_tolerance_mm &&
           std::abs(covered_length(extent) - length) < extent_tolerance_mm;
}

void train_refresh_extent(Train& train, const Infrastructure& infra, const EntityManager<Locomotive>& locomotives) {
    // Off the network too the train keeps its length, so that placing it checks its whole body.
    train.cached_length = total_length(train_vehicle_lengths(train.composition, locomotives));
    if (train.status.kind == TrainStatus::Kind::OffNetwork) {
        train.extent.clear();
        return;
    }
    // Renewed before the check, so that an extent that is kept also carries the present factors.
    for (TrackSpan& span : train.extent) span.length_factor = real_length_factor(infra, span.track_id, span.path_id);
    if (extent_still_valid(train.extent, train.position, train.cached_length)) return;
    train.extent = trace_train_extent(infra, train.position, train.forward_direction, train.cached_length);
}

// Leaves the train unchanged: a stale extent is replaced only in the returned copy.
std::vector<TrackSpan> current_extent(const Train& train, const Infrastructure& infra, double length) {
    if (extent_still_valid(train.extent, train.position, length)) return train.extent;
    return trace_train_extent(infra, train.position, train.forward_direction, length);
}

std::vector<VehiclePosition> train_vehicle_positions(const Train& train, const Infrastructure& infra,
                                                     const EntityManager<Locomotive>& locomotives) {
    const auto lengths = train_vehicle_lengths(train.composition, locomotives);
    const auto extent = current_extent(train, infra, total_length(lengths));
    std::vector<VehiclePosition> positions;
    positions.reserve(lengths.size());
    double ahead = 0.0;
    for (const VehicleLength& vehicle : lengths) {
        // Each vehicle is placed by its middle: lengths 200 and 100 give distances 100 and 250
        // behind the front.
        const auto [position, forward] =
            point_behind_front(extent, ahead + vehicle.length_mm * 0.5, train.position, train.forward_direction);
        positions.push_back({position, forward, vehicle.length_mm});
        ahead += vehicle.length_mm;
    }
    return positions;
}

std::optional<std::size_t> first_locomotive_index(const std::vector<Vehicle>& composition, LocomotiveID id) {
    for (std::size_t i = 0; i < composition.size(); ++i) {
        const auto* loco = std::get_if<LocomotiveVehicle>(&composition[i]);
        if (loco != nullptr && loco->id == id) return i;
    }
    return std::nullopt;
}

FrontPlacement train_front_from_locomotive(const std::vector<Vehicle>& composition, const Infrastructure& infra,
                                           const EntityManager<Locomotive>& locomotives, LocomotiveID id,
                                           const NetworkPosition& middle, bool forward) {
    const double distance = distance_to_locomotive_middle(composition, locomotives, id);
    // Walks ahead by the locomotive's distance behind the front, so the far end of the last span
    // is the front, and that span's direction is the facing there, which may differ from the one
    // at the middle.
    const auto walked = trace_spans(infra, middle, forward, distance);
    if (walked.empty()) return {middle, forward};
    const TrackSpan& last = walked.back();
    return {{last.track_id, last.path_id, last.to}, last.to > last.from};
}

}  // namespace velmora
