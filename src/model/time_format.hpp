#pragma once

#include <string>

#include "model/travel_records.hpp"

namespace velmora {

// RFC 3339 in UTC with the suffix "Z", e.g. "2026-03-01T14:05:09.250Z": no fraction on a whole
// second, else 3, 6 or 9 digits, the fewest that hold the fraction exactly.
void append_rfc3339(std::string& out, UtcTime time);
std::string format_rfc3339(UtcTime time);

}  // namespace velmora
