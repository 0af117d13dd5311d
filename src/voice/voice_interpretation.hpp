#pragma once

// One recognised sentence to one voice command: the names of the project, the prompt, the
// model's reply, then the members the action allows with names corrected to the nearest
// allowed one.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/project.hpp"
#include "voice/voice_model_files.hpp"
#include "voice/voice_state.hpp"

namespace velmora {

// 1 - edit distance / the longer length, counted in code points; two empty texts score 1.
double levenshtein_similarity(std::string_view a, std::string_view b);

// The nearest name scoring at least 0.6 (the first of equals) replaces a string member that
// matches no name exactly; anything else stays as it is.
void correct_voice_name(nlohmann::json& command, const char* member, const std::vector<std::string>& names);

// Keeps the members that the command's action allows ("START", "SPEED"...). A command whose
// action is not a string keeps everything.
void filter_voice_members(nlohmann::json& command);

// The model's reply as the answer: unchanged when it is not JSON, compact JSON otherwise, an
// object filtered and corrected, its members in ascending key order.
std::string shape_voice_reply(const std::string& reply, const std::vector<std::string>& locomotives,
                              const std::vector<std::string>& blocks);

struct VoiceNames {
    std::vector<std::string> locomotives;
    std::vector<std::string> blocks;
};

// The locomotive and block names, in id order, copied under the project lock.
VoiceNames copy_voice_names(SharedProject& project);

// The command body: names, model (located, installed and loaded on first use), prompt,
// generation, shaping. Errors are plain texts.
std::expected<std::string, std::string> parse_voice_command(VoiceState& state, SharedProject& project,
                                                            std::string_view text,
                                                            const VoiceDirectories& directories);

}  // namespace velmora
