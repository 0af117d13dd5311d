/*
 * Turns a directory of example layouts into a sorted listing and keeps that listing for the rest
 * of the run. A request goes through the cache to a scan of the sub-directories. One is left out
 * without an error unless it has a numeric name, at least one document with a usable file name,
 * and a project name that can be read from one of them. The ids built on the way let a caller hand
 * one back and get its file. The cache with its mutex is the only shared state; the other
 * functions work on their arguments.
 */
#include "project/example_projects.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/data_directories.hpp"
#include "platform/decimal_text.hpp"
#include "platform/utf8.hpp"
#include "project/loading.hpp"

namespace velmora {

namespace {

struct MakeName {
    std::string_view make;
    std::string_view display;
};

constexpr MakeName make_names[] = {
    {"rokuhan", "Rokuhan"},
    {"maerklin", "Märklin"},
    {"maerklin-c", "Märklin C Track"},
    {"fleischmann", "Fleischmann"},
    {"peco-code-55", "Peco Code 55"},
    {"peco-code-80", "Peco Code 80"},
    {"peco-code-100", "Peco Code 100"},
};

// An unlisted scale gets 255 and so sorts after "Z".
int scale_rank(std::string_view scale) {
    if (scale == "HO") return 0;
    if (scale == "N") return 1;
    if (scale == "Z") return 2;
    return 255;
}

// The stem of a document of an example: the name without its ".vlm", which holds a "-".
std::optional<std::string> example_stem(const std::string& file_name) {
    const auto dot = file_name.rfind('.');
    // A file named just ".vlm" has its dot at 0 and would give an empty stem. The comparison is
    // exact, so "HO-peco.VLM" is passed over.
    if (dot == std::string::npos || dot == 0 || file_name.compare(dot + 1, std::string::npos, "vlm") != 0) return std::nullopt;
    std::string stem = file_name.substr(0, dot);
    // The caller splits the stem at its "-" without checking again, so a stem without one must not
    // get through.
    if (!is_valid_utf8(stem) || stem.find('-') == std::string::npos) return std::nullopt;
    return stem;
}

std::vector<ExampleFile> example_files(const std::filesystem::path& dir, const std::string& dir_name) {
    std::vector<ExampleFile> files;
    std::error_code error;
    // With an error code the iterator does not throw: a directory that cannot be opened gives no
    // files, and a failing step ends the loop with the files found so far.
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        auto stem = example_stem(it->path().filename().string());
        if (!stem) continue;
        // The first "-" splits, as a make may hold more: "HO-maerklin-c" gives the scale "HO" and
        // the make "maerklin-c", shown as "Märklin C Track".
        const auto dash = stem->find('-');
        files.push_back(ExampleFile{dir_name + "/" + *stem, stem->substr(0, dash),
                                    example_vendor_name(std::string_view(*stem).substr(dash + 1)), it->path()});
    }
    std::stable_sort(files.begin(), files.end(), [](const ExampleFile& a, const ExampleFile& b) {
        const int ra = scale_rank(a.scale), rb = scale_rank(b.scale);
        if (ra != rb) return ra < rb;
        // Two unlisted scales share the rank 255; comparing their text keeps the files of each
        // together.
        if (a.scale != b.scale) return a.scale < b.scale;
        return a.vendor < b.vendor;
    });
    return files;
}

// The project name of the first document that is JSON with a text "metadata"."name".
std::optional<std::string> example_name(const std::vector<ExampleFile>& files) {
    // The files come sorted, so an HO document names the example before an N one does. A document
    // that cannot be read or has no name only passes the turn to the next.
    for (const auto& file : files) {
        auto text = read_project_text(file.path);
        if (!text) continue;
        auto tree = parse_project_text(*text);
        if (!tree || !tree->is_object()) continue;
        const auto metadata = tree->find("metadata");
        if (metadata == tree->end() || !metadata->is_object()) continue;
        const auto name = metadata->find("name");
        if (name != metadata->end() && name->is_string()) return name->get<std::string>();
    }
    return std::nullopt;
}

// The number travels beside the label because sorting by label text would put "10. " before "2. ".
struct NumberedExample {
    std::uint32_t number;
    ExampleProject example;
};

std::optional<NumberedExample> read_example(const std::filesystem::directory_entry& entry) {
    const std::string dir_name = entry.path().filename().string();
    if (!is_valid_utf8(dir_name)) return std::nullopt;
    // The cheap test of the name comes first, so that unrelated entries cost no directory scan and
    // no parsing.
    const auto number = example_number(dir_name);
    if (!number) return std::nullopt;
    std::error_code error;
    if (!entry.is_directory(error)) return std::nullopt;
    auto files = example_files(entry.path(), dir_name);
    if (files.empty()) return std::nullopt;
    auto name = example_name(files);
    if (!name) return std::nullopt;
    return NumberedExample{*number, ExampleProject{decimal_text(*number) + ". " + *name, std::move(files)}};
}

std::vector<ExampleProject> read_examples(const std::filesystem::path& dir) {
    std::vector<NumberedExample> numbered;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (auto example = read_example(*it)) numbered.push_back(std::move(*example));
    }
    // "3-a" and "03-b" have the same number; both stay, in the order the directory gave them.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const NumberedExample& a, const NumberedExample& b) { return a.number < b.number; });
    std::vector<ExampleProject> examples;
    examples.reserve(numbered.size());
    for (auto& n : numbered) examples.push_back(std::move(n.example));
    return examples;
}

struct ExampleCache {
    std::mutex mutex;
    std::map<std::string, std::vector<ExampleProject>> listings;
};

ExampleCache& example_cache() {
    static ExampleCache cache;
    return cache;
}

}  // namespace

std::optional<std::filesystem::path> example_projects_dir(const AppHandle& app, bool french) {
    auto resources = app_directories(app).resources;
    if (!resources) return std::nullopt;
    return *resources / "example-projects" / (french ? "fr" : "en");
}

std::vector<ExampleProject> list_example_projects(const std::filesystem::path& dir) {
    auto& cache = example_cache();
    // Held during the scan too, so a second caller waits for the first listing instead of reading
    // the directory again. The returned copy is made before the lock goes.
    std::lock_guard lock(cache.mutex);
    // The key is the path as written: two spellings of one directory are listed separately.
    auto [it, inserted] = cache.listings.try_emplace(dir.string());
    if (inserted) it->second = read_examples(dir);
    return it->second;
}

std::vector<ExampleProject> list_example_projects_at(std::filesystem::path dir) { return list_example_projects(dir); }

// The pointer leads into `examples` and is good only while that list lives unchanged.
const ExampleFile* find_example_file(const std::vector<ExampleProject>& examples, std::string_view id) {
    for (const auto& example : examples) {
        for (const auto& file : example.files) {
            if (file.id == id) return &file;
        }
    }
    return nullptr;
}

std::optional<std::uint32_t> example_number(std::string_view directory_name) {
    // Without a "-" the whole name counts, so "12" is 12; "-5" leaves nothing before its dash and
    // is refused below.
    std::string_view digits = directory_name.substr(0, directory_name.find('-'));
    // std::from_chars takes no leading "+".
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // 4294967295 still fits; 4294967296 is out of range and gives none.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

std::string example_vendor_name(std::string_view make) {
    for (const auto& entry : make_names) {
        if (entry.make == make) return std::string(entry.display);
    }
    return std::string(make);
}

}  // namespace velmora
