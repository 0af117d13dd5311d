/*
 * Derives the path each placed track stands on from the states of its actuators, and measures
 * paths as they are laid. A new state goes through set_actuator_state, which stores and publishes
 * it before sync_active_path collects the settings of that track and hands them to apply_settings,
 * where the active path is chosen. sync_all_active_paths takes the same last step for the whole
 * layout. train_blocking_actuator is a separate question for the caller to ask beforehand, as
 * set_actuator_state does not consult it.
 */
#include "network/tracks.hpp"

#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/decimal_text.hpp"
#include "network/train_extent.hpp"

namespace velmora {
namespace {

// Role -> state of the actuators of one track. Texts compare byte for byte.
using Settings = std::unordered_map<std::string, std::string>;

bool path_matches(const TrackPath& path, const Settings& settings) {
    // A path that needs nothing does not count as a match. It is left to the fallback in
    // apply_settings, so it cannot win over a path whose settings are really met.
    if (path.required_settings.empty()) return false;
    for (const auto& [role, state] : path.required_settings) {
        auto it = settings.find(role);
        // Every required role must be present with exactly the required text. Roles in the
        // settings that the path does not mention are ignored.
        if (it == settings.end() || it->second != state) return false;
    }
    return true;
}

// A port without an entry has nothing trimmed off.
double port_offset(const TrackInstance& track, PortID port) {
    auto it = track.port_offsets.find(port);
    return it == track.port_offsets.end() ? 0.0 : it->second;
}

// Keeps the current path if it fits, else takes the first fitting one in definition order, else
// the first path if it needs no setting. Publishing only on a real change keeps repeated syncs
// quiet.
void apply_settings(Infrastructure& infra, TrackInstance& track, const Settings& settings) {
    const auto& catalogue = infra.catalogue;
    const TrackDefinition* found = find_definition(catalogue, track.definition);
    if (found == nullptr || found->paths.empty()) return;
    const TrackDefinition& definition = *found;

    // A path that still fits the settings stays, even when an earlier path would fit as well.
    if (!settings.empty()) {
        const TrackPath* current = find_path(catalogue, track.active_path_id);
        if (current != nullptr && path_matches(*current, settings)) return;
    }

    std::optional<PathID> chosen;
    for (PathID id : definition.paths) {
        const TrackPath* path = find_path(catalogue, id);
        if (path != nullptr && path_matches(*path, settings)) {
            chosen = id;
            break;
        }
    }
    if (!chosen) {
        // Only a piece that can be run without any setting falls back to its first path; a
        // turnout whose motor reports nothing usable keeps the path it had.
        const TrackPath* first = find_path(catalogue, definition.paths.front());
        if (first == nullptr || !first->required_settings.empty()) return;
        chosen = definition.paths.front();
    }
    if (*chosen == track.active_path_id) return;
    track.active_path_id = *chosen;
    infra.notify().tracks_changed({track}, {});
}

}  // namespace

std::optional<std::pair<double, double>> path_extent(const Infrastructure& infra, TrackID track_id, PathID path_id) {
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return std::nullopt;
    const TrackPath* path = find_path(infra.catalogue, path_id);
    if (path == nullptr) return std::nullopt;
    // With a length of 200 and offsets of 5 at the from port and 10 at the to port, the extent is
    // 5 to 190.
    const double start = port_offset(*track, path->from_port);
    const double end_offset = port_offset(*track, path->to_port);
    const double length = track->flexible_data ? track->flexible_data->length : path->length;
    return std::pair{start, length - end_offset};
}

double real_length_factor(const Infrastructure& infra, TrackID track_id, PathID path_id) {
    const TrackInstance* track = infra.tracks.find(track_id);
    // Written as a negated comparison so that a NaN length also gives 1.0.
    if (track == nullptr || !track->real_length || !(*track->real_length > 0.0)) return 1.0;
    const auto extent = path_extent(infra, track_id, path_id);
    if (!extent) return 1.0;
    const double drawn = extent->second - extent->first;
    // Keeps the division below from a zero, negative or vanishing drawn length, as when the
    // offsets use up the whole path. Otherwise a real length of 370 over a drawn 185 gives 2.0.
    if (!(drawn > std::numeric_limits<double>::epsilon())) return 1.0;
    return *track->real_length / drawn;
}

void sync_active_path(Infrastructure& infra, TrackID track_id) {
    TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return;
    Settings settings;
    for (const auto& [_, actuator] : infra.actuators.entities) {
        // When two actuators of a track share a role, the one visited later overwrites the
        // earlier.
        if (actuator.track_id == track_id) settings[actuator.role] = actuator.state;
    }
    apply_settings(infra, *track, settings);
}

void sync_all_active_paths(Infrastructure& infra) {
    // Gathered in the actuator table's order, so a later actuator of the same role wins exactly
    // as it does for a single track.
    std::unordered_map<TrackID, Settings> settings_of;
    for (const auto& [_, actuator] : infra.actuators.entities) {
        settings_of[actuator.track_id][actuator.role] = actuator.state;
    }
    const Settings none;
    // Tracks without actuators are visited too, with empty settings, so that they can fall back to
    // their first path.
    for (auto& [id, track] : infra.tracks.entities) {
        auto it = settings_of.find(id);
        apply_settings(infra, track, it == settings_of.end() ? none : it->second);
    }
}

void set_actuator_state(Infrastructure& infra, ActuatorID actuator_id, std::string state) {
    Actuator* actuator = infra.actuators.find(actuator_id);
    if (actuator == nullptr) return;
    // The state has to be stored before the sync, which reads it back from the actuator table.
    actuator->state = std::move(state);
    infra.notify().actuator_changed(*actuator);
    sync_active_path(infra, actuator->track_id);
}

std::optional<std::string> train_blocking_actuator(const Infrastructure& infra, const EntityManager<Train>& trains,
                                                   ActuatorID actuator_id, std::string_view requested) {
    const Actuator* actuator = infra.actuators.find(actuator_id);
    // Asking for the state the actuator already has moves nothing, so no train can stand in the
    // way.
    if (actuator == nullptr || actuator->state == requested) return std::nullopt;
    for (const auto& [_, train] : trains.entities) {
        for (const TrackSpan& span : extent_or_position(train)) {
            if (span.track_id != actuator->track_id) continue;
            const TrackPath* path = find_path(infra.catalogue, span.path_id);
            if (path == nullptr) continue;
            const auto& required = path->required_settings;
            auto role_it = required.find(actuator->role);
            // A train blocks only if the path under it names this role with another state. If its
            // path needs "left", a request for "right" is blocked and one for "left" is not.
            if (role_it == required.end() || role_it->second == requested) continue;
            if (!train.name.empty()) return train.name;
            std::string label = "#";
            label += decimal_text(train.id);
            return label;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
