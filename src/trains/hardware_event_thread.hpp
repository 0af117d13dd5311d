#pragma once

#include <utility>
#include <vector>

#include "model/project.hpp"
#include "stations/hardware_events.hpp"

namespace velmora {

// Applies one sensor report to the project, whose lock the caller holds: the sensor's state and
// its blocks' occupancy, then, in the Auto interaction mode, the trains the sensor detected.
// Reports from the real layout are ignored in Simulation; simulated ones count in every mode.
void apply_hardware_event(Project& project, const HardwareEvent& event);

// Applies every report in arrival order, each under one hold of the project lock. Returns once
// every sender is gone.
void hardware_event_thread_main(HardwareEventReceiver receiver, ProjectHandle project);

// Starts the thread above; it is never joined.
void start_hardware_event_thread(HardwareEventReceiver receiver, ProjectHandle project);

}  // namespace velmora
