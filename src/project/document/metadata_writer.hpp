#pragma once

#include "platform/json_writer.hpp"
#include "project/metadata.hpp"
#include "project/scale.hpp"

namespace velmora {

// The enumerations are written as their variant names, never as numbers.
void write_json(JsonWriter& w, Scale scale);
void write_json(JsonWriter& w, LengthUnit unit);
void write_json(JsonWriter& w, SpeedUnit unit);

// The metadata object: the five optional numbers are left out when unset, "last_saved" is
// null when unset.
void write_json(JsonWriter& w, const ProjectMetadata& metadata);

}  // namespace velmora
