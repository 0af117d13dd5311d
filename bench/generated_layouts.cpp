#include "generated_layouts.hpp"

#include <utility>
#include <vector>

#include "platform/decimal_text.hpp"

namespace velmora::bench {

namespace {

void define(Infrastructure& infra, DefinitionID id, TrackType type, std::vector<PortID> ports,
            std::vector<TrackPath> paths) {
    TrackDefinition definition;
    definition.id = id;
    definition.reference = "P";
    definition.reference += decimal_text(id);
    definition.track_type = type;
    definition.ports = std::move(ports);
    for (TrackPath& path : paths) {
        definition.paths.push_back(path.id);
        infra.catalogue.paths.emplace(path.id, std::move(path));
    }
    infra.catalogue.definitions.emplace(id, std::move(definition));
}

}  // namespace

void define_straight(Infrastructure& infra) {
    define(infra, straight_def, TrackType::Fixed, {straight_a, straight_b},
           {{straight_path, straight_a, straight_b, 100.0, {}}});
}

void define_curve(Infrastructure& infra) {
    define(infra, curve_def, TrackType::Fixed, {curve_a, curve_b}, {{curve_path, curve_a, curve_b, 157.0, {}}});
}

void define_turnout(Infrastructure& infra) {
    define(infra, turnout_def, TrackType::Turnout, {turnout_common, turnout_straight, turnout_diverging},
           {{turnout_straight_path, turnout_common, turnout_straight, 100.0, {{"Motor", "Straight"}}},
            {turnout_diverging_path, turnout_common, turnout_diverging, 104.0, {{"Motor", "Thrown"}}}});
}

TrackID place(Infrastructure& infra, DefinitionID definition, PathID active) {
    TrackInstance track;
    track.definition = definition;
    track.active_path_id = active;
    return infra.tracks.add(std::move(track));
}

void connect(Infrastructure& infra, PortReference a, PortReference b) { infra.connectivities.add({0, a, b}); }

}  // namespace velmora::bench
