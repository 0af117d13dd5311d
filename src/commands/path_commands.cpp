// Path searches for the editors: the track paths from one port to another, and the covered
// stretches between two positions. Both only read the network.
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "network/blocks.hpp"
#include "network/spans_between.hpp"
#include "model/project.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/document/track_reader.hpp"

namespace velmora {
namespace {

// Without turnouts allowed, a placed turnout is left out; a track the search cannot place
// passes, so that the search itself reports it.
TrackFilter turnout_filter(const Infrastructure& infra, bool allow_turnouts) {
    // An empty filter stands for no restriction, so turnouts need no lookup in this case.
    if (allow_turnouts) return {};
    // The filter keeps a reference to the infrastructure, so it may be used only while that object
    // lives and the project lock is held. The search below runs inside the locked block for this
    // reason.
    return [&infra](TrackID id) {
        const TrackInstance* track = infra.tracks.find(id);
        if (track == nullptr) return true;
        const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
        return definition == nullptr || definition->track_type != TrackType::Turnout;
    };
}

CommandResult find_track_path(SharedProject& shared, PortReference from, PortReference to, bool allow_turnouts) {
    // Declared outside the locked block, so that the steps outlive the lock and the reply is built
    // without holding it.
    std::vector<PathStep> steps;
    {
        std::lock_guard lock(shared.mutex);
        const Infrastructure& infra = shared.project.infra;
        auto found = find_port_path(infra, from, to, turnout_filter(infra, allow_turnouts), PortGoal::LeavingOnly);
        if (!found) return std::unexpected(CommandError(std::move(found.error())));
        steps = std::move(*found);
    }
    // Starts as an explicit array, because a default JSON value is null and a path without steps
    // would then reply null instead of [].
    nlohmann::json reply = nlohmann::json::array();
    // Each step becomes a pair of track and path: track 12 on path 0, then track 13 on path 1,
    // gives [[12,0],[13,1]].
    for (const PathStep& step : steps) reply.push_back(nlohmann::json::array({step.track_id, step.path_id}));
    return reply;
}

CommandResult find_simple_path(SharedProject& shared, NetworkPosition from, NetworkPosition to) {
    std::vector<TrackSegment> segments;
    {
        std::lock_guard lock(shared.mutex);
        auto found = spans_between(shared.project.infra, from, to);
        // Whatever the cause, the page gets this one text, unlike the port search above, which
        // passes its own error on.
        if (!found) return std::unexpected(CommandError(std::string("No simple path found")));
        segments = std::move(*found);
    }
    nlohmann::json reply = nlohmann::json::array();
    for (const TrackSegment& s : segments) {
        // Four values in fixed order: path 0 of track 12 covered from 5 to 30 gives [12,0,5,30].
        reply.push_back(nlohmann::json::array({s.track_id, s.path_id, s.from, s.to}));
    }
    return reply;
}

}  // namespace

void register_path_commands(CommandTable& table) {
    add_command(table, "find_track_path", Runs::Direct, find_track_path, state<SharedProject>("state"),
                arg("from", port_reference_from_value), arg("to", port_reference_from_value),
                arg("allowTurnouts", read_bool));
    // Both commands name their ends "from" and "to", but this one reads network positions and the
    // other port references, so the values are not interchangeable.
    add_command(table, "find_simple_path", Runs::Direct, find_simple_path, state<SharedProject>("state"),
                arg("from", network_position_from_value), arg("to", network_position_from_value));
}

}  // namespace velmora
