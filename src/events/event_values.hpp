#pragma once

#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/infrastructure_types.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "model/travel_records.hpp"

namespace velmora {

// The values that change events carry, built as value trees: objects keep their members sorted
// by name, numbers that are not finite become null, id keys become decimal texts.
nlohmann::json number_value(double v);
nlohmann::json point_value(const Point& p);
nlohmann::json track_value(const TrackInstance& track);
nlohmann::json locomotive_view_value(const LocomotiveView& view);
nlohmann::json network_position_value(const NetworkPosition& position);
nlohmann::json train_status_value(const TrainStatus& status);
nlohmann::json representation_value(const VehicleRepresentation& representation);
nlohmann::json sensor_address_value(const SensorAddress& address);
nlohmann::json sensor_value(const Sensor& sensor);
nlohmann::json segments_value(const std::vector<TrackSegment>& segments);
nlohmann::json port_reference_value(const PortReference& port);
nlohmann::json block_value(const Block& block);
nlohmann::json actuator_value(const Actuator& actuator);
nlohmann::json port_links_value(const std::vector<PortLink>& links);
nlohmann::json block_end_value(const BlockEnd& end);
nlohmann::json i18n_message_value(const I18nMessage& message);
nlohmann::json travel_request_value(const TravelRequest& request);
nlohmann::json travel_value(const Travel& travel);
nlohmann::json active_travels_value(const std::map<std::uint32_t, Travel>& travels);
nlohmann::json route_value(const Route& route);  // {"id", "from", "to", "path"}
nlohmann::json route_table_value(const std::vector<Route>& routes);

}  // namespace velmora
