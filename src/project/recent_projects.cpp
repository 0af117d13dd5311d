/*
 * Keeps a short list of project paths in memory and mirrors it to a JSON file. Adding a path
 * reorders the list under its lock and then writes the whole file; reading goes the other way,
 * from the file's text through a strict token-by-token parse to a vector. Text in neither accepted
 * shape yields no list at all rather than part of one, and the file read then gives an empty list.
 */
#include "project/recent_projects.hpp"

#include <algorithm>
#include <utility>

#include "platform/atomic_file.hpp"
#include "platform/data_directories.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "platform/utf8.hpp"
#include "project/loading.hpp"

namespace velmora {

namespace {

// An empty optional from next_element means a tokenizer error, a false inside it the end of the
// array. One element that is not a string refuses the whole list.
std::optional<std::vector<std::string>> read_paths(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next || *next != JsonNext::Array || !t.begin_array()) return std::nullopt;
    std::vector<std::string> paths;
    for (;;) {
        auto more = t.next_element();
        if (!more) return std::nullopt;
        if (!*more) break;
        auto kind = t.peek();
        if (!kind || *kind != JsonNext::String) return std::nullopt;
        auto text = t.read_string();
        if (!text) return std::nullopt;
        paths.emplace_back(*text);
    }
    if (!t.end_array()) return std::nullopt;
    return paths;
}

// Other members are skipped, so {"a":1,"paths":["x"]} gives one path. Without "paths" the result
// stays empty and counts as a refusal.
std::optional<std::vector<std::string>> read_list_object(JsonTokenizer& t) {
    if (!t.begin_object()) return std::nullopt;
    std::optional<std::vector<std::string>> paths;
    for (;;) {
        auto member = t.next_name();
        if (!member) return std::nullopt;
        if (!*member) break;
        if (**member == "paths") {
            if (paths) return std::nullopt;  // a repeated member
            paths = read_paths(t);
            if (!paths) return std::nullopt;
        } else if (!t.skip_value()) {
            return std::nullopt;
        }
    }
    if (!t.end_object()) return std::nullopt;
    return paths;
}

// Accepts [["x","y"]]: exactly one element, itself the array of paths. [] and [["x"],["y"]] are
// refused.
std::optional<std::vector<std::string>> read_list_array(JsonTokenizer& t) {
    if (!t.begin_array()) return std::nullopt;
    auto first = t.next_element();
    if (!first || !*first) return std::nullopt;
    auto paths = read_paths(t);
    auto more = t.next_element();
    if (!paths || !more || *more || !t.end_array()) return std::nullopt;
    return paths;
}

}  // namespace

std::filesystem::path recent_projects_path(const AppHandle& app) {
    const auto data = app_directories(app).data;
    create_directory_tree(data);
    return data / "recent_projects.json";
}

void add_recent_project(std::vector<std::string>& list, std::string path) {
    // Erasing first keeps the path unique: adding C to A, B, C gives C, A, B.
    std::erase(list, path);
    list.insert(list.begin(), std::move(path));
    if (list.size() > recent_projects_limit) list.resize(recent_projects_limit);
}

void RecentProjects::save(const std::vector<std::string>& list, const AppHandle& app) {
    (void)write_file_atomically(recent_projects_path(app), recent_projects_text(list));
}

void remember_recent_project(RecentProjects& recent, std::string path, const AppHandle& app) {
    // Held through the write, so that two callers cannot save their lists in the wrong order.
    std::lock_guard lock(recent.mutex);
    add_recent_project(recent.paths, std::move(path));
    RecentProjects::save(recent.paths, app);
}

std::string recent_projects_text(const std::vector<std::string>& list) {
    std::string out;
    JsonWriter w(out, JsonStyle::Pretty);
    w.begin_object();
    w.key("paths");
    w.begin_array();
    // A name the system allows but that is no UTF-8 cannot be written as JSON text without
    // changing it; it stays in the list of this run only, so the file remains readable.
    for (const auto& path : list) {
        if (is_valid_utf8(path)) w.string(path);
    }
    w.end_array();
    w.end_object();
    return out;
}

std::optional<std::vector<std::string>> parse_recent_projects(std::string_view text) {
    JsonTokenizer t(text);
    auto next = t.peek();
    if (!next) return std::nullopt;
    std::optional<std::vector<std::string>> paths;
    if (*next == JsonNext::Object) {
        paths = read_list_object(t);
    } else if (*next == JsonNext::Array) {
        paths = read_list_array(t);
    }
    // Text that starts with anything but an object or an array leaves paths empty and fails here
    // too.
    if (!paths || !t.finish()) return std::nullopt;
    return paths;
}

std::vector<std::string> read_recent_projects(const std::filesystem::path& file) {
    auto text = read_project_text(file);
    if (!text) return {};
    auto paths = parse_recent_projects(*text);
    return paths ? std::move(*paths) : std::vector<std::string>{};
}

}  // namespace velmora
