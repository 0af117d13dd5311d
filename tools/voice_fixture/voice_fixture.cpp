// Writes a tiny voice model whose greedy reply to any sentence is a planned answer, for the
// end-to-end suite: either the installed model directory or the archive a user would drop.
//
//   velmora_voice_fixture model DIR TOKEN...     the model directory
//   velmora_voice_fixture archive ZIP TOKEN...   the archive holding qwen2.5-0.5b-q4/
//
// The tokens are the reply after the answer's opening `{"action": "`, one vocabulary entry each.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/voice_fixtures.hpp"
#include "voice/voice_prompt.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

void write_model(const fs::path& dir, const std::vector<std::string>& chain) {
    test::PlannedModel(dir, chain).plan(voice_answer_opening, chain);
}

void write_archive(const fs::path& zip, const std::vector<std::string>& chain) {
    test::TempDir staging;
    const fs::path model = staging / "qwen2.5-0.5b-q4";
    write_model(model, chain);
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"tokenizer.json", "config.json", "model.safetensors"}) {
        files.emplace_back(std::string("qwen2.5-0.5b-q4/") + name, test::read_file(model / name));
    }
    test::write_file(zip, test::zip_bytes(files));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s model|archive PATH TOKEN...\n", argv[0]);
        return 2;
    }
    const std::string_view kind = argv[1];
    const fs::path target = argv[2];
    const std::vector<std::string> chain(argv + 3, argv + argc);
    if (kind == "model") {
        write_model(target, chain);
    } else if (kind == "archive") {
        write_archive(target, chain);
    } else {
        std::fprintf(stderr, "unknown kind %s\n", argv[1]);
        return 2;
    }
    return 0;
}
