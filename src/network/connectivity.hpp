#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

class JsonWriter;

// Sets the partner of `from` to `to`, one direction only, and returns the partner it replaced.
std::optional<PortReference> insert_port_link(PortLinks& links, PortReference from, PortReference to);

// The ids of every placed track, in the track table's (undefined) order.
std::vector<TrackID> collect_track_ids(const Infrastructure& infra);

// Rebuilds the port links from the stored connections, each connection in both directions.
void rebuild_port_links(Infrastructure& infra);

// Every port link as a (port, partner) pair, in ascending order of the port.
std::vector<PortLink> links_in_port_order(const PortLinks& links);

// Publishes every port link as a (port, partner) pair, so each connection appears twice, in
// ascending order of the port.
void publish_connections(Infrastructure& infra);

// Recomputes every derived table of the network from the stored members and publishes them.
void rebuild_infrastructure(Infrastructure& infra);

// Inserts the remap of one track, replacing and returning any earlier one.
std::optional<PortRemap> insert_port_remap(PortRemapTable& table, TrackID track, PortRemap remap);

// For every placed track with a catalogue piece: the ports its references name that the piece
// lacks, ascending, paired by position with the piece's ports that no reference names, ascending.
// A port is therefore never suggested onto one that another reference of the track already uses.
PortRemapTable suggest_port_remaps(const Infrastructure& infra);

// Finds every connection end and block boundary naming a port its track's piece lacks, with the
// suggested replacement; stores the list and publishes it, also when it is empty.
std::vector<ConnectivityIssue> validate_connectivity(Infrastructure& infra);

// {"id", "track_id", "port_id", "suggested_port_id" (null without a suggestion), "message"}, in
// that order (which a value tree would sort away); a list is an array of them.
void write_connectivity_issue(JsonWriter& writer, const ConnectivityIssue& issue);
void write_connectivity_issues(JsonWriter& writer, const std::vector<ConnectivityIssue>& issues);
std::string connectivity_issues_json(const std::vector<ConnectivityIssue>& issues);

// A command result that is a list of issues, as the text of its JSON array; an error passes through.
template <class Error>
std::expected<std::string, Error> write_json_list(std::expected<std::vector<ConnectivityIssue>, Error> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    return connectivity_issues_json(*result);
}

}  // namespace velmora
