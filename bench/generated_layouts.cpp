/*
 * Builds benchmark layouts by filling the tables of an Infrastructure or a Project with computed
 * values, using no random source. Small helpers define three track shapes, place instances of them
 * and join their ports, and the sensor ring is put together with these. The two project builders
 * fill their tables directly, one with made-up catalogue ids and the other with pieces picked from
 * the built-in catalogue. Entries refer to each other by plain id: some code passes on the id that
 * add returns, while other loops count on tables numbering their entries from 0 in the order they
 * are added.
 */
#include "generated_layouts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "platform/decimal_text.hpp"

namespace velmora::bench {

namespace {

// Stores the paths in the catalogue under their own ids and leaves just those ids in the
// definition, in the order given. The reference is derived from the id, so definition 3 gets "P3".
void define(Infrastructure& infra, DefinitionID id, TrackType type, std::vector<PortID> ports,
            std::vector<TrackPath> paths) {
    TrackDefinition definition;
    definition.id = id;
    definition.reference = "P";
    definition.reference += decimal_text(id);
    definition.track_type = type;
    definition.ports = std::move(ports);
    for (TrackPath& path : paths) {
        definition.paths.push_back(path.id);
        infra.catalogue.paths.emplace(path.id, std::move(path));
    }
    infra.catalogue.definitions.emplace(id, std::move(definition));
}

}  // namespace

void define_straight(Infrastructure& infra) {
    define(infra, straight_def, TrackType::Fixed, {straight_a, straight_b},
           {{straight_path, straight_a, straight_b, 100.0, {}}});
}

void define_curve(Infrastructure& infra) {
    define(infra, curve_def, TrackType::Fixed, {curve_a, curve_b}, {{curve_path, curve_a, curve_b, 157.0, {}}});
}

// Both paths start at the common port and carry the same role, "Motor". They differ in the state
// listed with it: "Straight" for one, "Thrown" for the other.
void define_turnout(Infrastructure& infra) {
    define(infra, turnout_def, TrackType::Turnout, {turnout_common, turnout_straight, turnout_diverging},
           {{turnout_straight_path, turnout_common, turnout_straight, 100.0, {{"Motor", "Straight"}}},
            {turnout_diverging_path, turnout_common, turnout_diverging, 104.0, {{"Motor", "Thrown"}}}});
}

// Nothing is looked up here, so the caller must pass a definition that is in the catalogue and an
// active path that belongs to it.
TrackID place(Infrastructure& infra, DefinitionID definition, PathID active) {
    TrackInstance track;
    track.definition = definition;
    track.active_path_id = active;
    return infra.tracks.add(std::move(track));
}

void connect(Infrastructure& infra, PortReference a, PortReference b) { infra.connectivities.add({0, a, b}); }

// Builds whole units only: 12 tracks give two units, and fewer than 5 give an empty ring. The ids
// of each unit's block, sensor and first block track go to the same index of the three result
// vectors, so callers can use a unit number to index any of them.
SensorRing make_sensor_ring(int tracks) {
    SensorRing ring;
    Infrastructure& infra = ring.infra;
    define_straight(infra);
    define_curve(infra);
    define_turnout(infra);
    const int units = tracks / 5;
    std::optional<PortReference> previous_exit, first_entry;
    for (int u = 0; u < units; ++u) {
        const TrackID turnout = place(infra, turnout_def, turnout_straight_path);
        const TrackID spur = place(infra, straight_def, straight_path);
        const TrackID s1 = place(infra, straight_def, straight_path);
        const TrackID c = place(infra, curve_def, curve_path);
        const TrackID s2 = place(infra, straight_def, straight_path);
        // The first unit has no predecessor to join. Its entry is kept instead, so that the last
        // exit can be joined to it after the loop.
        if (previous_exit) connect(infra, *previous_exit, {turnout, turnout_common});
        if (!first_entry) first_entry = PortReference{turnout, turnout_common};
        // The spur's other end is left unconnected, which makes it a dead end beside the ring.
        connect(infra, {turnout, turnout_diverging}, {spur, straight_a});
        connect(infra, {turnout, turnout_straight}, {s1, straight_a});
        connect(infra, {s1, straight_b}, {c, curve_a});
        connect(infra, {c, curve_b}, {s2, straight_a});
        previous_exit = PortReference{s2, straight_b};

        Block block;
        block.name = "B";
        block.name += decimal_text(static_cast<std::uint64_t>(u));
        block.from = {s1, straight_a};
        block.to = {s2, straight_b};
        // The block is added before the sensor is filled in, because the sensor stores the block's
        // id.
        const BlockID b = infra.blocks.add(std::move(block));
        Sensor sensor;
        // Sixteen sensors share each value of the first number: unit 37 gets 2 and 5. The cast to
        // eight bits keeps the pairs distinct up to 4,096 units.
        sensor.address = SensorAddress::s88(static_cast<std::uint8_t>(u / 16), static_cast<std::uint8_t>(u % 16));
        sensor.from = {s1, straight_path, 10.0};
        sensor.to = {c, curve_path, 120.0};
        sensor.block_id = b;
        ring.sensors.push_back(infra.sensors.add(std::move(sensor)));
        ring.blocks.push_back(b);
        ring.block_starts.push_back(s1);
        infra.speed_limits.blocks[b] = 60.0;
        // Limits the first block track of units 0, 4, 8 and so on, in addition to the limit on
        // their block.
        if (u % 4 == 0) infra.speed_limits.tracks[s1] = 40.0;
    }
    // Closes the ring. With a single unit this joins the unit's exit to its own entry; with no
    // units both optionals are empty and nothing is joined.
    if (previous_exit && first_entry) connect(infra, *previous_exit, *first_entry);
    return ring;
}

// The result depends on the flag alone, so two calls with the same flag fill in the same values.
// Definition, path and port ids are arithmetic on the loop counter, and this function adds no
// catalogue entries for them.
Project make_large_project(bool with_terrain) {
    Project p = Project::make_new();
    p.metadata.name = "Large generated layout";
    p.metadata.auto_speed = 80.0;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        TrackInstance t;
        t.vendor = static_cast<TrackVendor>(i % 6);
        t.reference = "REF-" + std::to_string(i % 97);
        t.definition = 1000 + i % 97;
        t.position = Point{i * 12.345, std::sin(i) * 1000.0};
        // Wraps to stay between 0.5 and 359.5: track 52 gives 364 % 360 + 0.5 = 4.5.
        t.rotation = (i * 7) % 360 + 0.5;
        t.active_path_id = 2000 + i % 3;
        t.port_offsets = {{3000 + i % 5, 0.0}, {3100 + i % 5, 1.25}};
        if (i % 4 == 0) t.port_altitudes = {{3000 + i % 5, i * 0.1}};
        if (i % 10 == 0) t.real_length = 100.0 + i * 0.001;
        if (i % 25 == 0) {
            t.flexible_data = FlexibleData{
                {FlexNode{Point{0.0, 0.0}, std::nullopt, Point{10.0, 1.0}}, FlexNode{Point{50.0, 5.0}, Point{40.0, 4.0}, std::nullopt}},
                51.7};
        }
        p.infra.tracks.add(std::move(t));
        // Joins the second port of the previous track to the first port of this one, repeating the
        // port arithmetic above. For i = 7 that is port 3101 of track 6 and port 3002 of track 7.
        // A change to the ids in port_offsets has to be made here too.
        if (i > 0) p.infra.connectivities.add(Connectivity{0, PortReference{i - 1, 3100 + (i - 1) % 5}, PortReference{i, 3000 + i % 5}});
    }
    // Block i spans tracks 10 * i to 10 * i + 9, so the last one ends at track 4,999. More blocks
    // would need more tracks in the loop above.
    for (std::uint32_t i = 0; i < 500; ++i) {
        p.infra.blocks.add(Block{0, "Block " + std::to_string(i), PortReference{i * 10, 3000}, PortReference{i * 10 + 9, 3100},
                                 i % 3 == 0 ? std::optional<std::uint32_t>(i % 100) : std::nullopt, i % 2 == 0});
    }
    // Sensor i sits on track 5 * i. An even sensor names the block that covers that track: sensor
    // 6 is on track 30, and block 3 spans tracks 30 to 39. Odd sensors name no block.
    for (std::uint32_t i = 0; i < 1000; ++i) {
        p.infra.sensors.add(Sensor{0, SensorAddress::s88(static_cast<std::uint8_t>(i / 16), static_cast<std::uint8_t>(i % 16)),
                                   i % 7 == 0, NetworkPosition{i * 5, 2000, 1.5}, NetworkPosition{i * 5, 2000, 20.25},
                                   i % 2 == 0 ? std::optional<std::uint32_t>(i / 2) : std::nullopt, false});
    }
    for (std::uint32_t i = 0; i < 100; ++i) {
        Locomotive l;
        l.name = "Loco " + std::to_string(i);
        l.address = static_cast<std::uint16_t>(i + 1);
        for (std::uint8_t f = 0; f < 8; ++f) l.functions.push_back(LocoFunction{f, "F" + std::to_string(f), FunctionType::Toggle, std::nullopt, true});
        l.active_functions = {0, 2};
        l.max_speed = 250.0 + i;
        for (std::uint8_t s = 0; s < 10; ++s) l.calibration_table.push_back(CalibrationEntry{static_cast<std::uint8_t>(s * 12), s * 25.5});
        p.locomotives.add(std::move(l));
        Train t;
        t.name = "Train " + std::to_string(i);
        // Refers to the locomotive added just above by the loop counter, which must therefore
        // equal its id.
        t.composition = {LocomotiveVehicle{i, false}, Wagon{VehicleRepresentation{}, 120.5, true}};
        t.position = NetworkPosition{i * 50, 2000, 33.3};
        t.status = i % 2 ? TrainStatus::running() : TrainStatus::stopped();
        t.cruise_speed = 60.0;
        p.trains.add(std::move(t));
    }
    for (std::uint32_t i = 0; i < 200; ++i) {
        SceneryKind kind;
        if (i % 2 == 0) {
            kind = House{80.0, 40.0, 2, 30.0, RoofShape::Gable, 35.0, "#ffffff", "#aa0000"};
        } else {
            kind = Road{{SceneryPoint{0.0, 0.0, 0.0}, SceneryPoint{100.0, 5.0, 0.0}, SceneryPoint{200.0, 30.0, 1.0}}, 40.0, "#333333",
                        true, CenterLine::Dashed, false};
        }
        p.scenery.objects.add(SceneryObject{0, "Object " + std::to_string(i), Point{i * 3.5, i * -1.25}, 15.0, i * 0.5, i % 3 == 0,
                                            std::move(kind)});
    }
    if (with_terrain) {
        Terrain terrain;
        terrain.cell_size = 10.0;
        terrain.cols = 1000;
        terrain.rows = 1000;
        terrain.heights.resize(1'000'000);
        terrain.free.assign(1'000'000, false);
        for (std::size_t i = 0; i < terrain.heights.size(); ++i) {
            // The remainder is at most 19,999 and so fits 16 bits before 10,000 is taken off,
            // giving heights from -10,000 to 9,999. Cell 0 gets -10,000 and cell 1 gets 15,761 -
            // 10,000 = 5,761.
            terrain.heights[i] = static_cast<std::int16_t>((i * 2654435761u) % 20000) - 10000;
            if (i % 13 == 0) terrain.free[i] = true;
        }
        p.scenery.terrain = std::move(terrain);
    }
    return p;
}

