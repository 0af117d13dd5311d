/*
 * Answers a prompt by greedy decoding: the encoded prompt goes through the model once in full,
 * then each chosen token is fed back until the decoded text looks finished or the token limit is
 * reached. The model lock is taken before the tokenizer lock, and both stay held until the shaped
 * text is returned. A reply cut off by the limit is shaped and returned like a finished one.
 */
#include "voice/voice_generation.hpp"

#include <cmath>
#include <vector>

#include "platform/utf8.hpp"
#include "voice/voice_prompt.hpp"

namespace velmora {

namespace {

constexpr std::string_view end_of_turn = "<|im_end|>";
constexpr std::string_view end_of_text = "<|endoftext|>";

void remove_all(std::string& text, std::string_view what) {
    // The search resumes at the place of the erased copy, so adjacent copies go too; an empty what
    // would loop forever.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

bool reply_finished(const std::string& text) {
    return text.find(end_of_turn) != std::string::npos || trim_white_space(text).ends_with('}');
}

std::string shape_reply(std::string text) {
    remove_all(text, end_of_turn);
    remove_all(text, end_of_text);
    std::string reply(trim_white_space(text));
    if (reply.empty() || !reply.starts_with('{')) reply.insert(0, voice_answer_opening);
    return reply;
}

}  // namespace

std::uint32_t greatest_logit(std::span<const float> logits) {
    std::uint32_t best = 0;
    float best_value = -INFINITY;
    bool found = false;
    for (std::size_t i = 0; i < logits.size(); ++i) {
        // A NaN in front would otherwise be taken as the first best, and no later value compares
        // greater than it. {NaN, 2, 5, 5} gives 2; an empty or all-NaN row gives 0.
        if (std::isnan(logits[i])) continue;
        if (!found || logits[i] > best_value) {
            best = static_cast<std::uint32_t>(i);
            best_value = logits[i];
            found = true;
        }
    }
    return best;
}

std::expected<std::string, std::string> generate_voice_reply(VoiceState& state, std::string_view prompt) {
    std::lock_guard model_lock(state.model_mutex);
    if (!state.model) return std::unexpected(std::string("Model not loaded"));
    std::lock_guard tokenizer_lock(state.tokenizer_mutex);
    if (!state.tokenizer) return std::unexpected(std::string("Tokenizer not loaded"));
    CausalLanguageModel& model = *state.model;
    const Tokenizer& tokenizer = *state.tokenizer;

    auto encoded = tokenizer.encode(prompt);
    if (!encoded) return std::unexpected(encoded.error());
    std::vector<std::uint32_t> tokens = std::move(*encoded);
    const std::size_t prompt_length = tokens.size();
    // Past its context the model reads positions it was never made for, and the attention of a
    // whole book would ask for more memory than there is.
    const std::size_t context = model.context_length();
    // The first test keeps the unsigned subtraction from wrapping. With a context of 2048, a
    // prompt of 1984 tokens passes and one of 1985 is refused.
    if (context < voice_reply_token_limit || prompt_length > context - voice_reply_token_limit) {
        return std::unexpected(std::string(voice_sentence_too_long_error));
    }

    model.clear_cache();
    std::string text;
    for (std::size_t step = 0; step < voice_reply_token_limit; ++step) {
        // After a prompt of 10 tokens, step 1 feeds one token at position 10; the earlier ones are
        // left to the model's cache, hence the clearing before the loop.
        const std::size_t start = step == 0 ? 0 : tokens.size() - 1;
        const std::span<const std::uint32_t> input(tokens.data() + start, tokens.size() - start);
        auto logits = model.forward(input, start);
        if (!logits) return std::unexpected(logits.error());
        tokens.push_back(greatest_logit(*logits));
        const std::span<const std::uint32_t> generated(tokens.data() + prompt_length, tokens.size() - prompt_length);
        // The whole reply is decoded again because one character's bytes can be spread over two
        // tokens.
        text = tokenizer.decode(generated, true);
        if (reply_finished(text)) break;
    }
    return shape_reply(std::move(text));
}

}  // namespace velmora
