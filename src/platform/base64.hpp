#pragma once

// Standard base64 (RFC 4648 alphabet with "+" and "/", "=" padding).

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Padded to a multiple of four characters.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Accepts only the canonical form: the standard alphabet, the padding that the length needs
// and no other, and zero unused bits in the last symbol. Refusals:
//   "Invalid symbol {byte}, offset {offset}."       a byte outside the alphabet, or a "=" where
//                                                     none may stand
//   "Invalid input length: {length}"                 a final group of one symbol
//   "Invalid last symbol {byte}, offset {offset}."   unused low bits of the last symbol set
//   "Invalid padding"                                padding missing or short
// Bytes and offsets are decimal; offsets count from 0.
std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text);

}  // namespace velmora
