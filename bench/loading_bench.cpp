// Opening a large project file: the whole load, and its three stages (parse the text into a
// value tree, migrate and read the project, then catalogue, links, network tables and the
// run-time state). The whole load should cost no more than three times the parse alone.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "project/loading.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A layout on pieces of the built-in catalogue, long chains of plain pieces with a turnout every
// 20 pieces, blocks, sensors, rolling stock, scenery and a terrain; about 10 MB of pretty text.
Project make_layout(std::uint32_t tracks) {
    CatalogueTables catalogue;
    build_track_catalogue(catalogue);
    std::vector<const TrackDefinition*> plain;
    std::vector<const TrackDefinition*> turnouts;
    for (const auto& [id, definition] : catalogue.definitions) {
        if (definition.ports.size() == 2 && definition.paths.size() == 1) plain.push_back(&definition);
        if (definition.ports.size() == 3 && definition.paths.size() == 2) turnouts.push_back(&definition);
    }
    auto by_id = [](const TrackDefinition* a, const TrackDefinition* b) { return a->id < b->id; };
    std::sort(plain.begin(), plain.end(), by_id);
    std::sort(turnouts.begin(), turnouts.end(), by_id);

    Project p = Project::make_new();
    p.metadata.name = "Large generated layout";
    std::vector<const TrackDefinition*> placed;
    for (std::uint32_t i = 0; i < tracks; ++i) {
        const bool turnout = i % 20 == 19 && !turnouts.empty();
        const TrackDefinition* d = turnout ? turnouts[i % turnouts.size()] : plain[i % plain.size()];
        TrackInstance t;
        t.vendor = d->vendor;
        t.reference = d->reference;
        t.definition = d->id;
        t.position = Point{(i % 200) * 123.456, (i / 200) * 98.765};
        t.rotation = static_cast<double>((i * 7) % 360) + 0.5;
        t.active_path_id = d->paths.front();
        t.port_offsets = {{d->ports.front(), 0.0}};
        if (i % 4 == 0) t.port_altitudes = {{d->ports.back(), i * 0.125}};
        const TrackID id = p.infra.tracks.add(std::move(t));
        placed.push_back(d);
        if (i % 1000 != 0) {
            p.infra.connectivities.add(
                Connectivity{0, PortReference{id - 1, placed[id - 1]->ports[1]}, PortReference{id, d->ports[0]}});
        }
        if (turnout) {
            Actuator a;
            a.track_id = id;
            a.role = "Motor";
            a.label = "W" + std::to_string(id);
            a.address = static_cast<std::uint16_t>(1 + id % 2000);
            p.infra.actuators.add(std::move(a));
        }
    }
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
        terrain.heights[i] = static_cast<std::int16_t>(std::lround(std::sin(i * 0.01) * 3000.0));
    }
    p.scenery.terrain = std::move(terrain);
    return p;
}

struct LayoutFile {
    fs::path path;
    std::string text;
};

const LayoutFile& layout_file() {
    static const LayoutFile file = [] {
        LayoutFile f;
        Project p = make_layout(11000);
        if (!p.write_pretty_json(f.text)) std::abort();
        f.path = fs::temp_directory_path() / "velmora-loading-bench.vlm";
        std::ofstream(f.path, std::ios::binary | std::ios::trunc) << f.text;
        return f;
    }();
    return file;
}

