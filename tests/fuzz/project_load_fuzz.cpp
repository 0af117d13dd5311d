// A document goes through the loader's stages as a file's text would: the value tree, the
// migrations and readers, then the completion against the catalogue. Every input must end as
// one refusal or as a project, never as a crash, a sanitizer report or an exception.
// A project that loaded must also save: its written text loads again, both by the loader and
// by the text readers that undo uses, and writes back to the same bytes. The loader's own way,
// straight from the text for a document of the current form, gives the same project or the
// same refusal as the value tree.
//
// No station driver is installed, so a project in Normal mode gets the do-nothing station and
// nothing is ever sent anywhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.hpp"
#include "project/document/project_text_reader.hpp"
#include "project/loading.hpp"

namespace {

using velmora::Project;

[[noreturn]] void fault() { std::abort(); }

void check(bool ok) {
    if (!ok) fault();
}

// The loader's value-tree stages after the file's bytes; none when the document is refused.
std::optional<Project> load(std::string_view text) {
    if (!velmora::is_valid_utf8(text)) return std::nullopt;  // the file reader's own refusal
    auto root = velmora::parse_project_text(text);
    if (!root) {
        check(!root.error().empty());
        return std::nullopt;
    }
    auto project = velmora::read_project_document(std::move(*root));
    if (!project) {
        check(!project.error().empty());
        return std::nullopt;
    }
    velmora::complete_loaded_project(*project, "fuzz.vlm");
    return std::move(*project);
}

// The loader's own way from the bytes on, which reads a document of the current form straight
// from its text; it refuses what the tree refuses, with the same text.
velmora::LoadResult load_as_the_loader_does(std::string_view text) {
    auto copy = velmora::PageText::copy_of(text);
    check(copy.has_value());
    auto project = velmora::read_project_from_text(std::move(*copy));
    if (project) velmora::complete_loaded_project(*project, "fuzz.vlm");
    return project;
}

std::string tree_error(std::string_view text) {
    auto root = velmora::parse_project_text(text);
    if (!root) return root.error();
    auto project = velmora::read_project_document(std::move(*root));
    return project ? std::string() : project.error();
}

std::string written(const Project& project) {
    std::string out;
    check(project.write_json(out).has_value());
    check(!out.empty());
    return out;
}

void check_one(std::string_view text) {
    const auto project = load(text);
    if (velmora::is_valid_utf8(text)) {
        const auto loaded = load_as_the_loader_does(text);
        check(loaded.has_value() == project.has_value());
        if (!loaded) check(loaded.error() == tree_error(text));
        if (loaded) check(written(*loaded) == written(*project));
    }
    if (!project) return;
    const std::string first = written(*project);

    const auto reopened = load(first);
    check(reopened.has_value());
    check(written(*reopened) == first);

    auto snapshot = velmora::project_from_whole_text(first);
    check(snapshot.has_value());
    check(written(*snapshot) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_one(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
