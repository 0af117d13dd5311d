/*
 * Describes document records as tuples of field descriptors: the JSON name, a pointer to the
 * struct member, the rule for a missing member and, where the type needs one, a Dual that pairs
 * the value tree reader with the text reader. A record is read into a start value, and a defaulted
 * member the document omits keeps what that start value holds; project, metadata and actuator have
 * a start function here because their starts differ from a plain new object. Lists nest through
 * the readers they name, so project leads to infrastructure, which leads to tracks and their
 * points. Tuple order is also array order, so moving or inserting an entry changes the meaning of
 * existing array documents. The functions share no state and build a fresh tuple on each call.
 */
#pragma once

// The member lists of the project document's records, in declaration order (the order of the
// array form), with each member's name, kind and reader. One list serves the value reader
// (read_record on a value tree) and the text reader (read_record_text on JSON text), so the two
// accept the same names and aliases and fill the same defaults.

#include <tuple>

#include "project/document/baseboard_reader.hpp"
#include "project/document/baseboard_values.hpp"
#include "project/document/hardware_reader.hpp"
#include "project/document/infrastructure_reader.hpp"
#include "project/document/metadata_reader.hpp"
#include "project/document/project_reader.hpp"
#include "project/document/project_text_reader.hpp"
#include "project/document/read_rules.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/document/scenery_reader.hpp"
#include "project/document/scenery_values.hpp"
#include "project/document/terrain_reader.hpp"
#include "project/document/terrain_values.hpp"
#include "project/document/track_reader.hpp"
#include "project/document/view_reader.hpp"

