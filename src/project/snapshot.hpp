#pragma once

// Restoring an undo or redo snapshot: the stages of Project::from_snapshot, apart so that each
// can be measured.

#include <expected>
#include <string>
#include <string_view>

#include "model/project.hpp"

namespace velmora {

// 1. The whole project of a snapshot text, read straight from the text. Nothing is shared yet.
std::expected<Project, std::string> read_snapshot(std::string_view snapshot);

// 2. The catalogue, the links of the placed tracks to their pieces (a piece the catalogue does
// not know stays, unlinked) and the derived network tables of a project just read. What the
// rebuild publishes goes to the read project's own do-nothing listener.
void prepare_snapshot(Project& read);

// 3. Moves the saved members of `read` into the live project, which keeps its listener, undo
// and redo lists, dirty flag, file path, camera and run-time state, and rebuilds the command
// station only when the execution mode or the hardware configuration changed.
void apply_snapshot(Project& live, Project&& read);

}  // namespace velmora
