/*
 * Derives the sensor and block tables from the infrastructure and keeps block occupancy current as
 * sensors report and trains move. The rebuild functions clear and refill their own tables:
 * addresses and covered segments, the two bounding sensors of point-mode blocks, and the block of
 * each track. At run time a sensor report and the set of train-covered blocks are stored
 * separately, and a block is occupied when either says so. Train coverage is looked up through the
 * track-to-block map, so that map has to be rebuilt before trains are evaluated against changed
 * blocks.
 */
#include "network/sensors.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <nlohmann/json.hpp>

#include "model/project.hpp"
#include "network/blocks.hpp"
#include "platform/decimal_text.hpp"
#include "network/network_log.hpp"
#include "network/spans_between.hpp"
#include "network/tracks.hpp"
#include "network/train_extent.hpp"

namespace velmora {
namespace {

// Keys of point-mode sensors: a track's place in the block dominates any abscissa on it.
constexpr double track_rank_weight = 1'000'000.0;

constexpr std::string_view address_kind_text(SensorAddress::Kind kind) {
    switch (kind) {
        case SensorAddress::Kind::Wio: return "Wio";
        case SensorAddress::Kind::RBus: return "RBus";
        case SensorAddress::Kind::S88: return "S88";
        case SensorAddress::Kind::Rs: return "Rs";
    }
    // Reached just by a value outside the enumeration; the switch covers each named kind.
    return "Wio";
}

// The sensors of each block, in sensor table order.
absl::flat_hash_map<BlockID, std::vector<SensorID>> sensors_by_block(const Infrastructure& infra) {
    absl::flat_hash_map<BlockID, std::vector<SensorID>> result;
    for (const auto& [id, sensor] : infra.sensors.entities) {
        // Sensors without a block are left out, and a block without sensors gets no entry at all.
        if (sensor.block_id) result[*sensor.block_id].push_back(id);
    }
    return result;
}

// Where a sensor's from position lies along its block; nothing when the block does not run
// through that track path.
std::optional<double> point_key(const Infrastructure& infra, BlockID block, const std::vector<TrackID>& tracks,
                                const NetworkPosition& at) {
    const auto direction = direction_in_block(infra, block, at.track_id, at.path_id);
    if (!direction) return std::nullopt;
    auto it = std::find(tracks.begin(), tracks.end(), at.track_id);
    if (it == tracks.end()) return std::nullopt;
    // The track at index 2 with abscissa 30 gives 2000030 when the block runs along the path and
    // 1999970 when it runs against it, so keys grow in the block's running direction either way.
    // Neighbouring tracks stay in order as long as the abscissas on them add up to less than the
    // weight.
    const double rank = static_cast<double>(it - tracks.begin()) * track_rank_weight;
    return *direction > 0.0 ? rank + at.abscissa : rank - at.abscissa;
}

// Groups the covered segments by track and path and warns for each group with two or more entries.
// The extents of the segments are not compared, so sharing a path is enough. It reads the finished
// segment table and therefore runs after the last sensor has been assigned.
void warn_overlaps(const NetworkTables& tables) {
    // Ordered, so that the warnings come out the same on every run.
    std::map<std::pair<TrackID, PathID>, std::vector<SensorID>> covering;
    for (const auto& [sensor, segments] : tables.sensor_segments) {
        for (const TrackSegment& segment : segments) covering[{segment.track_id, segment.path_id}].push_back(sensor);
    }
    for (auto& [key, sensors] : covering) {
        if (sensors.size() < 2) continue;
        std::sort(sensors.begin(), sensors.end());
        network_log_warning("log.infrastructure.multiple_sensors", {{"sensors", sensor_id_list_text(sensors)},
                                                                    {"track", track_id_text(key.first)},
                                                                    {"path", path_id_text(key.second)}});
    }
}

// How a sensor relates to a block: as one of its two point-mode bounds, or merely as a sensor
// assigned to it.
enum class SensorRole : std::uint8_t { Start, End, Plain };

// The occupancy a point-mode block takes from one of its bounding sensors; nothing when the
// report leaves the block as it is.
std::optional<bool> point_mode_occupancy(SensorRole role, bool active, std::optional<double> direction) {
    if (role == SensorRole::Plain) return std::nullopt;
    // Without a direction an activation still occupies the block, but a release cannot tell
    // entering from leaving and changes nothing.
    if (!direction) return active ? std::optional<bool>(true) : std::nullopt;
    // A positive direction runs from the start sensor to the end sensor. Going that way, the start
    // sensor occupies the block when it becomes active and its release is ignored, while the end
    // sensor is ignored when it becomes active and frees the block on release. A negative
    // direction swaps the two.
    const bool entering = (role == SensorRole::Start && *direction > 0.0) || (role == SensorRole::End && *direction < 0.0);
    if (active) return entering ? std::optional<bool>(true) : std::nullopt;
    return entering ? std::nullopt : std::optional<bool>(false);
}

// Reads the stored states, so a new report must be written to its sensor before this is asked. It
// scans the whole sensor table on each call.
bool any_sensor_active(const Infrastructure& infra, BlockID block) {
    return std::any_of(infra.sensors.entities.begin(), infra.sensors.entities.end(), [block](const auto& entry) {
        return entry.second.block_id == block && entry.second.state;
    });
}

// Where a number's decimal text sorts among those of other numbers, without writing it: the
// number scaled up to ten digits, then its count of digits (a text before the longer ones it
// begins).
std::pair<std::uint64_t, unsigned> decimal_text_rank(std::uint32_t n) {
    // For example 12 gives (1200000000, 2), 120 gives (1200000000, 3) and 9 gives (9000000000, 1),
    // which sorts as 12, 120, 9 just like the texts. Ten digits hold the largest 32-bit number,
    // and the scaled value needs 64 bits.
    unsigned digits = 1;
    for (std::uint32_t rest = n; rest >= 10; rest /= 10) ++digits;
    std::uint64_t scaled = n;
    for (unsigned d = digits; d < 10; ++d) scaled *= 10;
    return {scaled, digits};
}

// The map as an object by decimal track id. The members are made in the object's own order
// and each put behind the last one, instead of a search through the whole object per track.
nlohmann::json track_to_block_value(const std::unordered_map<TrackID, BlockID>& map) {
    std::vector<std::tuple<std::pair<std::uint64_t, unsigned>, TrackID, BlockID>> members;
    members.reserve(map.size());
    for (const auto& [track, block] : map) members.emplace_back(decimal_text_rank(track), track, block);
    std::sort(members.begin(), members.end());
    nlohmann::json value = nlohmann::json::object();
    auto& object = value.get_ref<nlohmann::json::object_t&>();
    // The end hint fits because the members are already in text order. With another order the
    // object would still come out right, but each insertion would search again.
    for (const auto& [rank, track, block] : members) object.emplace_hint(object.end(), decimal_text(track), block);
    return value;
}

}  // namespace

std::string sensor_id_text(SensorID id) { return "SensorID(" + decimal_text(id) + ")"; }

// Gives for example "[SensorID(3), SensorID(7)]", and "[]" for no ids. The order is the caller's.
std::string sensor_id_list_text(std::span<const SensorID> ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += ", ";
        text += sensor_id_text(ids[i]);
    }
    text += "]";
    return text;
}

