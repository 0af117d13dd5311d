// Project::write_json against the tree-and-dump path (an nlohmann::json of the same document,
// then dump()) on a large generated project. The compact writer runs before every edit, for
// the undo snapshot.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "project/document/scenery_writer.hpp"
#include "generated_layouts.hpp"
#include "model/project.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// --- The same document as an nlohmann::json tree -----------------------------------------

json point(const Point& p) { return {{"x", p.x}, {"y", p.y}}; }
// JSON has no NaN or infinity, so a non-finite double becomes null here. Fields stored without
// this helper, such as those of point, end the same way, because nlohmann's dump writes null for
// them too.
json number(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// Turns an entity table into its next_id and an object of entities, with f building the value of
// each one. JSON keys must be strings, so ids go through std::to_string. nlohmann's default object
// sorts its keys as text, so id 10 comes before id 2 in the dump, whatever order the table
// iterates in.
template <class T, class F>
json table(const EntityManager<T>& t, F&& f) {
    // Starting from json::object() matters for an empty table: a default-constructed json would
    // dump as null instead of {}.
    json entities = json::object();
    for (const auto& [id, e] : t.entities) entities[std::to_string(id)] = f(e);
    // nlohmann reads a braced list as an object only when each element is a pair that starts with
    // a string; otherwise it becomes an array. The move hands over the entity map without a deep
    // copy.
    return {{"next_id", t.next_id}, {"entities", std::move(entities)}};
}

// For maps from an integer id to a double. An empty map gives {}, and a non-finite value gives
// null under its key.
template <class Map>
json id_keyed(const Map& m) {
    json o = json::object();
    for (const auto& [k, v] : m) o[std::to_string(k)] = number(v);
    return o;
}

json port_ref(const PortReference& r) { return {{"track", r.track}, {"port", r.port}}; }
json net_pos(const NetworkPosition& p) { return {{"track_id", p.track_id}, {"path_id", p.path_id}, {"abscissa", number(p.abscissa)}}; }
// The one text field serves both kinds: it is written as the color for Default and as the model
// for Glb. A kind other than Default takes the Glb branch.
json representation(const VehicleRepresentation& r) {
    return r.kind == VehicleRepresentation::Kind::Default ? json{{"type", "Default"}, {"color", r.text}} : json{{"type", "Glb"}, {"model", r.text}};
}
json scenery_points(const std::vector<SceneryPoint>& pts) {
    json a = json::array();
    for (const auto& p : pts) a.push_back({{"x", p.x}, {"y", p.y}, {"z", p.z}});
    return a;
}

// Copies the project into a tree, section by section. The order of insertion has no effect on the
// dump, since nlohmann sorts the keys. Missing values follow two conventions that must not be
// mixed up: some keys stay and hold null (flexible_data, block_id, reserved_by), others are left
// out altogether (auto_speed, real_length, cruise_speed).
json tree_of(const Project& p) {
    json doc;
    // last_saved is a constant null here, not read from the metadata.
    json meta = {{"id", p.metadata.id}, {"name", p.metadata.name}, {"scale", scale_name(p.metadata.scale)},
                 {"unit", length_unit_name(p.metadata.unit)}, {"speed_unit", speed_unit_name(p.metadata.speed_unit)},
                 {"last_saved", nullptr}, {"version", p.metadata.version}};
    if (p.metadata.auto_speed) meta["auto_speed"] = number(*p.metadata.auto_speed);
    doc["metadata"] = std::move(meta);

    json infra;
    infra["tracks"] = table(p.infra.tracks, [](const TrackInstance& t) {
        json j = {{"id", t.id}, {"vendor", vendor_name(t.vendor)}, {"reference", t.reference}, {"definition", t.definition},
                  {"position", point(t.position)}, {"rotation", number(t.rotation)}, {"active_path_id", t.active_path_id}};
        // The key is present for every track: an object with path and length for a flexible one,
        // null for the rest. A node's missing handle is likewise an explicit null.
        if (t.flexible_data) {
            json path = json::array();
            for (const auto& n : t.flexible_data->path) {
                path.push_back({{"position", point(n.position)},
                                {"left_handle", n.left_handle ? point(*n.left_handle) : json(nullptr)},
                                {"right_handle", n.right_handle ? point(*n.right_handle) : json(nullptr)}});
            }
            j["flexible_data"] = {{"path", std::move(path)}, {"length", number(t.flexible_data->length)}};
        } else {
            j["flexible_data"] = nullptr;
        }
        j["port_offsets"] = id_keyed(t.port_offsets);
        // Unlike port_offsets, which is written as {} when empty, port_altitudes appears only when
        // the track has at least one stored altitude.
        if (!t.port_altitudes.empty()) j["port_altitudes"] = id_keyed(t.port_altitudes);
        if (t.real_length) j["real_length"] = number(*t.real_length);
        return j;
    });
    infra["connectivities"] = table(p.infra.connectivities, [](const Connectivity& c) {
        return json{{"id", c.id}, {"a", port_ref(c.a)}, {"b", port_ref(c.b)}};
    });
    infra["blocks"] = table(p.infra.blocks, [](const Block& b) {
        // Both arms of the reserved_by conditional are wrapped in json because an id and nullptr
        // have no common type that the conditional operator could yield.
        return json{{"id", b.id}, {"name", b.name}, {"from", port_ref(b.from)}, {"to", port_ref(b.to)},
                    {"reserved_by", b.reserved_by ? json(*b.reserved_by) : json(nullptr)}, {"occupied", b.occupied}};
    });
    infra["sensors"] = table(p.infra.sensors, [](const Sensor& s) {
        // The names of the two address values depend on the address kind, so the keys are looked
        // up along with the values, and the type tag tells a reader which names to expect.
        return json{{"id", s.id},
                    {"address", {{"type", sensor_address_tag(s.address.kind)}, {sensor_address_first_name(s.address.kind), s.address.first},
                                 {sensor_address_second_name(s.address.kind), s.address.second}}},
                    {"is_inverted", s.is_inverted}, {"from", net_pos(s.from)}, {"to", net_pos(s.to)},
                    {"block_id", s.block_id ? json(*s.block_id) : json(nullptr)}, {"state", s.state}};
    });
    infra["actuators"] = table(p.infra.actuators, [](const Actuator& a) {
        // The keys are used as they stand, without the std::to_string that id_keyed needs.
        // Starting from an object keeps an empty mapping as {}.
        json mapping = json::object();
        for (const auto& [k, v] : a.mapping) mapping[k] = v;
        return json{{"id", a.id}, {"track_id", a.track_id}, {"role", a.role}, {"kind", actuator_kind_name(a.kind)},
                    {"label", a.label}, {"address", a.address}, {"address_chosen", a.address_chosen}, {"state", a.state},
                    {"is_inverted", a.is_inverted}, {"mapping", std::move(mapping)}};
    });
    doc["infra"] = std::move(infra);

    doc["locomotives"] = table(p.locomotives, [](const Locomotive& l) {
        json functions = json::array();
        for (const auto& f : l.functions) {
            functions.push_back({{"f_num", f.f_num}, {"label", f.label}, {"func_type", function_type_name(f.func_type)},
                                 {"icon", f.icon ? json(*f.icon) : json(nullptr)}, {"show_number", f.show_number}});
        }
        // Both lists keep the iteration order of their containers, because JSON arrays, unlike the
        // objects here, are not sorted.
        json active = json::array();
        for (auto f : l.active_functions) active.push_back(f);
        json calibration = json::array();
        for (const auto& c : l.calibration_table) calibration.push_back({{"dcc_step", c.dcc_step}, {"mm_s", number(c.mm_s)}});
        return json{{"id", l.id}, {"name", l.name}, {"address", l.address}, {"functions", std::move(functions)},
                    {"active_functions", std::move(active)}, {"max_speed", number(l.max_speed)}, {"scale", scale_name(l.scale)},
                    {"speed_steps", l.speed_steps}, {"calibration_table", std::move(calibration)},
                    {"representation", representation(l.representation)}, {"length_mm", number(l.length_mm)},
                    {"decoder_reversed", l.decoder_reversed}, {"grade_sensitivity", number(l.grade_sensitivity)}};
    });
    doc["trains"] = table(p.trains, [](const Train& t) {
        json composition = json::array();
        for (const auto& v : t.composition) {
            // A locomotive is written as a reference, its id and direction in the train, since its
            // own data sits in the locomotives table. A wagon has no table, so its data is written
            // in place. std::get throws for any third vehicle type, so a new one needs its own
            // branch.
            if (const auto* l = std::get_if<LocomotiveVehicle>(&v)) {
                composition.push_back({{"type", "Locomotive"}, {"id", l->id}, {"reversed", l->reversed}});
            } else {
                const auto& w = std::get<Wagon>(v);
                composition.push_back({{"type", "Wagon"}, {"representation", representation(w.representation)},
                                       {"length_mm", number(w.length_mm)}, {"triggers_sensors", w.triggers_sensors}});
            }
        }
        // The status is a bare string; every kind other than Running is written as Stopped.
        json status = t.status.kind == TrainStatus::Kind::Running ? json("Running") : json("Stopped");
        json j = {{"id", t.id}, {"name", t.name}, {"composition", std::move(composition)}, {"speed", number(t.speed)},
                  {"target_speed", number(t.target_speed)}, {"acceleration", number(t.acceleration)},
                  {"position", net_pos(t.position)}, {"forward_direction", t.forward_direction}, {"status", std::move(status)},
                  {"position_lost", t.position_lost}};
        if (t.cruise_speed) j["cruise_speed"] = number(*t.cruise_speed);
        return j;
    });
    doc["mode"] = p.simulation ? "Simulation" : "Normal";
    doc["interaction_mode"] = interaction_mode_name(p.interaction_mode);
    // camera_state and floating_locomotives are constants, null and an empty array, and take
    // nothing from the project.
    doc["camera_state"] = nullptr;
    doc["floating_locomotives"] = json::array();
    json stations = json::array();
    for (const auto& s : p.hardware.command_stations) {
        // std::get throws std::bad_variant_access if the station holds another kind, so a project
        // with one needs a branch here before it can be measured.
        const auto& z = std::get<Z21Endpoint>(s.kind);
        stations.push_back({{"id", s.id}, {"kind", "Z21"}, {"host", z.host}, {"port", z.port}});
    }
    doc["hardware"] = {{"command_stations", std::move(stations)}};

    json scenery;
    scenery["objects"] = table(p.scenery.objects, [](const SceneryObject& o) {
        json j = {{"id", o.id}, {"position", point(o.position)}, {"rotation", number(o.rotation)}};
        // These three keys are left out at their defaults. An altitude of -0.0 compares equal to
        // 0.0 and is dropped too, while NaN compares unequal and is written as null.
        if (o.name) j["name"] = *o.name;
        if (o.altitude != 0.0) j["altitude"] = number(o.altitude);
        if (o.on_terrain) j["on_terrain"] = true;
        if (const auto* h = std::get_if<House>(&o.kind)) {
            j["kind"] = {{"type", "House"}, {"width", h->width}, {"depth", h->depth}, {"floors", h->floors},
                         {"floor_height", h->floor_height}, {"roof", roof_shape_name(h->roof)}, {"roof_pitch", h->roof_pitch},
                         {"wall_color", h->wall_color}, {"roof_color", h->roof_color}};
        } else {
            const auto& r = std::get<Road>(o.kind);
            j["kind"] = {{"type", "Road"}, {"points", scenery_points(r.points)}, {"width", r.width}, {"color", r.color},
                         {"smooth", r.smooth}, {"center_line", center_line_name(r.center_line)}, {"edge_lines", r.edge_lines}};
        }
        return j;
    });
    // A project without terrain has no terrain key at all, rather than a null one.
    if (p.scenery.terrain) {
        const Terrain& t = *p.scenery.terrain;
        // The heights go through the project's own encoder, so building the tree includes that
        // cost, while dumping a ready tree does not.
        json terrain = {{"origin", point(t.origin)}, {"cell_size", t.cell_size}, {"cols", t.cols}, {"rows", t.rows},
                        {"heights", encode_terrain_heights(t.heights)}};
        // An empty mask means the key is omitted. The string is declared inside the if so that it
        // can be moved into the tree once it has been tested.
        if (std::string mask = encode_terrain_free_mask(t.free); !mask.empty()) terrain["free"] = std::move(mask);
        scenery["terrain"] = std::move(terrain);
    }
    doc["scenery"] = std::move(scenery);
    return doc;
}

// The first call builds both projects, whichever one is asked for, and later calls from any
// benchmark here share them. Callers fetch the reference before their timed loop, so generation is
// not measured; the projects are const, so no benchmark can change another's input.
const Project& large_project(bool with_terrain) {
    static const Project with = bench::make_large_project(true);
    static const Project without = bench::make_large_project(false);
    return with_terrain ? with : without;
}

// Each pass writes into a new string, so growing the buffer is part of the measured time.
void BM_ProjectWriteJson(benchmark::State& state) {
    const Project& p = large_project(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        if (!p.write_json(out)) state.SkipWithError("write failed");
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // The document does not change between passes, so the last size times the number of passes is
    // the total: 2,000,000 bytes over 50 passes count as 100,000,000. The library turns this into
    // a rate per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(bytes);
}
// Registers two runs, terrain 1 and terrain 0, which state.range(0) passes to large_project; the
// gap between them is what the terrain costs.
BENCHMARK(BM_ProjectWriteJson)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

// The added whitespace makes this document longer than the compact one, so compare doc_bytes as
// well as the times.
void BM_ProjectWritePrettyJson(benchmark::State& state) {
    const Project& p = large_project(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        if (!p.write_pretty_json(out)) state.SkipWithError("write failed");
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectWritePrettyJson)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

// The tree is a temporary, so each pass pays for building it, dumping it and destroying it.
void BM_NlohmannTreeAndDump(benchmark::State& state) {
    const Project& p = large_project(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = tree_of(p).dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NlohmannTreeAndDump)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

// nlohmann's dump alone, of the same document as a ready tree: the anchor of the writer.
void BM_NlohmannDumpReadyTree(benchmark::State& state) {
    // Built before the loop, so the gap between this benchmark and the one above is the cost of
    // making and freeing the tree.
    const json tree = tree_of(large_project(state.range(0) != 0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = tree.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NlohmannDumpReadyTree)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

// A copy of the bytes that write_json produces, into a new buffer as the writer's own: the floor
// no writer can go below.
void BM_CopyWrittenBytes(benchmark::State& state) {
    std::string written;
    // Without the written bytes the copy would measure an empty string and give a meaningless
    // floor, so a failed write ends the program.
    if (!large_project(state.range(0) != 0).write_json(written)) std::abort();
    for (auto _ : state) {
        // The size is known in advance, so the copy needs one allocation and no regrowth, unlike a
        // writer that appends.
        std::string out(written);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(written.size() * state.iterations()));
    state.counters["doc_bytes"] = static_cast<double>(written.size());
}
BENCHMARK(BM_CopyWrittenBytes)->Arg(1)->Arg(0)->ArgName("terrain")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Times the height encoder alone. Dereferencing the terrain requires the project generated with
// one, hence the fixed true instead of an argument.
void BM_TerrainHeights(benchmark::State& state) {
    const Terrain& t = *large_project(true).scenery.terrain;
    for (auto _ : state) benchmark::DoNotOptimize(encode_terrain_heights(t.heights));
}
BENCHMARK(BM_TerrainHeights)->Unit(benchmark::kMillisecond);

// The same measurement for the free flags.
void BM_TerrainFreeMask(benchmark::State& state) {
    const Terrain& t = *large_project(true).scenery.terrain;
    for (auto _ : state) benchmark::DoNotOptimize(encode_terrain_free_mask(t.free));
}
BENCHMARK(BM_TerrainFreeMask)->Unit(benchmark::kMillisecond);

// Writes the terrain object through JsonWriter into a new string each pass, to be set beside the
// two encoder times above.
void BM_TerrainObject(benchmark::State& state) {
    const Terrain& t = *large_project(true).scenery.terrain;
    for (auto _ : state) {
        std::string out;
        JsonWriter w(out);
        write_json(w, t);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TerrainObject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
