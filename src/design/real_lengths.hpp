#pragma once

// Real lengths: the measured length of a run of physical pieces shared out over the drawn
// pieces in proportion to their drawn lengths, so that distances along the network follow what
// the layout really measures.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "model/infrastructure.hpp"

namespace velmora {

// No stored real length may exceed this many mm.
inline constexpr double max_real_length = 1'000'000.0;

// Gives each listed track (repeats count once) its share of `total`, rounded to 1/1000 mm, or
// removes their real lengths without a total; then spreads again the ramps that run through the
// changed tracks. Everything is checked before anything changes. Returns the tracks to publish,
// ascending: the listed ones and those of the ramps spread again. Publishes nothing itself.
std::expected<std::vector<TrackID>, std::string> set_tracks_real_length(Infrastructure& infra,
                                                                        std::vector<TrackID> ids,
                                                                        std::optional<double> total);

}  // namespace velmora
