#pragma once

// Readers of the rolling stock of a project document: the members "locomotives" and "trains",
// and the types inside them (functions, calibration, representations, vehicles, train status,
// network positions). The command decoders that carry a composition or a representation use the
// same body readers, so their members and errors are those of a project document.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/rolling_stock.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// ----- trains ---------------------------------------------------------------------------------

// "trains": {"next_id", "entities"} or [next_id, entities], both required.
ReadResult<EntityManager<Train>> read_train_table(const nlohmann::json& value);
// "entities": id keys to trains; the key indexes the table, the train's own "id" stays as read.
ReadResult<std::unordered_map<TrainID, Train>> read_train_entities(const nlohmann::json& value);
// One train: only "id" is required. The run-time members start as for a new train.
ReadResult<Train> train_from_value(const nlohmann::json& value);
// "composition": an array of vehicles, front to back.
ReadResult<std::vector<Vehicle>> read_composition(const nlohmann::json& value);
// One vehicle, tagged by "type" ("Locomotive" or "Wagon") anywhere among its members, or
// [tag, members...]; the tag must be a text.
ReadResult<Vehicle> vehicle_from_value(const nlohmann::json& value);
// The bodies of the two vehicle variants, from the members the tag reader kept.
ReadResult<Vehicle> locomotive_vehicle_from_content(const Members& members);
ReadResult<Vehicle> wagon_from_content(const Members& members);
// "Running", "Stopped", {"Derailed": reason}, "OffNetwork" (or {"Running": null} ...).
ReadResult<TrainStatus> train_status_from_value(const nlohmann::json& value);
// {"track_id", "path_id", "abscissa"} or the array of the three, all required.
ReadResult<NetworkPosition> network_position_from_value(const nlohmann::json& value);

// ----- representations ------------------------------------------------------------------------

// The representation of a wagon: its members arrive buffered by the vehicle's tag reader, so the
// tag may also be the variant index 0 (Default) or 1 (Glb).
ReadResult<VehicleRepresentation> vehicle_representation_from_content(const nlohmann::json& value);
// The representation of a locomotive (and of the loader's migration): the tag must be a text.
ReadResult<VehicleRepresentation> vehicle_representation_from_value(const nlohmann::json& value);
// The bodies of the two representation variants, from the members the tag reader kept.
ReadResult<VehicleRepresentation> vehicle_representation_default_from_content(const Members& members);
ReadResult<VehicleRepresentation> vehicle_representation_glb_from_content(const Members& members);

// ----- locomotives ----------------------------------------------------------------------------

// "locomotives": {"next_id", "entities"} or [next_id, entities], both required.
ReadResult<EntityManager<Locomotive>> read_locomotive_table(const nlohmann::json& value);
ReadResult<std::unordered_map<LocomotiveID, Locomotive>> read_locomotive_entities(const nlohmann::json& value);
// One locomotive: "id", "name", "address" and "max_speed" required; an array of at most 13.
ReadResult<Locomotive> locomotive_from_value(const nlohmann::json& value);
ReadResult<std::vector<LocoFunction>> read_loco_functions(const nlohmann::json& value);
ReadResult<LocoFunction> loco_function_from_value(const nlohmann::json& value);
ReadResult<FunctionType> function_type_from_value(const nlohmann::json& value);
// An array of function numbers kept as a set: repeats collapse.
ReadResult<std::unordered_set<std::uint8_t>> read_active_functions(const nlohmann::json& value);
ReadResult<std::vector<CalibrationEntry>> read_calibration_table(const nlohmann::json& value);
ReadResult<CalibrationEntry> calibration_entry_from_value(const nlohmann::json& value);

}  // namespace velmora
