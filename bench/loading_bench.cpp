// Opening a large project file: the whole load, and its stages (read the project from the
// text, then catalogue, links, network tables and the run-time state), against parsing the same
// text into a value tree. The whole load should cost no more than one and a half times that
// parse, and take no more than twice the file's size in memory at its peak.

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

#include "generated_layouts.hpp"
#include "platform/json_reader.hpp"
#include "project/loading.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct LayoutFile {
    fs::path path;
    std::string text;
};

const LayoutFile& layout_file() {
    static const LayoutFile file = [] {
        LayoutFile f;
        Project p = bench::make_catalogue_layout(11000);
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

// The stages of one load, each timed on its own, in one run: file read, read (the project from
// the text), rebuild (catalogue, links, network tables and the run-time state), against the
// anchor: `parse_json` of the same text into a value tree, which is no part of the load. The
// counters are milliseconds per load; "load_per_parse" is the whole load over the parse.
void BM_LoadStages(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const LayoutFile& file = layout_file();
    double file_ms = 0, parse_ms = 0, read_ms = 0, rebuild_ms = 0;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto _ : state) {
        const auto t0 = clock::now();
        auto text = read_project_file(file.path);
        const auto t1 = clock::now();
        {
            auto tree = parse_json(text->view());
            benchmark::DoNotOptimize(tree);
            parse_ms += ms(clock::now() - t1);
        }
        const auto t2 = clock::now();
        auto project = read_project_from_text(std::move(*text));
        const auto t3 = clock::now();
        if (!project) {
            state.SkipWithError(project.error().c_str());
            break;
        }
        complete_loaded_project(*project, file.path);
        const auto t4 = clock::now();
        benchmark::DoNotOptimize(project);
        file_ms += ms(t1 - t0);
        read_ms += ms(t3 - t2);
        rebuild_ms += ms(t4 - t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_ms"] = file_ms / n;
    state.counters["parse_ms"] = parse_ms / n;
    state.counters["read_ms"] = read_ms / n;
    state.counters["rebuild_ms"] = rebuild_ms / n;
    state.counters["load_per_parse"] = (file_ms + read_ms + rebuild_ms) / parse_ms;
    state.counters["MB"] = static_cast<double>(file.text.size()) / 1e6;
}
BENCHMARK(BM_LoadStages)->Unit(benchmark::kMillisecond);

// Freeing the value tree of the file's text, a part of reading an older document that is no reading.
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
// before the load: at the end of the read of the file (the text), at the peak of the read (the
// text and the project read from it), once the text is freed (the project), and once the
// project is completed.
void BM_LoadMemoryStages(benchmark::State& state) {
    const LayoutFile& file = layout_file();
    double text = 0, read_peak = 0, read = 0, completed = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const long before = status_kilobytes("VmRSS");
        auto share = [&](long kilobytes) {
            return static_cast<double>(kilobytes - before) * 1024.0 / static_cast<double>(file.text.size());
        };
        auto bytes = read_project_file(file.path);
        text = share(status_kilobytes("VmRSS"));
        if (!(std::ofstream("/proc/self/clear_refs") << "5")) {
            state.SkipWithError("cannot reset the peak resident memory");
            break;
        }
        auto project = read_project_from_text(std::move(*bytes));
        read_peak = share(status_kilobytes("VmHWM"));
        if (!project) {
            state.SkipWithError(project.error().c_str());
            break;
        }
        ::malloc_trim(0);
        read = share(status_kilobytes("VmRSS"));
        complete_loaded_project(*project, file.path);
        ::malloc_trim(0);
        completed = share(status_kilobytes("VmRSS"));
        benchmark::DoNotOptimize(project);
    }
    state.counters["text"] = text;
    state.counters["read_peak"] = read_peak;
    state.counters["read"] = read;
    state.counters["completed"] = completed;
}
BENCHMARK(BM_LoadMemoryStages)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace velmora