std::string optional_sensor_id_text(std::optional<SensorID> id) {
    return id ? "Some(" + sensor_id_text(*id) + ")" : std::string("None");
}

std::string track_id_text(TrackID id) { return "TrackID(" + decimal_text(id) + ")"; }

std::string path_id_text(PathID id) { return "PathID(" + decimal_text(id) + ")"; }

// The form is the kind followed by two named numbers in braces; the names of both numbers depend
// on the kind.
std::string sensor_address_text(const SensorAddress& address) {
    std::string text(address_kind_text(address.kind));
    text += " { ";
    text += sensor_address_first_name(address.kind);
    text += ": " + decimal_text(address.first) + ", ";
    text += sensor_address_second_name(address.kind);
    text += ": " + decimal_text(address.second) + " }";
    return text;
}

// Publishes the sensor with its covered segments. An unknown id publishes nothing, and a sensor
// without an entry in the segment table is sent with no segments rather than with an empty list.
void publish_sensor_with_segments(Infrastructure& infra, SensorID id) {
    const Sensor* sensor = infra.sensors.find(id);
    if (sensor == nullptr) return;
    const auto& segments = infra.network.sensor_segments;
    auto covered = segments.find(id);
    infra.notify().sensor_changed(*sensor, covered == segments.end() ? std::nullopt : std::optional(covered->second));
}

