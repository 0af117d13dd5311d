#pragma once

#include "catalogue/catalogue.hpp"
#include "model/project.hpp"

namespace velmora {

// Empties the project's three catalogue tables and fills them again with the built-in catalogue.
inline void build_track_catalogue(Infrastructure& infra) { build_track_catalogue(infra.catalogue); }
inline void build_track_catalogue(Project& project) { build_track_catalogue(project.infra.catalogue); }

}  // namespace velmora
