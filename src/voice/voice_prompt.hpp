#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The last line of the prompt: the reply is forced to open an answer object with its action.
inline constexpr std::string_view voice_answer_opening = "{\"action\": \"";

// The French few-shot prompt in ChatML form for one recognised sentence, with the allowed
// locomotive and block names; lines joined by line feeds, none after the last.
std::string build_voice_prompt(const std::vector<std::string>& locomotives, const std::vector<std::string>& blocks,
                               std::string_view sentence);

}  // namespace velmora
