#pragma once

// The switches between the execution modes (the real layout or the simulation) and the
// interaction modes (edit, drive by hand, automatic travels). The console switches through the
// same operations.

#include "model/project.hpp"
#include "platform/shell.hpp"

namespace velmora {

// Under the caller's project lock. The station is rebuilt and, in the Normal mode, the whole
// model is sent to it again through pending orders, even when the mode did not change. The
// mode is saved with the project, so the project becomes dirty. Never fails.
void apply_execution_mode(const AppHandle& app, Project& project, ExecutionMode mode);

// Under the caller's project lock. Leaving Auto cancels every travel; entering Edit in the
// Normal mode stops every moving train. Not a change of the document: never dirty.
void apply_interaction_mode(Project& project, InteractionMode mode);

}  // namespace velmora
