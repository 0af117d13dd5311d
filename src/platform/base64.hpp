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
// The characters the text of `bytes` bytes takes, and the text written at `out` (which has room
// for them); returns the end of what was written.
std::size_t base64_length(std::size_t bytes);
char* base64_encode_to(char* out, std::span<const std::uint8_t> bytes);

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
