#pragma once

namespace velmora {

struct Project;

// In the Simulation mode, sets every sensor from where the trains stand now: active when some
// triggering vehicle covers it, inactive otherwise. Used when the situation changes at once
// rather than by motion (a load, a mode switch, a new composition or placement).
void refresh_simulated_detection(Project& project);

// Makes the loader recompute the detection of a project opened in the Simulation mode.
void install_load_detection_refresh();

}  // namespace velmora
