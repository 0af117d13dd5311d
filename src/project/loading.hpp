#pragma once

// Opening a project file: read, parse, migrate older layouts, read the project, link it to the
// catalogue, drop the pieces the catalogue does not know, derive the network and make the
// run-time state ready. The result is a whole project or one error text; nothing is shared
// before the caller swaps the project in.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/project.hpp"
#include "platform/page_text.hpp"

namespace velmora {

using LoadResult = std::expected<Project, std::string>;

inline constexpr std::string_view not_a_regular_file_error = "not a regular file";

// The largest project file a load reads, far above any real layout (a few megabytes): a larger
// file, or one larger than the memory available, is refused before it is read.
inline constexpr unsigned long long max_project_file_size = 1ull << 30;

// The whole load. Errors: the operating system's text for a file that cannot be read
// ("No such file or directory (os error 2)"), "file name contained an unexpected NUL byte" for a
// path the system cannot name, "not a regular file" for a device or a pipe, the system's text
// for lacking memory ("Cannot allocate memory (os error 12)", also for a file larger than
// `max_project_file_size` or than the memory available), "stream did not contain valid UTF-8", the parser's message with
// " at line L column C", or a reader's plain message ("missing field `infra`"). Nothing escapes
// as an exception.
LoadResult project_from_json(const std::filesystem::path& path);

// The stages of `project_from_json`, in its order, for callers that hold some of them already.
// 1. The file's bytes, checked to be UTF-8, in pages of their own.
std::expected<PageText, std::string> read_project_file(const std::filesystem::path& path);
// The same as a string, for a caller that keeps the text.
std::expected<std::string, std::string> read_project_text(const std::filesystem::path& path);
// 2. The value tree of the text.
std::expected<nlohmann::json, std::string> parse_project_text(std::string_view text);
// 3-4. Migrates older layouts on the tree, then reads the project: from "world" when the root
// holds one (its root "metadata", when present, replacing the one read), else from the root.
LoadResult read_project_document(nlohmann::json root);
// 2-4 as one: a document of the current form is read straight from its text, without a value
// tree (the same project, in a fraction of the time and memory); an older one, or one
// the text readers refuse, goes through stages 2-4, which give the error texts. The text's pages
// go back to the system as soon as it is read.
LoadResult read_project_from_text(PageText text);
// 5-13. Catalogue, links, unknown pieces dropped (the project is then dirty), network tables,
// file path, version, baseboard from the terrain, cleared functions, stopped trains, simulated
// detection, command station.
void complete_loaded_project(Project& project, const std::filesystem::path& path);

// Older documents kept each train's run-time state inside its locomotive and had no "trains"
// table. When `target` is an object with "locomotives" but without "trains", one train per
// locomotive entry is made under the same key and with the same id, the moved members are taken
// out of the locomotive, and the locomotive gets the length of its prototype at its scale. Any
// other value is left unchanged. Never fails.
void migrate_locomotive_tables(nlohmann::json& target);

// The prototype length in millimetres behind a representation: a few known models, else 20 m.
double prototype_length_mm(const VehicleRepresentation& representation);

// Links every placed track to the catalogue piece of its vendor and reference (the catalogue
// tables must be built) and returns, in ascending track id, the tracks whose pair names no piece.
// Those keep the definition they had and stay in the project, as an undo snapshot restore wants.
std::vector<UnknownTrackReference> link_track_definitions(Infrastructure& infra);

// Removes the listed tracks, every connection with a port on one of them and every actuator
// they carry. Blocks, sensors, speed limits and levels are left as they are.
void drop_unknown_tracks(Infrastructure& infra, const std::vector<UnknownTrackReference>& unknown);

// The loader's resolution: links, drops the unknown pieces, stores the list in the
// infrastructure (replacing any earlier one) and returns it.
std::vector<UnknownTrackReference> resolve_track_definitions(Infrastructure& infra);

// Removes one actuator from its table by id; the removed actuator, or none.
std::optional<Actuator> remove_actuator_entry(EntityManager<Actuator>& actuators, ActuatorID id);

// True when the placed track of `position` exists, its catalogue piece exists and the piece has
// the position's path.
bool is_valid_network_position(const Infrastructure& infra, const NetworkPosition& position);

// Recomputing the simulated detection after a load belongs to train operation. Until it installs
// its refresh here, the step does nothing.
using DetectionRefresh = std::function<void(Project&)>;
void set_load_detection_refresh(DetectionRefresh refresh);

}  // namespace velmora