void assign_sensors(Infrastructure& infra) { assign_sensors(infra, all_block_tracks(infra)); }

void assign_sensors(Infrastructure& infra, const BlockTrackLists& block_track_lists) {
    NetworkTables& tables = infra.network;
    tables.sensor_address_index.clear();
    tables.sensor_segments.clear();

    for (const auto& [id, sensor] : infra.sensors.entities) {
        // When two sensors share an address, the one later in table order owns it in the index.
        tables.sensor_address_index.insert_or_assign(sensor.address, id);

        // Stays empty, meaning no restriction is passed on, for a sensor without a block and for
        // one whose block has no track list. An existing but empty list is still passed as a
        // restriction.
        std::optional<std::span<const TrackID>> allowed;
        if (sensor.block_id) {
            const BlockTrackList* tracks = find_block_tracks(block_track_lists, *sensor.block_id);
            if (tracks != nullptr && *tracks) allowed = std::span<const TrackID>(**tracks);
        }
        // A sensor whose ends yield no spans gets no entry, which the publishing functions report
        // as absent segments.
        if (auto segments = spans_between(infra, sensor.from, sensor.to, allowed)) {
            tables.sensor_segments.insert_or_assign(id, std::move(*segments));
        }
    }
    warn_overlaps(tables);
}

// Stores the record, replacing one that is already there, and returns the replaced record or
// nothing when the block is new.
std::optional<BlockPointSensors> insert_block_point_sensors(NetworkTables& tables, BlockID block,
                                                            BlockPointSensors record) {
    auto [it, inserted] = tables.block_point_sensors.try_emplace(block, record);
    if (inserted) return std::nullopt;
    return std::exchange(it->second, record);
}

void compute_blocks(Infrastructure& infra) { compute_blocks(infra, all_block_tracks(infra)); }

void compute_blocks(Infrastructure& infra, const BlockTrackLists& block_track_lists) {
    NetworkTables& tables = infra.network;
    tables.block_point_sensors.clear();
    tables.point_sensor_roles.clear();

    const auto sensors_of = sensors_by_block(infra);
    for (const auto& [block_id, block] : infra.blocks.entities) {
        // Each block gets a default record first, so the early exits below leave it out of point
        // mode but still present in the table.
        insert_block_point_sensors(tables, block_id, BlockPointSensors{});
        auto listed = sensors_of.find(block_id);
        // Point mode needs exactly two sensors, a non-empty track list and a key for both sensors;
        // one or three sensors leave the block in the ordinary mode.
        if (listed == sensors_of.end() || listed->second.size() != 2) continue;
        const BlockTrackList* listed_tracks = find_block_tracks(block_track_lists, block_id);
        if (listed_tracks == nullptr || !*listed_tracks || (*listed_tracks)->empty()) continue;
        const std::vector<TrackID>& tracks = **listed_tracks;

        SensorID first = listed->second[0];
        SensorID second = listed->second[1];
        // The ids were collected from this same sensor table, so the lookup finds them. Just the
        // from position counts; the to position has no part in the order.
        const auto first_key = point_key(infra, block_id, tracks, infra.sensors.find(first)->from);
        const auto second_key = point_key(infra, block_id, tracks, infra.sensors.find(second)->from);
        if (!first_key || !second_key) continue;
        // Equal keys keep the sensor table order.
        if (*second_key < *first_key) std::swap(first, second);

        network_log_info("log.infrastructure.block_point_mode", {{"block", decimal_text(block_id)},
                                                                 {"start", optional_sensor_id_text(first)},
                                                                 {"end", optional_sensor_id_text(second)}});
        insert_block_point_sensors(tables, block_id, BlockPointSensors{first, second, true});
        // The reverse lookup from sensor to block, which a sensor report follows. It must name the
        // same pair as the record above.
        tables.point_sensor_roles[first].push_back(PointSensorRole{block_id, false});
        tables.point_sensor_roles[second].push_back(PointSensorRole{block_id, true});
    }
}

void rebuild_track_to_block(Infrastructure& infra) { rebuild_track_to_block(infra, all_block_tracks(infra)); }

