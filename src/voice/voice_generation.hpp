#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "voice/voice_state.hpp"

namespace velmora {

inline constexpr std::size_t voice_reply_token_limit = 64;

// A sentence whose prompt and longest reply would not fit in the model's context.
inline constexpr std::string_view voice_sentence_too_long_error = "voice.error.sentence_too_long";

// Runs the loaded model greedily on the prompt and answers the text it writes after it, with
// the answer opening put back in front when the model did not open a brace itself. Holds the
// model slot and then the tokenizer slot for the whole run. A prompt that leaves no room for
// the longest reply in the model's context is refused before it is run.
std::expected<std::string, std::string> generate_voice_reply(VoiceState& state, std::string_view prompt);

// The id of the greatest logit (the lowest id among equal ones).
std::uint32_t greatest_logit(std::span<const float> logits);

}  // namespace velmora
