/*
 * Sets, clears and reports the speed limits kept in three maps of the infrastructure, for tracks,
 * blocks and the diverging way of turnouts. Each setter hands set_limit a small function that
 * checks the target and names the map, and set_limit does the rest under one project lock. The
 * reader copies the maps under that same lock and writes its reply after letting go. Limits are
 * keyed by id, and an id without an entry has no limit.
 */
#include <map>
#include <mutex>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "events/speed_limit_values.hpp"
#include "project/history.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Only a speed above 0 is a limit; anything else removes the entry.
void store_limit(std::map<std::uint32_t, double>& limits, std::uint32_t id, std::optional<double> speed) {
    // An absent speed, 0, a negative number and NaN all fail this test and clear the limit.
    // Setting 40 for id 7 stores 7 with 40; setting 0 afterwards takes entry 7 out again.
    if (speed && *speed > 0.0) {
        // Replaces a limit already there; a plain insert would keep the old value.
        limits.insert_or_assign(id, *speed);
    } else {
        // Erasing an id that has no entry does nothing, so clearing twice is no error.
        limits.erase(id);
    }
}

// The frame every setter shares: the undo step before the lookup, then the change, the
// publication of the whole table and the dirty mark. `find_map` refuses with its error text or
// names the map to change.
template <class FindMap>
CommandResult set_limit(const AppHandle& app, SharedProject& shared, std::uint32_t id, std::optional<double> speed,
                        FindMap&& find_map) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.set_speed_limit");
    // The pointer leads into the project's own maps, so it may be used only while the lock above
    // is held.
    std::expected<std::map<std::uint32_t, double>*, std::string> limits = find_map(project.infra);
    // A refusal leaves before the map is touched, so there is neither a publication nor a dirty
    // mark.
    if (!limits) return std::unexpected(limits.error());
    // The first star opens the expected, the second follows the map pointer. Clearing a limit that
    // was not set still publishes and marks the project changed.
    store_limit(**limits, id, speed);
    publish_speed_limits(project.infra);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult set_track_speed_limit(const AppHandle& app, SharedProject& shared, TrackID id,
                                    std::optional<double> speed) {
    return set_limit(app, shared, id, speed,
                     [id](Infrastructure& infra) -> std::expected<std::map<std::uint32_t, double>*, std::string> {
                         // The return type is spelled out because the two returns differ: an error
                         // wrapper here, a plain map pointer below.
                         if (infra.tracks.find(id) == nullptr) return std::unexpected("Track not found");
                         return &infra.speed_limits.tracks;
                     });
}

CommandResult set_block_speed_limit(const AppHandle& app, SharedProject& shared, BlockID id,
                                    std::optional<double> speed) {
    return set_limit(app, shared, id, speed,
                     [id](Infrastructure& infra) -> std::expected<std::map<std::uint32_t, double>*, std::string> {
                         if (infra.blocks.find(id) == nullptr) return std::unexpected("Block not found");
                         return &infra.speed_limits.blocks;
                     });
}

CommandResult set_diverging_speed_limit(const AppHandle& app, SharedProject& shared, TrackID id,
                                        std::optional<double> speed) {
    return set_limit(app, shared, id, speed,
                     [id](Infrastructure& infra) -> std::expected<std::map<std::uint32_t, double>*, std::string> {
                         const TrackInstance* track = infra.tracks.find(id);
                         // A missing track and a missing catalogue definition both end as a null
                         // definition, so both answer Track not found.
                         const TrackDefinition* definition =
                             track ? find_definition(infra.catalogue, track->definition) : nullptr;
                         if (definition == nullptr) return std::unexpected("Track not found");
                         // Comes after the null check because it reads the definition. The map is
                         // keyed by the placed track's id, so two turnouts of one definition can
                         // have different limits.
                         if (definition->track_type != TrackType::Turnout) return std::unexpected("Not a turnout");
                         return &infra.speed_limits.diverging;
                     });
}

// The reply names all three maps, empty or not, in this order, each ascending by id.
CommandResult get_speed_limits(SharedProject& shared) {
    SpeedLimits limits;
    {
        std::lock_guard lock(shared.mutex);
        // One copy of all three maps under one lock, so the reply cannot mix limits from before
        // and after a change.
        limits = shared.project.infra.speed_limits;
    }
    return written_reply([&](JsonWriter& w) {
        // Writes the member name and then its map, even when the map is empty.
        const auto limit_map = [&w](MemberName name, const std::map<std::uint32_t, double>& map) {
            w.key(name);
            w.id_map(map, [](JsonWriter& out, double speed) { out.f64(speed); });
        };
        w.begin_object();
        limit_map("tracks", limits.tracks);
        limit_map("blocks", limits.blocks);
        limit_map("diverging", limits.diverging);
        w.end_object();
    });
}

}  // namespace

void register_speed_limit_commands(CommandTable& table) {
    const auto project = state<SharedProject>("state");
    add_command(table, "get_speed_limits", Runs::Direct, get_speed_limits, project);
    // The speed is optional so that a call without one can clear the limit.
    add_command(table, "set_track_speed_limit", Runs::Direct, set_track_speed_limit, app_handle(), project,
                arg("id", read_u32), optional_arg("speed", read_f64));
    add_command(table, "set_block_speed_limit", Runs::Direct, set_block_speed_limit, app_handle(), project,
                arg("id", read_u32), optional_arg("speed", read_f64));
    add_command(table, "set_diverging_speed_limit", Runs::Direct, set_diverging_speed_limit, app_handle(), project,
                arg("id", read_u32), optional_arg("speed", read_f64));
}

}  // namespace velmora
