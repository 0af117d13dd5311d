// Writes the example projects into the directory given (the repository's example-projects/):
//     velmora_make_examples example-projects
// The test of the examples compares the files there with what this writes, byte for byte.

#include <cstdio>
#include <filesystem>

#include "fixtures/example_layouts.hpp"
#include "platform/atomic_file.hpp"
#include "platform/data_directories.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const auto& file : velmora::fixtures::example_layout_files()) {
        const auto path = root / file.relative_path;
        velmora::create_directory_tree(path.parent_path());
        if (auto written = velmora::write_file_atomically(path, file.text); !written) {
            std::fprintf(stderr, "%s\n", written.error().c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
