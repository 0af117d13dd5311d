#pragma once

#include <expected>
#include <string>
#include <vector>

#include "model/project.hpp"
#include "platform/shell.hpp"

namespace velmora {

// Reshapes a placed track to the nodes as given, with the drawn length measured from them,
// under the caller's project lock. A committed call (the first of a drag) records the undo step
// first; the others only mark the project changed and announce "infra-updated". The network is
// not rebuilt: the track keeps its ports, links and paths. Fails with "Track not found".
std::expected<void, std::string> edit_flexible_track_body(const AppHandle& app, Project& project, TrackID id,
                                                          std::vector<FlexNode> path, bool commit);

}  // namespace velmora
