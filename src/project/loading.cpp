/*
 * Takes a project file from disk to a project ready for use, or to one error text. The bytes are
 * read and checked, then read straight into a project or, failing that, parsed to a tree, migrated
 * and read from there. Completion then builds the catalogue, links the tracks, drops unmatched
 * pieces, and derives the network and the run-time state, each step leaning on earlier ones.
 * Failures travel as std::expected, and the outermost function turns exceptions into the same
 * form. The state kept here between loads is the installed detection refresh, behind its mutex.
 */
#include "project/loading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "network/connectivity.hpp"
#include "platform/atomic_file.hpp"
#include "platform/json_reader.hpp"
#include "platform/os_error.hpp"
#include "platform/utf8.hpp"
#include "project/document/metadata_reader.hpp"
#include "project/document/project_reader.hpp"
#include "project/document/project_text_reader.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/project_catalogue.hpp"
#include "stations/station_factory.hpp"

namespace velmora {

namespace {

using nlohmann::json;

// The memory a load could get now, from the kernel's estimate of what can be handed out
// without swapping; the free pages when the kernel gives no estimate.
std::optional<unsigned long long> available_memory() {
    // Each turn reads a key and a number, then drops the rest of the line with its unit, so that
    // the next key starts a fresh line. A line without a number ends the loop and leaves the
    // answer to sysconf.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") return kilobytes * 1024ull;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it does not know; the product would then be meaningless.
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
}

// A file the memory cannot hold, let alone parse, is refused before the allocation, which the
// system might grant and then kill the process for using.
bool fits_in_memory(off_t size) {
    const auto bytes = static_cast<unsigned long long>(size);
    if (bytes > max_project_file_size) return false;
    const auto available = available_memory();
    // An unknown amount of memory does not refuse the file; a failing allocation still ends the
    // load later.
    return !available || bytes <= *available;
}

// Closes the descriptor on every way out.
struct FileDescriptor {
    // Negative when nothing is open, as after a failed open.
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::mutex& detection_mutex() {
    static std::mutex m;
    return m;
}
// To be touched only with detection_mutex held.
DetectionRefresh& detection_refresh() {
    static DetectionRefresh refresh;
    return refresh;
}

// The function is copied under the lock and called outside it, so a long refresh blocks nobody and
// may itself install another without a deadlock.
void refresh_simulated_detection_after_load(Project& project) {
    DetectionRefresh refresh;
    {
        std::lock_guard lock(detection_mutex());
        refresh = detection_refresh();
    }
    if (refresh) refresh(project);
}

// The members of an old locomotive entry that held its train's run-time state, in the order
// they move.
constexpr std::string_view moved_train_members[] = {"speed",    "target_speed",      "acceleration",
                                                    "position", "forward_direction", "status"};

// Id and name are copied because the locomotive keeps them; the run-time members are moved out of
// it. A missing id becomes null, which is left to the reader to judge.
json migrated_train(json& entry) {
    json train = json::object();
    auto id = entry.find("id");
    train["id"] = id != entry.end() ? *id : json(nullptr);
    auto name = entry.find("name");
    train["name"] = name != entry.end() ? *name : json("");
    // The train's one vehicle carries the id of the locomotive entry it was made from.
    json vehicle = json::object();
    vehicle["type"] = vehicle_tags[0];
    vehicle["id"] = train["id"];
    vehicle["reversed"] = false;
    train["composition"] = json::array({std::move(vehicle)});
    for (std::string_view member : moved_train_members) {
        auto it = entry.find(member);
        // A member the old entry lacks is left out of the train as well, not filled with a
        // default.
        if (it == entry.end()) continue;
        train[std::string(member)] = std::move(*it);
        entry.erase(it);
    }
    return train;
}

// A missing or unreadable representation or scale falls back to the default colour or HO instead
// of failing. With no known model and a ratio of 87, 20000 mm becomes about 229.9 mm.
double migrated_length(const json& entry) {
    VehicleRepresentation representation = VehicleRepresentation::with_color(std::string(default_vehicle_color));
    if (auto it = entry.find("representation"); it != entry.end()) {
        if (auto read = vehicle_representation_from_value(*it)) representation = std::move(*read);
    }
    Scale scale = Scale::HO;
    if (auto it = entry.find("scale"); it != entry.end()) {
        if (auto read = scale_from_value(*it)) scale = *read;
    }
    return prototype_length_mm(representation) / scale_ratio(scale);
}

// A baseboard covering the terrain's rectangle, for a grid the later operations can rely on.
std::optional<Baseboard> baseboard_from_terrain(const Terrain& terrain) {
    // Columns and rows count grid points, so fewer than two in a direction span no area.
    if (terrain.cols < 2 || terrain.rows < 2) return std::nullopt;
    const double c = terrain.cell_size;
    // NaN passes `c <= 0.0` as false, so finiteness needs its own test.
    if (!std::isfinite(c) || c <= 0.0) return std::nullopt;
    const double x0 = terrain.origin.x;
    const double y0 = terrain.origin.y;
    // 5 columns and 3 rows with cells of 100 give 400 by 200.
    const double w = c * static_cast<double>(terrain.cols - 1);
    const double d = c * static_cast<double>(terrain.rows - 1);
    // Finite factors can still overflow: the far corner is tested, as the outline is built from
    // it.
    if (!std::isfinite(x0 + w) || !std::isfinite(y0 + d)) return std::nullopt;
    Baseboard board;
    board.outline = {Point{x0, y0}, Point{x0 + w, y0}, Point{x0 + w, y0 + d}, Point{x0, y0 + d}};
    board.template_ = RectangleTemplate{Point{x0, y0}, w, d};
    board.margin = 0.0;
    // One unset entry for each of the four edges of the outline.
    board.edge_margins.assign(4, std::nullopt);
    return board;
}

// Needs linked tracks and a built catalogue. A train already off the network stays off, even if
// its position is valid. The others stop where they are, or leave the network when their track or
// path is gone, for instance because the track was dropped as unknown.
void settle_trains(Project& project) {
    const bool no_tracks = project.infra.tracks.empty();
    for (auto& [id, train] : project.trains.entities) {
        train.speed = 0.0;
        train.target_speed = 0.0;
        if (train.status.kind == TrainStatus::Kind::OffNetwork) continue;
        const bool valid = !no_tracks && is_valid_network_position(project.infra, train.position);
        train.status = valid ? TrainStatus::stopped() : TrainStatus::off_network();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::expected<PageText, std::string> read_project_file(const std::filesystem::path& path) {
    // The C string would end at the NUL and name a different file.
    if (has_nul_byte(path)) return std::unexpected(std::string(nul_in_file_name_error));
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return std::unexpected(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return std::unexpected(os_error_text(errno));
    if (S_ISDIR(info.st_mode)) return std::unexpected(os_error_text(EISDIR));
    // A device or a pipe may never end (/dev/zero); only a file has a size to read up to.
    if (!S_ISREG(info.st_mode)) return std::unexpected(std::string(not_a_regular_file_error));
    if (!fits_in_memory(info.st_size)) return std::unexpected(os_error_text(ENOMEM));
    // One byte more than the file holds, so that the end is met inside the room; a file that
    // grows meanwhile is read on to its new end.
    auto text = PageText::with_capacity(static_cast<std::size_t>(info.st_size) + 1);
    if (!text) return std::unexpected(os_error_text(text.error()));
    for (;;) {
        // A full buffer would make read ask for zero bytes and answer 0, which looks like the end
        // of the file. The room starts at one byte or more, so doubling does enlarge it.
        if (text->size() == text->capacity() && !text->reserve(text->capacity() * 2)) {
            return std::unexpected(os_error_text(ENOMEM));
        }
        // May return fewer bytes than asked for; only 0 means the end.
        const ssize_t n = ::read(file.fd, text->free_room(), text->capacity() - text->size());
        if (n < 0) {
            // A signal interrupted the call before it read anything; it is simply repeated.
            if (errno == EINTR) continue;
            return std::unexpected(os_error_text(errno));
        }
        if (n == 0) break;
        text->grow_into(static_cast<std::size_t>(n));
    }
    // Checked on the whole text, since a character of several bytes may be split between two
    // reads.
    if (!is_valid_utf8(text->view())) return std::unexpected("stream did not contain valid UTF-8");
    return std::move(*text);
}

std::expected<std::string, std::string> read_project_text(const std::filesystem::path& path) {
    auto file = read_project_file(path);
    if (!file) return std::unexpected(std::move(file.error()));
    // The copy can throw; callers that use this function alone get an error value instead.
    try {
        return std::string(file->view());
    } catch (const std::bad_alloc&) {
        return std::unexpected(os_error_text(ENOMEM));
    }
}

std::expected<json, std::string> parse_project_text(std::string_view text) {
    auto value = parse_json(text);
    if (!value) return std::unexpected(value.error().to_string());
    return std::move(*value);
}

double prototype_length_mm(const VehicleRepresentation& representation) {
    // The text is compared only for the Glb kind; the same text under another kind gets the
    // general length.
    if (representation.kind == VehicleRepresentation::Kind::Glb) {
        if (representation.text == "BB67000") return 17090.0;
        if (representation.text == "EAD-X") return 21200.0;
        if (representation.text == "141-R") return 24130.0;
    }
    return 20000.0;
}

void migrate_locomotive_tables(json& target) {
    // This test also makes a second run harmless: it finds "trains" and changes nothing.
    if (!target.is_object() || target.contains("trains") || !target.contains("locomotives")) return;
    json& locomotives = target["locomotives"];
    // The trains take over the locomotives' ids, so their counter must go on from the same value
    // for new ids not to collide.
    json next_id = json(0u);
    if (locomotives.is_object()) {
        if (auto it = locomotives.find("next_id"); it != locomotives.end()) next_id = *it;
    }
    json trains = json::object();
    // When "locomotives" is not an object, an empty "trains" table is still added.
    if (locomotives.is_object()) {
        if (auto entities = locomotives.find("entities"); entities != locomotives.end() && entities->is_object()) {
            for (auto& [key, entry] : entities->items()) {
                // An entry that is not an object gets no train and stays as it is for the reader.
                if (!entry.is_object()) continue;
                trains[key] = migrated_train(entry);
                entry["length_mm"] = migrated_length(entry);
            }
        }
    }
    json table = json::object();
    table["next_id"] = std::move(next_id);
    table["entities"] = std::move(trains);
    target["trains"] = std::move(table);
}

LoadResult read_project_document(json root) {
    const bool wrapped = root.is_object() && root.contains("world");
    // A reference into `root`, so the migration changes the tree in place.
    json& target = wrapped ? root["world"] : root;
    migrate_locomotive_tables(target);
    if (!wrapped) return project_from_value(root);
    auto project = project_from_value(target);
    if (!project) return project;
    // Metadata that is present but unreadable fails the whole load; absent metadata keeps what the
    // project was read with.
    if (auto metadata = root.find("metadata"); metadata != root.end()) {
        auto read = project_metadata_from_value(*metadata);
        if (!read) return std::unexpected(std::move(read.error()));
        project->metadata = std::move(*read);
    }
    return project;
}

LoadResult read_project_from_text(PageText text) {
    auto current = current_project_from_whole_text(text.view());
    // Both an outer failure and an empty inner result lead to the slower way below, so an error of
    // the direct reader is not reported from here.
    if (current && *current) {
        text.release();
        return std::move(**current);
    }
    auto root = parse_project_text(text.view());
    if (!root) return std::unexpected(std::move(root.error()));
    // The tree owns its strings. Giving the pages back now means text, tree and project are not
    // all in memory at once.
    text.release();
    return read_project_document(std::move(*root));
}

void complete_loaded_project(Project& project, const std::filesystem::path& path) {
    // Must come first: against an empty catalogue each track would count as unknown and be
    // dropped.
    build_track_catalogue(project.infra);
    // The file still holds the dropped pieces, so the project now differs from it.
    if (!resolve_track_definitions(project.infra).empty()) project.dirty = true;
    // Derived after the drop, so the network is built from the remaining tracks only.
    rebuild_infrastructure(project.infra);
    project.file_path = path.string();
    // Replaces the version read from the file, since the project now has the current form whatever
    // it was loaded from.
    project.metadata.version = std::string(current_document_version);
    // A baseboard from the file takes precedence; the terrain only stands in for a missing one.
    if (!project.baseboard && project.scenery.terrain) project.baseboard = baseboard_from_terrain(*project.scenery.terrain);
    for (auto& [id, locomotive] : project.locomotives.entities) locomotive.active_functions.clear();
    // Before the detection refresh, which thus sees trains at rest and with checked positions.
    settle_trains(project);
    refresh_simulated_detection_after_load(project);
    rebuild_command_station(project);
}

LoadResult project_from_json(const std::filesystem::path& path) {
    // Every failure ends the load with its text: an exception (a tree too large for the memory
    // left) must not end the program.
    try {
        auto text = read_project_file(path);
        if (!text) return std::unexpected(std::move(text.error()));
        auto project = read_project_from_text(std::move(*text));
        if (!project) return project;
        complete_loaded_project(*project, path);
        // A save of this file killed before its rename left a hidden copy beside it: gone now,
        // as at its next save.
        remove_leftover_temporaries(path);
        return project;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must stand first for lacking
        // memory to give the system's text.
        return std::unexpected(os_error_text(ENOMEM));
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

// ---------------------------------------------------------------------------------------------

std::vector<UnknownTrackReference> link_track_definitions(Infrastructure& infra) {
    // The keys view the reference text inside the catalogue, which must not change while the index
    // is in use.
    std::map<std::pair<TrackVendor, std::string_view>, DefinitionID> index;
    for (const auto& [id, definition] : infra.catalogue.definitions) {
        // emplace keeps the first entry: of two pieces with the same vendor and reference, the one
        // met first is linked.
        index.emplace(std::pair<TrackVendor, std::string_view>(definition.vendor, definition.reference), id);
    }
    std::vector<UnknownTrackReference> unknown;
    for (auto& [id, track] : infra.tracks.entities) {
        auto it = index.find({track.vendor, track.reference});
        if (it != index.end()) {
            track.definition = it->second;
        } else {
            unknown.push_back(UnknownTrackReference{id, track.vendor, track.reference});
        }
    }
    std::sort(unknown.begin(), unknown.end(),
              [](const UnknownTrackReference& a, const UnknownTrackReference& b) { return a.track_id < b.track_id; });
    return unknown;
}

void drop_unknown_tracks(Infrastructure& infra, const std::vector<UnknownTrackReference>& unknown) {
    if (unknown.empty()) return;
    std::unordered_set<TrackID> removed;
    for (const auto& reference : unknown) {
        // Only tracks really taken out count, so an id listed twice or already gone has no further
        // effect.
        if (infra.tracks.remove(reference.track_id)) removed.insert(reference.track_id);
    }
    // One end on a removed track is enough, or the connection would name a track that no longer
    // exists.
    std::erase_if(infra.connectivities.entities, [&](const auto& entry) {
        return removed.contains(entry.second.a.track) || removed.contains(entry.second.b.track);
    });
    // The ids are collected first because removing an entry inside the loop would invalidate its
    // iterator.
    std::vector<ActuatorID> actuators;
    for (const auto& [id, actuator] : infra.actuators.entities) {
        if (removed.contains(actuator.track_id)) actuators.push_back(id);
    }
    for (ActuatorID id : actuators) remove_actuator_entry(infra.actuators, id);
}

std::vector<UnknownTrackReference> resolve_track_definitions(Infrastructure& infra) {
    auto unknown = link_track_definitions(infra);
    drop_unknown_tracks(infra, unknown);
    infra.unknown_track_references = unknown;
    return unknown;
}

std::optional<Actuator> remove_actuator_entry(EntityManager<Actuator>& actuators, ActuatorID id) {
    // extract takes the entry out whole, so the actuator can be moved to the caller; an unknown id
    // gives an empty node.
    auto node = actuators.entities.extract(id);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
}

bool is_valid_network_position(const Infrastructure& infra, const NetworkPosition& position) {
    const TrackInstance* track = infra.tracks.find(position.track_id);
    if (track == nullptr) return false;
    // A track left unlinked may hold a definition the catalogue lacks; it counts as an invalid
    // position.
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return false;
    const auto& paths = definition->paths;
    return std::find(paths.begin(), paths.end(), position.path_id) != paths.end();
}

void set_load_detection_refresh(DetectionRefresh refresh) {
    // Replaces any earlier refresh; an empty function turns the step off. A refresh already
    // running goes on with its own copy.
    std::lock_guard lock(detection_mutex());
    detection_refresh() = std::move(refresh);
}

}  // namespace velmora
