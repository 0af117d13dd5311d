/*
 * Turns a sentence into a JSON command: it copies the project's names, makes sure a model is
 * loaded, has the reply generated, and then drops members the action does not use and pulls
 * misspelt names to the nearest known one. The same copy of the names goes into the prompt and
 * into the correction, so a rename during the run does not set the two against each other.
 */
#include "voice/voice_interpretation.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <mutex>

#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "platform/utf8.hpp"
#include "voice/voice_generation.hpp"
#include "voice/voice_prompt.hpp"

namespace velmora {

namespace {

constexpr double minimum_similarity = 0.6;

struct ActionMembers {
    std::string_view action;
    std::initializer_list<std::string_view> members;
};

// An initializer_list only refers to its elements. The table is static, so a list copied out of it
// stays valid after the call.
const std::array<ActionMembers, 5>& action_members() {
    static const std::array<ActionMembers, 5> table{{
        {"START", {"action", "locomotive"}},
        {"STOP", {"action", "locomotive"}},
        {"SPEED", {"action", "locomotive", "speed"}},
        {"TOGGLE", {"action", "turnout"}},
        {"TRAVEL", {"action", "locomotive", "block"}},
    }};
    return table;
}

std::string compact(const nlohmann::json& value) {
    std::string out;
    JsonWriter(out).value(value);
    return out;
}

// Levenshtein distance with two rows instead of a full table: while row i is filled, previous[j]
// is the cost of turning the first i - 1 characters of a into the first j of b.
std::size_t edit_distance(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // The swap leaves the last finished row in previous. With an empty a the loop does not run,
    // and the starting row gives b.size(), one insertion per character.
    return previous[b.size()];
}

template <class Map>
std::vector<std::string> names_in_id_order(const Map& table) {
    std::vector<std::string> names;
    // The result of find is used unchecked because the ids come from the same table; the caller
    // must keep the table from changing meanwhile.
    for (const auto id : table.sorted_ids()) names.push_back(table.find(id)->name);
    return names;
}

}  // namespace

double levenshtein_similarity(std::string_view a, std::string_view b) {
    const auto ca = utf8_code_points(a);
    const auto cb = utf8_code_points(b);
    const std::size_t longer = std::max(ca.size(), cb.size());
    // Two empty texts would divide zero by zero below. Otherwise "Berta" against "Bertha" is one
    // edit over six characters, about 0.83.
    if (longer == 0) return 1.0;
    return 1.0 - static_cast<double>(edit_distance(ca, cb)) / static_cast<double>(longer);
}

void correct_voice_name(nlohmann::json& command, const char* member, const std::vector<std::string>& names) {
    const auto it = command.find(member);
    if (it == command.end() || !it->is_string() || names.empty()) return;
    const std::string& value = it->get_ref<const std::string&>();
    // An exact match anywhere in the list wins before any scoring, so a valid name is not swapped
    // for a similar one.
    if (std::find(names.begin(), names.end(), value) != names.end()) return;
    double best = 0;
    const std::string* candidate = nullptr;
    for (const std::string& name : names) {
        const double score = levenshtein_similarity(value, name);
        // The limit is inclusive: two edits in five characters score 0.6 and are corrected, three
        // score 0.4 and leave the value alone. Case counts as a difference, so "ice" against "ICE"
        // scores 0.
        if (score > best && score >= minimum_similarity) {
            best = score;
            candidate = &name;
        }
    }
    if (candidate != nullptr) *it = *candidate;
}

void filter_voice_members(nlohmann::json& command) {
    const auto action = command.find("action");
    if (action == command.end() || !action->is_string()) return;
    const std::string& name = action->get_ref<const std::string&>();
    // An action that is not in the table keeps this default, so the command shrinks to its action
    // alone.
    std::initializer_list<std::string_view> kept = {"action"};
    for (const auto& entry : action_members()) {
        if (entry.action == name) kept = entry.members;
    }
    for (auto it = command.begin(); it != command.end();) {
        if (std::find(kept.begin(), kept.end(), it.key()) == kept.end()) {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns. A
            // "STOP" command with a speed loses the speed here.
            it = command.erase(it);
        } else {
            ++it;
        }
    }
}

std::string shape_voice_reply(const std::string& reply, const std::vector<std::string>& locomotives,
                              const std::vector<std::string>& blocks) {
    auto value = parse_json(reply);
    if (!value) return reply;
    if (!value->is_object()) return compact(*value);
    filter_voice_members(*value);
    correct_voice_name(*value, "locomotive", locomotives);
    correct_voice_name(*value, "block", blocks);
    return compact(*value);
}

VoiceNames copy_voice_names(SharedProject& shared) {
    // The lock covers just the copying, so the project is not held while the model is loaded or
    // run.
    std::lock_guard lock(shared.mutex);
    return {names_in_id_order(shared.project.locomotives), names_in_id_order(shared.project.infra.blocks)};
}

std::expected<std::string, std::string> parse_voice_command(VoiceState& state, SharedProject& project,
                                                            std::string_view text,
                                                            const VoiceDirectories& directories) {
    const VoiceNames names = copy_voice_names(project);
    // This check does not hold the slots for the run; generate_voice_reply looks at them again
    // under its locks and returns an error if one is empty.
    if (!state.model_loaded()) {
        auto directory = locate_voice_model(directories);
        // Two different failures: an error here means the search itself failed, such as a pending
        // archive that would not install, while an empty optional means that no place holds a
        // model.
        if (!directory) return std::unexpected(directory.error());
        if (!*directory) return std::unexpected(std::string("voice.error.model_missing"));
        if (auto loaded = load_voice_model(state, (*directory)->string()); !loaded) {
            return std::unexpected(loaded.error());
        }
    }
    const std::string prompt = build_voice_prompt(names.locomotives, names.blocks, text);
    auto reply = generate_voice_reply(state, prompt);
    if (!reply) return std::unexpected(reply.error());
    return shape_voice_reply(*reply, names.locomotives, names.blocks);
}

}  // namespace velmora