namespace velmora::record_fields {

using namespace fields;

// ----- the project and its settings ----------------------------------------------------------

// A project read from a document starts as a new project's saved members; the required ones are
// always given.
inline Project project_start() {
    // These assignments decide what a sparse project becomes: a document holding just "infra",
    // "locomotives" and "mode" keeps the metadata, hardware and interaction mode set here.
    Project init;
    init.metadata = ProjectMetadata{};
    init.hardware = default_hardware_config();
    // The supervisor has no entry in project(), so a document cannot supply it and the one made
    // here stays in the project that was read.
    init.supervisor = Supervisor::make_new();
    // Used when "interaction_mode" is missing, so such a project opens in Edit.
    init.interaction_mode = InteractionMode::Edit;
    return init;
}

// Lists the eleven saved members of Project. A member of the struct that should survive saving and
// loading needs an entry here, best placed last and not required: existing array documents then
// keep their positions, and documents without the member still load.
inline auto project() {
    using P = Project;
    // The JSON name and the C++ member can differ: "mode" fills simulation. The string is the
    // document's format, so renaming the struct member is free while changing the string makes
    // existing documents miss it.
    return std::tuple(
        defaulted("metadata", &P::metadata, Dual<project_metadata_from_value, project_metadata_from_text>{}),
        required("infra", &P::infra, Dual<infrastructure_from_value, infrastructure_from_text>{}),
        required("locomotives", &P::locomotives, Dual<read_locomotive_table, read_locomotive_table_text>{}),
        defaulted("trains", &P::trains, Dual<read_train_table, read_train_table_text>{}),
        required("mode", &P::simulation, Dual<simulation_from_value, simulation_from_text>{}),
        defaulted("interaction_mode", &P::interaction_mode,
                  Dual<interaction_mode_from_value, interaction_mode_from_text>{}),
        defaulted("camera_state", &P::camera_state, Dual<camera_state_from_value, camera_state_from_text>{}),
        defaulted("floating_locomotives", &P::floating_locomotives,
                  Dual<read_floating_locomotives, read_floating_locomotives_text>{}),
        defaulted("hardware", &P::hardware, Dual<hardware_config_from_value, hardware_config_from_text>{}),
        defaulted("scenery", &P::scenery, Dual<scenery_from_value, scenery_from_text>{}),
        defaulted("baseboard", &P::baseboard, Dual<baseboard_from_value, baseboard_from_text>{}));
}

// Supplies the values for metadata members that a document may leave out; the list in metadata()
// decides which ones can actually fall back to them.
inline ProjectMetadata metadata_start() {
    ProjectMetadata init;
    init.speed_unit = SpeedUnit::Percent;
    // A document without "version" therefore counts as having the default project version, not an
    // empty one.
    init.version = default_project_version();
    return init;
}

// The four required members come first, so the array form can stop after [id, name, scale, unit].
// "version" sits last, at index 11, and an array has to fill the eleven places before it to give
// one.
inline auto metadata() {
    using M = ProjectMetadata;
    // Members listed without a Dual name no reader of their own here; "scale" and the two units
    // have one because their text must be matched to an enum or similar type.
    return std::tuple(required("id", &M::id),                                                        //
                      required("name", &M::name),                                                    //
                      required("scale", &M::scale, Dual<scale_from_value, scale_from_text>{}),        //
                      required("unit", &M::unit, Dual<length_unit_from_value, length_unit_from_text>{}),
                      defaulted("speed_unit", &M::speed_unit, Dual<speed_unit_from_value, speed_unit_from_text>{}),
                      optional_defaulted("auto_speed", &M::auto_speed),
                      optional_defaulted("diverging_speed", &M::diverging_speed),
                      optional_defaulted("max_grade", &M::max_grade),
                      optional_defaulted("max_grade_change", &M::max_grade_change),
                      optional_defaulted("min_flex_radius", &M::min_flex_radius),
                      optional("last_saved", &M::last_saved),  //
                      defaulted("version", &M::version));
}

// Every member is defaulted, so an empty object is a valid infrastructure and keeps the start
// value's tables. That lets "infra" be required in the project while its content stays optional.
inline auto infrastructure() {
    using I = Infrastructure;
    // Each table has its own reader pair. The ids that link tables, such as a block's ports naming
    // tracks, are not compared in this list; it fixes only names, order and readers.
    return std::tuple(
        defaulted("tracks", &I::tracks, Dual<read_track_table, read_track_table_text>{}),
        defaulted("connectivities", &I::connectivities, Dual<read_connectivity_table, read_connectivity_table_text>{}),
        defaulted("blocks", &I::blocks, Dual<read_block_table, read_block_table_text>{}),
        defaulted("sensors", &I::sensors, Dual<read_sensor_table, read_sensor_table_text>{}),
        defaulted("actuators", &I::actuators, Dual<read_actuator_table, read_actuator_table_text>{}),
        defaulted("speed_limits", &I::speed_limits, Dual<speed_limits_from_value, speed_limits_from_text>{}),
        defaulted("levels", &I::levels, Dual<read_level_table, read_level_table_text>{}));
}

// All four members are required: "camera_state" may be absent from the project, but once present
// it must be complete. Position and target share one vector reader pair and so have the same form.
inline auto camera_state() {
    using C = CameraState;
    return std::tuple(required("is_3d", &C::is_3d),
                      required("position", &C::position, Dual<read_camera_vector, read_camera_vector_text>{}),
                      required("target", &C::target, Dual<read_camera_vector, read_camera_vector_text>{}),
                      required("zoom", &C::zoom));
}

// Holds only where a locomotive lies off the tracks in the plan: its id and a point. Both are
// required, since neither has a useful fallback.
inline auto floating_locomotive() {
    using F = FloatingLocomotiveState;
    return std::tuple(required("id", &F::id),  //
                      required("position", &F::position, Dual<point_from_value, point_from_text>{}));
}

// A one-element tuple, because the record readers walk a list of fields even when there is a
// single one. An object without "command_stations" keeps those of the start value.
inline auto hardware_config() {
    return std::tuple(defaulted("command_stations", &HardwareConfig::command_stations,
                                Dual<read_command_stations, read_command_stations_text>{}));
}

// ----- tracks and connections -----------------------------------------------------------------

inline auto track_instance() {
    using T = TrackInstance;
    // Required entries follow defaulted and optional ones, so the array form cannot skip the
    // middle: "port_offsets" is at index 8 and needs "definition" (3) and "flexible_data" (7) to
    // hold their places. Offsets and altitudes use the same port map readers, but only the offsets
    // must be given.
    return std::tuple(required("id", &T::id),                                                          //
                      required("vendor", &T::vendor, Dual<track_vendor_from_value, track_vendor_from_text>{}),
                      required("reference", &T::reference),                                           //
                      defaulted("definition", &T::definition),                                         //
                      required("position", &T::position, Dual<point_from_value, point_from_text>{}),   //
                      required("rotation", &T::rotation),                                              //
                      required("active_path_id", &T::active_path_id),                                  //
                      optional("flexible_data", &T::flexible_data,
                               Dual<flexible_data_from_value, flexible_data_from_text>{}),
                      required("port_offsets", &T::port_offsets, Dual<read_port_value_map, read_port_value_table_text>{}),
                      defaulted("port_altitudes", &T::port_altitudes,
                                Dual<read_port_value_map, read_port_value_table_text>{}),
                      optional_defaulted("real_length", &T::real_length));
}

inline auto flexible_data() {
    // Path and length are both read from the document; the length is not derived from the nodes at
    // this point. The pair is required inside "flexible_data", which itself is optional on a
    // track.
    return std::tuple(required("path", &FlexibleData::path, Dual<read_flex_node_list, read_flex_nodes_text>{}),
                      required("length", &FlexibleData::length));
}

inline auto flex_node() {
    using Point_ = Dual<point_from_value, point_from_text>;
    // Only the position is needed. Each handle may be left out on its own, so a node can have a
    // left handle, a right one, both or neither.
    return std::tuple(required("position", &FlexNode::position, Point_{}),
                      optional("left_handle", &FlexNode::left_handle, Point_{}),
                      optional("right_handle", &FlexNode::right_handle, Point_{}));
}

inline auto port_reference() {
    // Shared by both ends of a connection and both ends of a block, so a change to this list
    // alters the accepted form in both places.
    return std::tuple(required("track", &PortReference::track), required("port", &PortReference::port));
}

inline auto connectivity() {
    using C = Connectivity;
    using Port = Dual<port_reference_from_value, port_reference_from_text>;
    // The ends are named "a" and "b" and are read by the same port readers; the array form is [id,
    // a, b], with each end itself an object or a [track, port] pair.
    return std::tuple(required("id", &C::id), required("a", &C::a, Port{}), required("b", &C::b, Port{}));
}

// ----- blocks, sensors, actuators, levels, speed limits --------------------------------------

inline auto block() {
    using B = Block;
    using Port = Dual<port_reference_from_value, port_reference_from_text>;
    // "name" may be left out of an object but not skipped in an array, where it holds index 1
    // before the required "from". "occupied" is at index 5, so an array block needs six elements.
    return std::tuple(required("id", &B::id),                 //
                      defaulted("name", &B::name),            //
                      required("from", &B::from, Port{}),     //
                      required("to", &B::to, Port{}),         //
                      optional("reserved_by", &B::reserved_by),  //
                      required("occupied", &B::occupied));
}

inline auto sensor() {
    using S = Sensor;
    using Position = Dual<network_position_from_value, network_position_from_text>;
    // "address" also answers to "hardware_address", so documents with either name load. An alias
    // matters only to the object form; in an array the address is simply index 1.
    return std::tuple(
        required("id", &S::id),
        required("address", &S::address, Dual<sensor_address_from_value, sensor_address_from_text>{})
            .with_alias("hardware_address"),
        defaulted("is_inverted", &S::is_inverted),  //
        required("from", &S::from, Position{}),     //
        required("to", &S::to, Position{}),         //
        optional("block_id", &S::block_id),         //
        required("state", &S::state));
}

// Gives the start value for reading an actuator; it differs from a plain Actuator{} only in the
// flag set below.
inline Actuator actuator_start() {
    Actuator init;
    // An actuator whose document lacks "address_chosen" is thus taken as having a chosen address;
    // an explicit false in the document still replaces this.
    init.address_chosen = true;
    return init;
}

inline auto actuator() {
    using A = Actuator;
    // "address_chosen" stands at index 6, before the required "state" at index 7, so in array form
    // the flag has to be written out and the start value serves the object form.
    return std::tuple(required("id", &A::id),                                                         //
                      required("track_id", &A::track_id),                                             //
                      required("role", &A::role),                                                     //
                      required("kind", &A::kind, Dual<actuator_kind_from_value, actuator_kind_from_text>{}),
                      required("label", &A::label),                                                   //
                      required("address", &A::address),                                               //
                      defaulted("address_chosen", &A::address_chosen),                                //
                      required("state", &A::state),                                                   //
                      defaulted("is_inverted", &A::is_inverted),                                      //
                      defaulted("mapping", &A::mapping, Dual<read_actuator_mapping, read_actuator_mapping_text>{}));
}

// The three members have no fallback, so a level without an altitude is an error and is not placed
// at zero.
inline auto level() {
    return std::tuple(required("id", &Level::id), required("name", &Level::name), required("altitude", &Level::altitude));
}

// The three maps are independent, and a document may give just one of them. "tracks" and
// "diverging" are both read with the Tracks pair, so their entries have the same form; "blocks"
// needs its own pair.
inline auto speed_limits() {
    using S = SpeedLimits;
    using Tracks = Dual<read_track_speed_limits, read_track_speed_limits_text>;
    return std::tuple(defaulted("tracks", &S::tracks, Tracks{}),
                      defaulted("blocks", &S::blocks, Dual<read_block_speed_limits, read_block_speed_limits_text>{}),
                      defaulted("diverging", &S::diverging, Tracks{}));
}

// ----- locomotives and trains -----------------------------------------------------------------

inline auto locomotive() {
    using L = Locomotive;
    // "max_speed" at index 5 is the last required member, so the shortest array form has six
    // elements, with "functions" and "active_functions" filled in between. The seven entries after
    // it fall back to the start value.
    return std::tuple(
        required("id", &L::id),            //
        required("name", &L::name),        //
        required("address", &L::address),  //
        defaulted("functions", &L::functions, Dual<read_loco_functions, read_functions_text>{}),
        defaulted("active_functions", &L::active_functions, Dual<read_active_functions, read_active_functions_text>{}),
        required("max_speed", &L::max_speed),                                          //
        defaulted("scale", &L::scale, Dual<scale_from_value, scale_from_text>{}),      //
        defaulted("speed_steps", &L::speed_steps),                                     //
        defaulted("calibration_table", &L::calibration_table,
                  Dual<read_calibration_table, read_calibration_table_text>{}),
        defaulted("representation", &L::representation,
                  Dual<vehicle_representation_from_value, vehicle_representation_from_text>{}),
        defaulted("length_mm", &L::length_mm),                //
        defaulted("decoder_reversed", &L::decoder_reversed),  //
        defaulted("grade_sensitivity", &L::grade_sensitivity));
}

inline auto loco_function() {
    using F = LocoFunction;
    // "show_number" falls back to the start value and "icon" may be absent; the function number,
    // label and type must be present. "func_type" is read as a named value through its own pair.
    return std::tuple(required("f_num", &F::f_num),  //
                      required("label", &F::label),  //
                      required("func_type", &F::func_type, Dual<function_type_from_value, function_type_from_text>{}),
                      optional("icon", &F::icon),  //
                      defaulted("show_number", &F::show_number));
}

// Links a decoder step to a speed. Both numbers are required, because half a point could not be
// used as calibration.
inline auto calibration_entry() {
    return std::tuple(required("dcc_step", &CalibrationEntry::dcc_step), required("mm_s", &CalibrationEntry::mm_s));
}

// Mixes the train's make-up with its running state, and only "id" is required. A document can
// therefore carry a moving train or a bare {"id": ...}, which is read as a train in its start
// state.
inline auto train() {
    using T = Train;
    return std::tuple(required("id", &T::id),        //
                      defaulted("name", &T::name),  //
                      defaulted("composition", &T::composition, Dual<read_composition, read_composition_text>{}),
                      defaulted("speed", &T::speed),                //
                      defaulted("target_speed", &T::target_speed),  //
                      defaulted("acceleration", &T::acceleration),  //
                      defaulted("position", &T::position, Dual<network_position_from_value, network_position_from_text>{}),
                      defaulted("forward_direction", &T::forward_direction),
                      defaulted("status", &T::status, Dual<train_status_from_value, train_status_from_text>{}),
                      defaulted("position_lost", &T::position_lost),  //
                      optional_defaulted("cruise_speed", &T::cruise_speed));
}

// Serves a train's position and a sensor's "from" and "to" alike. The three members depend on each
// other, a distance along a path of a track, so none is defaulted.
inline auto network_position() {
    using P = NetworkPosition;
    return std::tuple(required("track_id", &P::track_id), required("path_id", &P::path_id),
                      required("abscissa", &P::abscissa));
}

// ----- scenery, terrain, baseboard -------------------------------------------------------------

inline auto point() { return std::tuple(required("x", &Point::x), required("y", &Point::y)); }

// Each part may be missing on its own, so a project with no terrain but some objects reads without
// error.
inline auto scenery() {
    using S = Scenery;
    return std::tuple(defaulted("objects", &S::objects, Dual<read_scenery_objects, read_scenery_objects_text>{}),
                      defaulted("terrain", &S::terrain, Dual<terrain_from_value, terrain_from_text>{}),
                      defaulted("structures", &S::structures, Dual<read_track_structures, read_track_structures_text>{}));
}

// "kind" is required and comes last, at index 6, so the array form needs all seven elements. In an
// object, {"id", "position", "kind"} is enough.
inline auto scenery_object() {
    using O = SceneryObject;
    return std::tuple(required("id", &O::id),                                                        //
                      optional_defaulted("name", &O::name),                                          //
                      required("position", &O::position, Dual<point_from_value, point_from_text>{}),  //
                      defaulted("rotation", &O::rotation),                                           //
                      defaulted("altitude", &O::altitude),                                           //
                      defaulted("on_terrain", &O::on_terrain),                                       //
                      required("kind", &O::kind, Dual<scenery_kind_from_value, scenery_kind_from_text>{}));
}

// The grid's description precedes its data: origin, cell size, columns and rows, then "heights" at
// index 4. Only the "free" mask can be left out, and it then keeps the start value.
inline auto terrain() {
    using T = Terrain;
    return std::tuple(required("origin", &T::origin, Dual<point_from_value, point_from_text>{}),  //
                      required("cell_size", &T::cell_size),                                      //
                      required("cols", &T::cols),                                                //
                      required("rows", &T::rows),                                                //
                      required("heights", &T::heights, Dual<read_terrain_heights, read_terrain_heights_text>{}),
                      defaulted("free", &T::free, Dual<read_terrain_free_mask, read_terrain_free_mask_text>{}));
}

// Only the outline is required; template and margins add to it.
inline auto baseboard() {
    using B = Baseboard;
    // The struct member is template_ because template is a C++ keyword; the document's name has no
    // underscore and must stay that way for saved files to match.
    return std::tuple(
        required("outline", &B::outline, Dual<read_point_list, read_point_list_text>{}),
        optional_defaulted("template", &B::template_, Dual<read_baseboard_template, baseboard_template_from_text>{}),
        optional_defaulted("margin", &B::margin),
        defaulted("edge_margins", &B::edge_margins, Dual<read_edge_margins, read_edge_margins_text>{}));
}

}  // namespace velmora::record_fields
