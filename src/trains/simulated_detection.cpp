/*
 * Rebuilds the simulated sensor states from scratch in two passes. The spans of all trains are
 * gathered first, so that a sensor is judged once against everything and one train cannot clear
 * what another covers.
 */
#include "trains/simulated_detection.hpp"

#include <vector>

#include "model/project.hpp"
#include "network/sensors.hpp"
#include "project/loading.hpp"
#include "trains/train_detection.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_motion.hpp"

namespace velmora {

void refresh_simulated_detection(Project& project) {
    if (project.execution_mode() != ExecutionMode::Simulation) return;
    Infrastructure& infra = project.infra;

    std::vector<TrackSpan> covered;
    for (TrainID id : project.trains.sorted_ids()) {
        Train& train = *project.trains.find(id);
        // Refreshed before the spans are taken, since the position or composition may just have
        // changed.
        train_refresh_extent(train, infra, project.locomotives);
        const auto spans = train_triggering_spans(train, project.locomotives);
        covered.insert(covered.end(), spans.begin(), spans.end());
    }
    for (SensorID sensor : infra.sensors.sorted_ids()) {
        // No direction is given, as nothing has moved here.
        set_sensor_state(infra, sensor, any_spans_meet(sensor_spans(infra, sensor), covered), std::nullopt);
    }
}

void install_load_detection_refresh() { set_load_detection_refresh(refresh_simulated_detection); }

}  // namespace velmora
