// Writes the layouts that the window's benchmark opens, and times the back end's own load of
// each, the figure the window's open is compared with:
//     velmora_bench_layouts OUTPUT_DIRECTORY TRACKS...
// prints one line per layout: the track count, the file, and the median load in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generated_layouts.hpp"
#include "platform/atomic_file.hpp"
#include "platform/data_directories.hpp"
#include "project/loading.hpp"

namespace {

double median_load_ms(const std::filesystem::path& path, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto project = velmora::project_from_json(path);
        const auto end = std::chrono::steady_clock::now();
        if (!project) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), project.error().c_str());
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY TRACKS...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    velmora::create_directory_tree(root);
    for (int i = 2; i < argc; ++i) {
        const auto tracks = static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10));
        std::string text;
        if (!velmora::bench::make_catalogue_layout(tracks).write_pretty_json(text)) return 1;
        const auto path = root / ("layout-" + std::to_string(tracks) + ".vlm");
        if (auto written = velmora::write_file_atomically(path, text); !written) {
            std::fprintf(stderr, "%s\n", written.error().c_str());
            return 1;
        }
        std::printf("%u %s %.3f\n", tracks, path.c_str(), median_load_ms(path, 5));
    }
    return 0;
}
