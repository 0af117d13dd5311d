// The placed tracks as the page's mirror reads them, one at a time or as ids, and the tracks the
// last load had to drop. Each copies under the lock and writes its reply after releasing it.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "platform/json_writer.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/project.hpp"

namespace velmora {
namespace {

CommandResult get_tracks(SharedProject& shared) {
    std::vector<std::uint32_t> ids;
    {
        std::lock_guard lock(shared.mutex);
        ids = shared.project.infra.tracks.sorted_ids();
    }
    return nlohmann::json(ids);
}

CommandResult get_track(SharedProject& shared, TrackID id) {
    std::optional<TrackInstance> track;
    {
        std::lock_guard lock(shared.mutex);
        if (const TrackInstance* found = shared.project.infra.tracks.find(id)) track = *found;
    }
    if (!track) return nullptr;
    std::string text;
    JsonWriter w(text);
    serialize(w, *track);
    return CommandValue::from_text(std::move(text));
}

// The list is handed over once: a second call before the next load answers [].
CommandResult get_skipped_tracks(SharedProject& shared) {
    std::vector<UnknownTrackReference> skipped;
    {
        std::lock_guard lock(shared.mutex);
        skipped = std::exchange(shared.project.infra.unknown_track_references, {});
    }
    std::string text;
    JsonWriter w(text);
    w.begin_array();
    for (const UnknownTrackReference& track : skipped) {
        w.begin_object();
        w.key("id");
        w.u64(track.track_id);
        w.key("vendor");
        w.string(vendor_name(track.vendor));
        w.key("reference");
        w.string(track.reference);
        w.end_object();
    }
    w.end_array();
    return CommandValue::from_text(std::move(text));
}

}  // namespace

void register_track_query_commands(CommandTable& table) {
    add_command(table, "get_tracks", Runs::Direct, get_tracks, state<SharedProject>("state"));
    add_command(table, "get_track", Runs::Direct, get_track, state<SharedProject>("state"), arg("id", read_u32));
    add_command(table, "get_skipped_tracks", Runs::Direct, get_skipped_tracks, state<SharedProject>("state"));
}

}  // namespace velmora
