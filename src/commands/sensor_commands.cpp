// Sensor commands.
#include <unordered_map>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "events/event_values.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/project.hpp"

namespace velmora {
namespace {

CommandResult get_all_sensors(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto sensors = sorted_copies(shared.project.infra.sensors);
    lock.unlock();
    return array_reply(sensors, [](JsonWriter& w, const Sensor& sensor) { write_json(w, sensor); });
}

CommandResult get_all_sensor_segments(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::unordered_map<SensorID, std::vector<TrackSegment>> segments = shared.project.infra.network.sensor_segments;
    lock.unlock();
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [sensor, covered] : segments) table[decimal_text(sensor)] = segments_value(covered);
    return table;
}

}  // namespace

void register_sensor_commands(CommandTable& table) {
    add_command(table, "get_all_sensors", Runs::Direct, get_all_sensors, state<SharedProject>("state"));
    add_command(table, "get_all_sensor_segments", Runs::Direct, get_all_sensor_segments, state<SharedProject>("state"));
}

}  // namespace velmora
