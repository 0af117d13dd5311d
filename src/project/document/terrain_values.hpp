#pragma once

// The text forms of a terrain's samples and free flags.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/document/read_rules.hpp"

namespace velmora {

inline constexpr std::string_view invalid_heights_error = "terrain.error.invalid_heights";

// Canonical standard base64 of the samples, each a little-endian signed 16-bit pair of bytes;
// an empty text gives no samples. A text that does not decode, or decodes to an odd number of
// bytes, fails with "terrain.error.invalid_heights". The count is not compared with any grid.
std::expected<std::vector<std::int16_t>, std::string> decode_terrain_heights(std::string_view text);

// The "free" member: a JSON string (else the invalid-type error, expected "a string") of
// canonical base64, eight flags per decoded byte, least significant bit first, with no trimming
// to the grid. A text that does not decode fails with the decoder's own message.
ReadResult<std::vector<bool>> read_terrain_free_mask(const nlohmann::json& value);

}  // namespace velmora