void BM_ProjectFromJson(benchmark::State& state) {
    const LayoutFile& file = layout_file();
    for (auto _ : state) {
        auto project = project_from_json(file.path);
        if (!project) state.SkipWithError(project.error().c_str());
        benchmark::DoNotOptimize(project);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
    state.counters["MB"] = static_cast<double>(file.text.size()) / 1e6;
}
BENCHMARK(BM_ProjectFromJson)->Unit(benchmark::kMillisecond);

// The stages of one load, each timed on its own, in one run: file read, parse, read (migration
// and the readers), rebuild (catalogue, links, network tables and the run-time state). The
// counters are milliseconds per load; "load_per_parse" is the whole load over the parse.
void BM_LoadStages(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const LayoutFile& file = layout_file();
    double file_ms = 0, parse_ms = 0, read_ms = 0, rebuild_ms = 0;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto _ : state) {
        const auto t0 = clock::now();
        auto text = read_project_text(file.path);
        const auto t1 = clock::now();
        auto root = parse_project_text(*text);
        const auto t2 = clock::now();
        auto project = read_project_document(std::move(*root));
        const auto t3 = clock::now();
        if (!project) {
            state.SkipWithError(project.error().c_str());
            break;
        }
        complete_loaded_project(*project, file.path);
        const auto t4 = clock::now();
        benchmark::DoNotOptimize(project);
        file_ms += ms(t1 - t0);
        parse_ms += ms(t2 - t1);
        read_ms += ms(t3 - t2);
        rebuild_ms += ms(t4 - t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_ms"] = file_ms / n;
    state.counters["parse_ms"] = parse_ms / n;
    state.counters["read_ms"] = read_ms / n;
    state.counters["rebuild_ms"] = rebuild_ms / n;
    state.counters["load_per_parse"] = (file_ms + parse_ms + read_ms + rebuild_ms) / parse_ms;
    state.counters["MB"] = static_cast<double>(file.text.size()) / 1e6;
}
BENCHMARK(BM_LoadStages)->Unit(benchmark::kMillisecond);

// Freeing the value tree of the file's text, the part of the read stage that is no reading.
void BM_ParsedTreeRelease(benchmark::State& state) {
    const LayoutFile& file = layout_file();
    for (auto _ : state) {
        state.PauseTiming();
        auto root = parse_project_text(file.text);
        if (!root) {
            state.SkipWithError(root.error().c_str());
            break;
        }
        state.ResumeTiming();
        *root = nullptr;
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_ParsedTreeRelease)->Unit(benchmark::kMillisecond);

// Kilobytes of a "Name:   N kB" line of /proc/self/status; -1 when absent.
long status_kilobytes(std::string_view name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return -1;
}

// The memory one load takes at its peak, above what the process held before it, against the
// file's size. Free heap memory goes back to the system and the peak is reset before each load
// (malloc_trim, clear_refs 5), so what earlier benchmarks held does not count.
void BM_LoadPeakMemory(benchmark::State& state) {
    const LayoutFile& file = layout_file();
    double peak_per_file = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        if (!(std::ofstream("/proc/self/clear_refs") << "5")) {
            state.SkipWithError("cannot reset the peak resident memory");
            break;
        }
        const long before = status_kilobytes("VmRSS");
        state.ResumeTiming();
        {
            auto project = project_from_json(file.path);
            if (!project) state.SkipWithError(project.error().c_str());
            benchmark::DoNotOptimize(project);
        }
        state.PauseTiming();
        const long peak = status_kilobytes("VmHWM");
        peak_per_file = std::max(peak_per_file, static_cast<double>(peak - before) * 1024.0 / static_cast<double>(file.text.size()));
        state.ResumeTiming();
    }
    state.counters["peak_per_file_size"] = peak_per_file;
    state.counters["MB"] = static_cast<double>(file.text.size()) / 1e6;
}
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where the load's peak memory goes, against the file's size, above what the process held
// before the load: at the end of the read of the file (the text), of the parse (the text and its
// value tree), once the text is freed (the tree), at the peak of the readers (the tree and the
// project read from it), and once the project is completed.
void BM_LoadMemoryStages(benchmark::State& state) {
    const LayoutFile& file = layout_file();
    double text = 0, text_and_tree = 0, tree = 0, read_peak = 0, completed = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const long before = status_kilobytes("VmRSS");
        auto share = [&](long kilobytes) {
            return static_cast<double>(kilobytes - before) * 1024.0 / static_cast<double>(file.text.size());
        };
        auto read = read_project_text(file.path);
        text = share(status_kilobytes("VmRSS"));
        auto root = parse_project_text(*read);
        text_and_tree = share(status_kilobytes("VmRSS"));
        read->clear();
        read->shrink_to_fit();
        ::malloc_trim(0);
        tree = share(status_kilobytes("VmRSS"));
        if (!(std::ofstream("/proc/self/clear_refs") << "5")) {
            state.SkipWithError("cannot reset the peak resident memory");
            break;
        }
        auto project = read_project_document(std::move(*root));
        read_peak = share(status_kilobytes("VmHWM"));
        if (!project) {
            state.SkipWithError(project.error().c_str());
            break;
        }
        complete_loaded_project(*project, file.path);
        ::malloc_trim(0);
        completed = share(status_kilobytes("VmRSS"));
        benchmark::DoNotOptimize(project);
    }
    state.counters["text"] = text;
    state.counters["text_and_tree"] = text_and_tree;
    state.counters["tree"] = tree;
    state.counters["read_peak"] = read_peak;
    state.counters["completed"] = completed;
}
BENCHMARK(BM_LoadMemoryStages)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace velmora