void rebuild_track_to_block(Infrastructure& infra, const BlockTrackLists& block_track_lists) {
    auto& map = infra.network.track_to_block;
    map.clear();
    // A track is a key at most once, so the number of tracks bounds the entries for known tracks.
    map.reserve(infra.tracks.size());
    // Ascending block ids, a later block taking over a track listed by an earlier one, so the
    // map is the same on every run.
    for (const auto& [block, tracks] : block_track_lists) {
        if (!tracks) continue;
        for (TrackID track : *tracks) map.insert_or_assign(track, block);
    }
    infra.notify().value_changed("infra.trackToBlock", track_to_block_value(map));
}

// Turns the stored segments into spans, looking up the length factor afresh on each call. An
// unknown sensor and one without segments both give an empty list.
std::vector<TrackSpan> sensor_spans(const Infrastructure& infra, SensorID sensor) {
    std::vector<TrackSpan> spans;
    auto it = infra.network.sensor_segments.find(sensor);
    if (it == infra.network.sensor_segments.end()) return spans;
    spans.reserve(it->second.size());
    for (const TrackSegment& s : it->second) {
        spans.push_back(TrackSpan{s.track_id, s.path_id, s.from, s.to, real_length_factor(infra, s.track_id, s.path_id)});
    }
    return spans;
}

// The one place here where a block's occupied flag changes. An unchanged value returns early, so
// the log and the listener see transitions and not repeats.
void set_block_occupied(Infrastructure& infra, BlockID block_id, bool occupied) {
    Block* block = infra.blocks.find(block_id);
    if (block == nullptr || block->occupied == occupied) return;
    block->occupied = occupied;
    network_log_info("log.infrastructure.block_occupancy",
                     {{"id", decimal_text(block_id)},
                      {"name", block->name},
                      {"state", occupied ? "block.state.occupied" : "block.state.free"}});
    infra.notify().block_changed(*block);
}

// Takes one sensor report through to the blocks: it stores the state, publishes the sensor, then
// decides the occupancy of each block the sensor bounds or belongs to. The direction matters just
// for blocks in point mode.
void set_sensor_state(Infrastructure& infra, SensorID sensor_id, bool raw_active, std::optional<double> direction) {
    Sensor* sensor = infra.sensors.find(sensor_id);
    if (sensor == nullptr) return;
    // For an inverted sensor a raw inactive report means active; everything below works on the
    // converted value.
    const bool active = sensor->is_inverted ? !raw_active : raw_active;
    const bool changed = sensor->state != active;
    // Stored before the blocks are evaluated, since any_sensor_active reads it back from the
    // table.
    sensor->state = active;
    if (changed) {
        network_log_info("log.infrastructure.sensor_state",
                         {{"id", decimal_text(sensor_id)},
                          {"address", sensor_address_text(sensor->address)},
                          {"state", active ? "sensor.state.active" : "sensor.state.inactive"}});
    }

    // A repeated report is published as well: the interface may have missed the last one.
    std::optional<std::vector<TrackSegment>> segments;
    if (auto it = infra.network.sensor_segments.find(sensor_id); it != infra.network.sensor_segments.end()) {
        segments = it->second;
    }
    infra.notify().sensor_changed(*sensor, std::move(segments));

    std::vector<std::pair<BlockID, SensorRole>> affected;
    if (auto it = infra.network.point_sensor_roles.find(sensor_id); it != infra.network.point_sensor_roles.end()) {
        for (const PointSensorRole& role : it->second) {
            affected.emplace_back(role.block, role.is_end ? SensorRole::End : SensorRole::Start);
        }
    }
    // The sensor's own block is added unless it is already listed as a bound, so no second, plain
    // entry follows the point-mode decision for the same block.
    if (sensor->block_id &&
        std::none_of(affected.begin(), affected.end(), [&](const auto& a) { return a.first == *sensor->block_id; })) {
        affected.emplace_back(*sensor->block_id, SensorRole::Plain);
    }

    for (const auto& [block, role] : affected) {
        std::optional<bool> occupancy;
        auto record = infra.network.block_point_sensors.find(block);
        if (record != infra.network.block_point_sensors.end() && record->second.point_mode) {
            occupancy = point_mode_occupancy(role, active, direction);
        } else {
            // Outside point mode the block stays occupied until its last active sensor is
            // released. A block without a record is treated the same way.
            occupancy = any_sensor_active(infra, block);
        }
        // No verdict keeps both the remembered sensor occupancy and the block as they are.
        if (!occupancy) continue;
        // The sensors' verdict is kept apart from the trains', so it is still known when a train
        // later leaves the block. Combining them here also keeps a release from freeing a block
        // that a train covers.
        infra.network.sensor_occupancy.insert_or_assign(block, *occupancy);
        set_block_occupied(infra, block, infra.network.train_occupied_blocks.contains(block) || *occupancy);
    }
}

