#include "trains/sensor_relocation.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "model/project.hpp"
#include "network/blocks.hpp"
#include "network/geometry_queries.hpp"
#include "network/sensors.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_publication.hpp"

namespace velmora {

namespace {

// The search for the sensor ahead of a train gives up after this many tracks.
constexpr int sensor_walk_limit = 100;

// Where the walk towards a sensor stopped: a track, the path run through on it and the facing
// of the train there.
struct WalkEnd {
    TrackID track = 0;
    PathID path = 0;
    bool facing = true;
};

bool lies_on(const NetworkPosition& position, const WalkEnd& at) {
    return position.track_id == at.track && position.path_id == at.path;
}

// A standing train counts as moving the way its last speed took it.
bool moving_forward(const Train& train) {
    return train.target_speed > 0.0 || (train.target_speed == 0.0 && train.speed >= 0.0);
}

// How far a train must travel before the same sensor may place it again: a little more than
// twice what it covers.
double detection_window(const Train& train, double total) {
    const double covered = covered_length(train.extent);
    const double length = std::isnan(covered) ? total : std::max(total, covered);
    return 2.0 * length + 100.0;
}

bool recently_detected(const Train& train, SensorID sensor, bool forward, double window) {
    return std::any_of(train.recent_sensors.begin(), train.recent_sensors.end(), [&](const SensorPassage& passage) {
        return passage.sensor == sensor && passage.forward == forward &&
               train.distance_travelled - passage.distance_travelled <= window;
    });
}

// Follows the active paths from the train's front the way it travels until a track of the
// sensor is reached, a dead end or a track already passed, or the step limit.
WalkEnd walk_towards_sensor(const Infrastructure& infra, const Train& train, const Sensor& sensor) {
    WalkEnd at{train.position.track_id, train.position.path_id, train.forward_direction};
    const bool reversing = train.target_speed < 0.0;
    std::unordered_set<TrackID> visited;
    for (int step = 0; step < sensor_walk_limit; ++step) {
        if (lies_on(sensor.from, at) || lies_on(sensor.to, at)) break;
        visited.insert(at.track);
        const TrackPath* path = find_path(infra.catalogue, at.path);
        if (path == nullptr) break;
        const PortID exit = at.facing != reversing ? path->to_port : path->from_port;
        const auto link = infra.network.port_links.find(PortReference{at.track, exit});
        if (link == infra.network.port_links.end()) break;
        const PortReference entry = link->second;
        if (visited.contains(entry.track)) break;
        const TrackInstance* next = infra.tracks.find(entry.track);
        if (next == nullptr) break;
        const TrackPath* next_path = find_path(infra.catalogue, next->active_path_id);
        if (next_path == nullptr) break;
        at = WalkEnd{entry.track, next_path->id, (entry.port == next_path->from_port) != reversing};
    }
    return at;
}

// The edge of the sensor the train meets first; the sensor's `from` when the walk did not get
// onto either end's track.
NetworkPosition sensor_edge(const Sensor& sensor, const WalkEnd& at, bool reversing) {
    const bool from_here = lies_on(sensor.from, at);
    const bool to_here = lies_on(sensor.to, at);
    if (from_here && to_here) {
        const bool increasing = at.facing != reversing;
        const bool from_first =
            increasing ? sensor.from.abscissa <= sensor.to.abscissa : sensor.from.abscissa >= sensor.to.abscissa;
        return from_first ? sensor.from : sensor.to;
    }
    return to_here ? sensor.to : sensor.from;
}

// From the point of the train that the sensor sees to its front: the front of the first sensing
// vehicle going forwards, the rear of the last one going backwards. None when no vehicle senses.
std::optional<double> sensing_offset(const std::vector<VehicleLength>& lengths, bool backwards) {
    const auto senses = [](const VehicleLength& v) { return v.triggers_sensors; };
    const auto first = std::find_if(lengths.begin(), lengths.end(), senses);
    if (first == lengths.end()) return std::nullopt;
    double offset = 0.0;
    if (!backwards) {
        for (auto it = lengths.begin(); it != first; ++it) offset += it->length_mm;
        return offset;
    }
    const auto last = std::find_if(lengths.rbegin(), lengths.rend(), senses);
    double behind = 0.0;
    for (auto it = lengths.rbegin(); it != last; ++it) behind += it->length_mm;
    return total_length(lengths) - behind;
}

// The blocks the spans lie in, each once, in span order.
std::vector<BlockID> covered_blocks(const Infrastructure& infra, const std::vector<TrackSpan>& spans) {
    std::vector<BlockID> blocks;
    for (const TrackSpan& span : spans) {
        const auto block = mapped_block_of_track(infra, span.track_id);
        if (block && std::find(blocks.begin(), blocks.end(), *block) == blocks.end()) blocks.push_back(*block);
    }
    return blocks;
}

// A block the train holds and has left is free again, the block that detected it excepted.
void free_left_blocks(Infrastructure& infra, TrainID train, BlockID detecting, const std::vector<BlockID>& covered) {
    std::vector<BlockID> left;
    for (const auto& [id, block] : infra.blocks.entities) {
        if (id == detecting || block.reserved_by != train || !block.occupied) continue;
        if (std::find(covered.begin(), covered.end(), id) == covered.end()) left.push_back(id);
    }
    std::sort(left.begin(), left.end());
    for (BlockID id : left) set_block_occupied(infra, id, false);
}

void place_train_at_sensor(Project& project, Train& train, const Sensor& sensor, BlockID detecting, double window) {
    Infrastructure& infra = project.infra;
    const bool reversing = train.target_speed < 0.0;
    const bool forward = moving_forward(train);

    const WalkEnd at = walk_towards_sensor(infra, train, sensor);
    NetworkPosition front = sensor_edge(sensor, at, reversing);
    bool facing = lies_on(front, at) ? at.facing : train.forward_direction;
    const auto offset = sensing_offset(train_vehicle_lengths(train.composition, project.locomotives), reversing);
    if (offset) {
        const auto spans = trace_spans(infra, front, facing, *offset);
        if (!spans.empty()) {
            const TrackSpan& last = spans.back();
            front = NetworkPosition{last.track_id, last.path_id, last.to};
            facing = last.to > last.from;
        }
    }
    train.position = front;
    train.forward_direction = facing;

    std::erase_if(train.recent_sensors, [&](const SensorPassage& passage) {
        return passage.sensor == sensor.id || train.distance_travelled - passage.distance_travelled > window;
    });
    train.recent_sensors.push_back(SensorPassage{train.distance_travelled, sensor.id, forward});

    train.position_lost = false;
    train_refresh_extent(train, infra, project.locomotives);
    const std::vector<BlockID> covered = covered_blocks(infra, extent_or_position(train));
    publish_train(train, project.locomotives, infra);
    free_left_blocks(infra, train.id, detecting, covered);
}

// The blocks whose trains the sensor may have detected: those it bounds, then its own.
std::vector<BlockID> candidate_blocks(const Infrastructure& infra, const Sensor& sensor) {
    std::vector<BlockID> blocks;
    if (const auto roles = infra.network.point_sensor_roles.find(sensor.id);
        roles != infra.network.point_sensor_roles.end()) {
        for (const PointSensorRole& role : roles->second) blocks.push_back(role.block);
    }
    if (sensor.block_id && std::find(blocks.begin(), blocks.end(), *sensor.block_id) == blocks.end()) {
        blocks.push_back(*sensor.block_id);
    }
    return blocks;
}

}  // namespace


void relocate_detected_trains(Project& project, SensorID sensor_id) {
    const Sensor* found = project.infra.sensors.find(sensor_id);
    if (found == nullptr) return;
    const Sensor& sensor = *found;
    for (BlockID candidate : candidate_blocks(project.infra, sensor)) {
        const Block* block = project.infra.blocks.find(candidate);
        if (block == nullptr || !block->reserved_by) continue;
        Train* train = project.trains.find(*block->reserved_by);
        if (train == nullptr) continue;
        const double length = total_length(train_vehicle_lengths(train->composition, project.locomotives));
        const double window = detection_window(*train, length);
        if (recently_detected(*train, sensor.id, moving_forward(*train), window)) continue;
        place_train_at_sensor(project, *train, sensor, candidate, window);
    }
}

}  // namespace velmora
