#pragma once

#include "model/metadata.hpp"
#include "model/scale.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// The enumerations are written as their variant names, never as numbers.
void write_json(JsonWriter& w, Scale scale);
void write_json(JsonWriter& w, LengthUnit unit);
void write_json(JsonWriter& w, SpeedUnit unit);

// The metadata object: the five optional numbers are left out when unset, "last_saved" is
// null when unset.
void write_json(JsonWriter& w, const ProjectMetadata& metadata);

}  // namespace velmora
