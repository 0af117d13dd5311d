#pragma once

// Placing, joining and removing tracks: the changes of the stored network that keep the port
// links, the connection records and the derived tables in step, each published as it happens.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

// The catalogue piece of a vendor and reference (compared byte for byte), or null.
const TrackDefinition* find_definition_by_reference(const CatalogueTables& catalogue, TrackVendor vendor,
                                                    std::string_view reference);

// Every actuator role the piece's paths name, without repeats, in byte order.
std::vector<std::string> collect_required_roles(const CatalogueTables& catalogue, const TrackDefinition& definition);

// A new placed track of the piece with its actuators (one per role, ids in role order), both
// published. Fails with "Definition not found: {vendor} reference {reference}" or
// "Definition has no paths" before anything changes.
std::expected<TrackID, std::string> create_track_instance(Infrastructure& infra, TrackVendor vendor,
                                                          std::string_view reference, Point position,
                                                          double rotation);

// Removes the port's link and returns the port it led to.
std::optional<PortReference> take_port_link(PortLinks& links, PortReference port);

// Unlinks one port from its partner and drops the connection record between them, then
// rebuilds the track-to-block map and publishes the connections. A free port changes nothing.
// Routes are left to the caller, which recomputes them once after its last unlink.
bool disconnect_port(Infrastructure& infra, PortReference port);

// Links two ports, each losing any link it had first, stores the connection record, recomputes
// the routes and the track-to-block map and publishes the connections. The ports are not
// checked against the tracks.
void connect_port_pair(Infrastructure& infra, PortReference a, PortReference b);

// Removes a placed track with its connections, actuators and speed limits, publishing each,
// then recomputes the routes and the track-to-block map. False for an unknown track. Blocks
// and sensors that name the track stay as they are.
bool remove_track_instance(Infrastructure& infra, TrackID track);

// The ports whose trim differs between two offset maps (present in one only, or another
// value), ascending.
std::vector<PortID> changed_offset_ports(const std::unordered_map<PortID, double>& before,
                                         const std::unordered_map<PortID, double>& after);

}  // namespace velmora