// Combines both sources. A block that no sensor has decided yet counts as free unless a train
// covers it.
bool block_occupancy(const Infrastructure& infra, BlockID block) {
    if (infra.network.train_occupied_blocks.contains(block)) return true;
    auto it = infra.network.sensor_occupancy.find(block);
    return it != infra.network.sensor_occupancy.end() && it->second;
}

std::unordered_set<BlockID> blocks_covered_by_trains(const Infrastructure& infra, const EntityManager<Train>& trains) {
    std::unordered_set<BlockID> covered;
    for (const auto& [_, train] : trains.entities) {
        for (const TrackSpan& span : extent_or_position(train)) {
            // Tracks that belong to no block are dropped, and a track listed by several blocks
            // counts for the one the map holds.
            auto it = infra.network.track_to_block.find(span.track_id);
            if (it != infra.network.track_to_block.end()) covered.insert(it->second);
        }
    }
    return covered;
}

void update_train_occupied_blocks(Infrastructure& infra, const EntityManager<Train>& trains) {
    update_train_block_occupancy(infra, blocks_covered_by_trains(infra, trains));
}

// Compares the new coverage with the stored one and updates the blocks that differ. From {1, 2} to
// {2, 3}, block 1 is left, block 3 is entered and block 2 is checked at the end.
void update_train_block_occupancy(Infrastructure& infra, const std::unordered_set<BlockID>& covered) {
    // Sorted, so that blocks change (and log) in the same order on every run.
    std::vector<BlockID> left;
    for (BlockID block : infra.network.train_occupied_blocks) {
        if (!covered.contains(block)) left.push_back(block);
    }
    std::vector<BlockID> entered;
    for (BlockID block : covered) {
        if (!infra.network.train_occupied_blocks.contains(block)) entered.push_back(block);
    }
    std::sort(left.begin(), left.end());
    std::sort(entered.begin(), entered.end());
    // Replaced before the loop, because block_occupancy reads this set; with the old one a left
    // block would still count as covered.
    infra.network.train_occupied_blocks = covered;
    for (const auto* changed : {&left, &entered}) {
        // A left block is not simply freed: it stays occupied while its sensors' last verdict says
        // so.
        for (BlockID block : *changed) set_block_occupied(infra, block, block_occupancy(infra, block));
    }
    // A block a train still covers is occupied, whatever freed it meanwhile (a train taken off
    // or placed elsewhere gives up its blocks while another, or its own new place, covers them).
    std::vector<BlockID> stayed;
    for (BlockID block : covered) {
        const Block* found = infra.blocks.find(block);
        if (found != nullptr && !found->occupied) stayed.push_back(block);
    }
    std::sort(stayed.begin(), stayed.end());
    for (BlockID block : stayed) set_block_occupied(infra, block, true);
}

// Gives 1 or -1 for the way the train that reserved the sensor's block moves along it. There is no
// hint without a block, a reservation, a known train or a nonzero target speed, or when the
// train's position has no direction in that block.
std::optional<double> travel_direction_hint(const Project& project, SensorID sensor_id) {
    const Sensor* sensor = project.infra.sensors.find(sensor_id);
    if (sensor == nullptr || !sensor->block_id) return std::nullopt;
    const Block* block = project.infra.blocks.find(*sensor->block_id);
    if (block == nullptr || !block->reserved_by) return std::nullopt;
    const Train* train = project.trains.find(*block->reserved_by);
    if (train == nullptr || train->target_speed == 0.0) return std::nullopt;
    const auto along = direction_in_block(project.infra, block->id, train->position.track_id, train->position.path_id);
    if (!along) return std::nullopt;
    const double hint = train->target_speed > 0.0 ? 1.0 : -1.0;
    // Three signs are multiplied: target speed, the train's forward flag and the path's direction
    // in the block. Positive speed, forward and a positive path direction give 1; turning any one
    // of them round gives -1, and turning two gives 1 again.
    return (*along <= 0.0) != train->forward_direction ? hint : -hint;
}

}  // namespace velmora
