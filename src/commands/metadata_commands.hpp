#pragma once

#include <optional>
#include <string>

#include "model/metadata.hpp"
#include "model/project.hpp"
#include "platform/shell.hpp"

namespace velmora {

// Announces the metadata to every view as "project-metadata-updated", written as in the project
// file. A failure to emit is ignored.
void emit_project_metadata_updated(const AppHandle& app, const ProjectMetadata& metadata);

// A setting that only a value above 0 sets: none, zero or a negative value clears it.
std::optional<double> positive_or_none(std::optional<double> value);

struct MetadataUpdate {
    std::string name;
    Scale scale = Scale::HO;
    LengthUnit unit = LengthUnit::Mm;
    SpeedUnit speed_unit = SpeedUnit::Percent;
    std::optional<double> auto_speed;       // kept only when above 0
    std::optional<double> diverging_speed;  // kept only when above 0
};

// The settings change itself, under the caller's project lock: one undo step, then the new
// values, dirty, the title and the event. It never fails.
void update_project_metadata_body(const AppHandle& app, Project& project, MetadataUpdate update);

}  // namespace velmora