// Needs at least one track and at least one plain piece in the catalogue, since both counts are
// used as divisors. The lists hold pointers into the local catalogue, which must stay alive and
// unchanged until the layout is complete.
Project make_catalogue_layout(std::uint32_t tracks) {
    CatalogueTables catalogue;
    build_track_catalogue(catalogue);
    std::vector<const TrackDefinition*> plain;
    std::vector<const TrackDefinition*> turnouts;
    for (const auto& [id, definition] : catalogue.definitions) {
        // Sorts pieces by shape alone: two ports with one path count as plain, three ports with
        // two paths as turnouts. Pieces of other shapes are not used.
        if (definition.ports.size() == 2 && definition.paths.size() == 1) plain.push_back(&definition);
        if (definition.ports.size() == 3 && definition.paths.size() == 2) turnouts.push_back(&definition);
    }
    // Ordering by id makes the picks below independent of the order in which the table is walked.
    auto by_id = [](const TrackDefinition* a, const TrackDefinition* b) { return a->id < b->id; };
    std::sort(plain.begin(), plain.end(), by_id);
    std::sort(turnouts.begin(), turnouts.end(), by_id);

    Project p = Project::make_new();
    p.metadata.name = "Large generated layout";
    std::vector<const TrackDefinition*> placed;
    for (std::uint32_t i = 0; i < tracks; ++i) {
        // Picks tracks 19, 39, 59 and so on. If the catalogue has no turnouts, plain pieces take
        // these places.
        const bool turnout = i % 20 == 19 && !turnouts.empty();
        const TrackDefinition* d = turnout ? turnouts[i % turnouts.size()] : plain[i % plain.size()];
        TrackInstance t;
        t.vendor = d->vendor;
        t.reference = d->reference;
        t.definition = d->id;
        // Lays the tracks out in rows of 200: track 450 is in column 50 of row 2. Position does
        // not follow the connections.
        t.position = Point{(i % 200) * 123.456, (i / 200) * 98.765};
        t.rotation = static_cast<double>((i * 7) % 360) + 0.5;
        t.active_path_id = d->paths.front();
        t.port_offsets = {{d->ports.front(), 0.0}};
        if (i % 4 == 0) t.port_altitudes = {{d->ports.back(), i * 0.125}};
        const TrackID id = p.infra.tracks.add(std::move(t));
        placed.push_back(d);
        // Tracks 0, 1000, 2000 and so on are not joined to their predecessor, which starts a new
        // chain. The lookup in placed works because track ids match the order of placing.
        if (i % 1000 != 0) {
            p.infra.connectivities.add(
                Connectivity{0, PortReference{id - 1, placed[id - 1]->ports[1]}, PortReference{id, d->ports[0]}});
        }
        if (turnout) {
            Actuator a;
            a.track_id = id;
            a.role = "Motor";
            a.label = "W" + std::to_string(id);
            // Stays within 1 to 2,000, so addresses come round again: tracks 19 and 2019 both get
            // 20.
            a.address = static_cast<std::uint16_t>(1 + id % 2000);
            p.infra.actuators.add(std::move(a));
        }
    }
    // The bound keeps b + 9 inside placed. For 100 tracks it gives nine blocks, covering tracks 0
    // to 89.
    for (std::uint32_t b = 0; b + 10 < tracks; b += 10) {
        const BlockID block = p.infra.blocks.add(Block{0, "Block " + std::to_string(b), PortReference{b, placed[b]->ports[0]},
                                                       PortReference{b + 9, placed[b + 9]->ports[1]}, std::nullopt, false});
        p.infra.sensors.add(Sensor{0, SensorAddress::s88(static_cast<std::uint8_t>(b / 160), static_cast<std::uint8_t>(b / 10 % 16)),
                                   false, NetworkPosition{b + 1, placed[b + 1]->paths[0], 1.0},
                                   NetworkPosition{b + 2, placed[b + 2]->paths[0], 10.0}, block, false});
    }
    for (std::uint32_t i = 0; i < 300; ++i) {
        Locomotive l;
        l.name = "Loco " + std::to_string(i);
        l.address = static_cast<std::uint16_t>(i + 1);
        for (std::uint8_t f = 0; f < 10; ++f) {
            l.functions.push_back(LocoFunction{f, "F" + std::to_string(f), FunctionType::Toggle, std::nullopt, true});
        }
        l.max_speed = 250.0 + i;
        for (std::uint8_t s = 0; s < 14; ++s) l.calibration_table.push_back(CalibrationEntry{static_cast<std::uint8_t>(s * 9), s * 25.5});
        p.locomotives.add(std::move(l));
        Train t;
        t.name = "Train " + std::to_string(i);
        t.composition = {LocomotiveVehicle{i, false}, Wagon{VehicleRepresentation{}, 120.5, true}};
        // Spreads the trains in steps of 37 tracks and wraps at the end: with 11,000 tracks, train
        // 299 stands on track 11,063 - 11,000 = 63.
        const TrackID on = (i * 37) % tracks;
        t.position = NetworkPosition{on, placed[on]->paths[0], 3.25};
        t.status = i % 2 ? TrainStatus::running() : TrainStatus::stopped();
        p.trains.add(std::move(t));
    }
    for (std::uint32_t i = 0; i < 400; ++i) {
        p.scenery.objects.add(SceneryObject{0, "House " + std::to_string(i), Point{i * 3.5, i * -1.25}, 15.0, 0.0, true,
                                            House{80.0, 40.0, 2, 30.0, RoofShape::Gable, 35.0, "#ffffff", "#aa0000"}});
    }
    Terrain terrain;
    terrain.cell_size = 50.0;
    terrain.cols = 400;
    terrain.rows = 300;
    terrain.heights.resize(std::size_t{terrain.cols} * terrain.rows);
    for (std::size_t i = 0; i < terrain.heights.size(); ++i) {
        // The sine keeps heights between -3,000 and 3,000, well inside 16 bits.
        terrain.heights[i] = static_cast<std::int16_t>(std::lround(std::sin(i * 0.01) * 3000.0));
    }
    p.scenery.terrain = std::move(terrain);
    return p;
}

}  // namespace velmora::bench
