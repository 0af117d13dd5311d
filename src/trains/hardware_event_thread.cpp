/*
 * Carries queued sensor reports into the model on a thread of its own. The detached thread owns
 * the receiver and a project handle, blocks until a report arrives, then holds the project mutex
 * while that report is applied. Applying it turns the address into a sensor, stores the state and,
 * in Auto, places the trains.
 */
#include "trains/hardware_event_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "network/sensors.hpp"
#include "trains/sensor_relocation.hpp"

namespace velmora {

void apply_hardware_event(Project& project, const HardwareEvent& event) {
    if (project.simulation && event.origin == EventOrigin::Hardware) return;
    const auto& index = project.infra.network.sensor_address_index;
    const auto entry = index.find(event.address);
    if (entry == index.end()) return;
    const SensorID sensor = entry->second;
    const auto hint = travel_direction_hint(project, sensor);
    set_sensor_state(project.infra, sensor, event.active, hint);
    if (project.interaction_mode != InteractionMode::Auto) return;
    // Read back after the update, so that trains move on the state actually stored: a report that
    // leaves the sensor inactive relocates nothing.
    const Sensor* stored = project.infra.sensors.find(sensor);
    if (stored != nullptr && stored->state) relocate_detected_trains(project, sensor);
}

void hardware_event_thread_main(HardwareEventReceiver receiver, ProjectHandle project) {
    while (auto event = receiver.recv()) {
        // Locked only once a report is in hand, so waiting for the next one never keeps others
        // from the project.
        std::lock_guard lock(project->mutex);
        apply_hardware_event(project->project, *event);
    }
}

void start_hardware_event_thread(HardwareEventReceiver receiver, ProjectHandle project) {
    try {
        std::thread thread([receiver = std::move(receiver), project = std::move(project)]() mutable {
            pthread_setname_np(pthread_self(), "hardware-events");
            hardware_event_thread_main(std::move(receiver), std::move(project));
        });
        thread.detach();
    } catch (const std::system_error&) {
        // Without it no sensor ever reaches the layout: not a state to run on.
        std::fputs("cannot start the hardware-event thread\n", stderr);
        std::abort();
    }
}

}  // namespace velmora
