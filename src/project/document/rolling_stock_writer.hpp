#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/rolling_stock.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// Record writers of the "locomotives" and "trains" members; the command replies use them too.

void write_json(JsonWriter& w, FunctionType type);
void write_json(JsonWriter& w, const LocoFunction& function);
void write_functions_field(JsonWriter& w, const std::vector<LocoFunction>& functions);
// "active_functions", ascending, so that equal sets always give the same text.
void write_active_functions_field(JsonWriter& w, const std::unordered_set<std::uint8_t>& active);
void write_json(JsonWriter& w, const CalibrationEntry& entry);
void write_calibration_table_field(JsonWriter& w, const std::vector<CalibrationEntry>& table);
void write_json(JsonWriter& w, const VehicleRepresentation& representation);  // tagged by "type"
void write_representation_field(JsonWriter& w, const VehicleRepresentation& representation);
void write_json(JsonWriter& w, const Locomotive& locomotive);
// The members of a locomotive's settings, into an object the caller has opened.
void write_locomotive_members(JsonWriter& w, const Locomotive& locomotive);

void write_json(JsonWriter& w, const Vehicle& vehicle);  // tagged by "type"
void write_composition_field(JsonWriter& w, const std::vector<Vehicle>& composition);
// "Running", "Stopped", "OffNetwork", or {"Derailed": reason}.
void write_json(JsonWriter& w, const TrainStatus& status);
void write_train_status_field(JsonWriter& w, const TrainStatus& status);
// The saved members only; the cached extent and grade factor are run-time state.
void write_json(JsonWriter& w, const Train& train);

}  // namespace velmora
