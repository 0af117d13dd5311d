/*
 * Drives reply generation with models whose next token is fixed in advance, so that each expected
 * text can be written out by hand. Three tests plan a chain of tokens after one shared prompt,
 * load that model from a temporary directory into a VoiceState and generate from it. Two others
 * put a scripted model straight into the state, to see which calls it receives and which errors
 * come through. The last one checks the choice of a token from its logits alone.
 */
#include "voice/voice_generation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "fixtures/voice_fixtures.hpp"
#include "voice/voice_prompt.hpp"

namespace velmora {
namespace {

using test::TempDir;

// Tokens of the planned replies, each its own vocabulary entry so that no chain repeats one.
const std::vector<std::string> reply_tokens{
    "START", "\", \"locomotive\": \"", "BB 67000", "\"}", "\n ", "{\"action\": \"STOP\", ",
    "\"locomotive\": \"X1234\"}", "a1", "b2", "c3", "TOGGLE", "\", \"turnout\": \"3", "<|im", "_end|>", "Autorail",
};

using test::PlannedModel;

const std::string prompt = build_voice_prompt({"BB67000", "X1234"}, {"Quai 1"}, "démarre la BB 67000");

// The directory is made first and lives until the return, so the files are there for the load. A
// load failure comes back the same way as a generation failure, and the caller's ASSERT prints
// either one.
std::expected<std::string, std::string> generate_with(const std::vector<std::string>& chain, bool loop = false) {
    TempDir dir;
    PlannedModel model(dir.path(), reply_tokens);
    model.plan(prompt, chain, loop);
    VoiceState state;
    if (auto loaded = load_voice_model(state, dir.path().string()); !loaded) return std::unexpected(loaded.error());
    return generate_voice_reply(state, prompt);
}

// The prompt ends inside an object, after {"action": ", so a model normally gives only the rest
// and the opening is put back in front. In the last case the marker is split over two tokens, so
// it can only be found in the joined text; the reply is cut there and stays without its closing
// brace.
TEST(VoiceGeneration, RepliesAsTheWholeAnswerObject) {
    const std::string opening(voice_answer_opening);
    const struct {
        const char* what;
        std::vector<std::string> chain;
        bool loop;
        std::string reply;
    } cases[] = {
        {"rest of the object: stops after the brace, opening put back",
         {"START", "\", \"locomotive\": \"", "BB 67000", "\"}", "a1", "b2"}, false,
         R"({"action": "START", "locomotive": "BB 67000"})"},
        {"a whole object after white space: trimmed, no second opening",
         {"\n ", "{\"action\": \"STOP\", ", "\"locomotive\": \"X1234\"}", "a1"}, false,
         R"({"action": "STOP", "locomotive": "X1234"})"},
        {"a special end-of-turn token is left out and does not stop",
         {"TOGGLE", "<|im_end|>", "\", \"turnout\": \"3", "\"}"}, false, R"({"action": "TOGGLE", "turnout": "3"})"},
        {"an end-of-turn marker spelt in text stops and is removed",
         {"START", "\", \"locomotive\": \"", "Autorail", "<|im", "_end|>", "a1"}, false,
         opening + R"(START", "locomotive": "Autorail)"},
    };
    for (const auto& c : cases) {
        const auto reply = generate_with(c.chain, c.loop);
        ASSERT_TRUE(reply) << c.what << ": " << reply.error();
        EXPECT_EQ(*reply, c.reply) << c.what;
    }
}

TEST(VoiceGeneration, AModelThatNeverClosesStopsAfterSixtyFourTokens) {
    const auto reply = generate_with({"a1", "b2", "c3"}, true);
    ASSERT_TRUE(reply) << reply.error();
    std::string expected(voice_answer_opening);
    // With the limit at 64, the looping chain gives 21 full rounds of a1b2c3 and one more a1.
    for (std::size_t i = 0; i < voice_reply_token_limit; ++i) expected += std::array{"a1", "b2", "c3"}[i % 3];
    EXPECT_EQ(*reply, expected);
}

TEST(VoiceGeneration, TheSamePromptTwiceAnswersTheSameText) {
    TempDir dir;
    PlannedModel model(dir.path(), reply_tokens);
    model.plan(prompt, {"START", "\", \"locomotive\": \"", "BB 67000", "\"}"});
    VoiceState state;
    ASSERT_TRUE(load_voice_model(state, dir.path().string()));
    const auto first = generate_voice_reply(state, prompt);
    ASSERT_TRUE(first);
    // Compares the two results whole, so a second call that fails, or that still sees the first
    // one's tokens, does not pass.
    EXPECT_EQ(generate_voice_reply(state, prompt), first);
}

// Records how it is driven; answers a scripted token per call, or fails on a given call.
class ScriptedModel final : public CausalLanguageModel {
public:
    // The script must not be empty and its ids must be below the vocabulary size, since both are
    // used as indexes unchecked. The fail_at value counts entries in calls, clears included: after
    // one clear, 1 is the first forward.
    ScriptedModel(std::vector<std::uint32_t> script, std::size_t vocabulary, std::size_t fail_at = SIZE_MAX)
        : script_(std::move(script)), vocabulary_(vocabulary), fail_at_(fail_at) {}

    void clear_cache() override { calls.push_back("clear"); }
    std::expected<std::vector<float>, std::string> forward(std::span<const std::uint32_t> tokens, std::size_t start) override {
        calls.push_back(std::to_string(tokens.size()) + "@" + std::to_string(start));
        if (calls.size() - 1 == fail_at_) return std::unexpected(std::string("device lost"));
        std::vector<float> logits(vocabulary_, 0.0f);
        // The last id repeats once the script has run out. A cleared cache does not rewind the
        // script.
        logits[script_[std::min(step_++, script_.size() - 1)]] = 1.0f;
        return logits;
    }

    std::vector<std::string> calls;

private:
    std::vector<std::uint32_t> script_;
    std::size_t vocabulary_;
    std::size_t fail_at_;
    std::size_t step_ = 0;
};

TEST(VoiceGeneration, PromptRunsOnceFromAClearedCacheThenOneTokenPerStep) {
    TempDir dir;
    PlannedModel planned(dir.path(), reply_tokens);
    VoiceState state;
    state.tokenizer = std::make_unique<Tokenizer>(planned.tokenizer());
    const std::size_t n = planned.tokenizer().encode("ab")->size();
    auto scripted = std::make_unique<ScriptedModel>(
        std::vector<std::uint32_t>{planned.id("START"), planned.id("\", \"locomotive\": \""), planned.id("\"}")}, 400);
    // The state takes ownership below; this pointer keeps the recorded calls within reach.
    ScriptedModel* model = scripted.get();
    state.model = std::move(scripted);
    const auto reply = generate_voice_reply(state, "ab");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, R"({"action": "START", "locomotive": ""})");
    // The n prompt tokens go in at position 0 and yield START. START goes in alone at n, the
    // locomotive member at n + 1, and that yields the closing brace, which ends the reply and is
    // never fed back.
    EXPECT_EQ(model->calls, (std::vector<std::string>{"clear", std::to_string(n) + "@0", "1@" + std::to_string(n),
                                                      "1@" + std::to_string(n + 1)}));
}

TEST(VoiceGeneration, FailuresAreTheComponentsOwnTextsAndReleaseTheSlots) {
    VoiceState state;
    EXPECT_EQ(generate_voice_reply(state, "x"), std::unexpected(std::string("Model not loaded")));
    // This model also shows that the missing tokenizer is noticed before the model is touched. A
    // clear made in that call would push the next forward to entry 2, past the failing entry 1,
    // and "device lost" would not appear.
    state.model = std::make_unique<ScriptedModel>(std::vector<std::uint32_t>{1}, 400, 1);
    EXPECT_EQ(generate_voice_reply(state, "x"), std::unexpected(std::string("Tokenizer not loaded")));
    TempDir dir;
    PlannedModel planned(dir.path(), reply_tokens);
    state.tokenizer = std::make_unique<Tokenizer>(planned.tokenizer());
    EXPECT_EQ(generate_voice_reply(state, "x"), std::unexpected(std::string("device lost")));
    EXPECT_TRUE(state.model_mutex.try_lock());
    state.model_mutex.unlock();
    EXPECT_TRUE(state.tokenizer_mutex.try_lock());
    state.tokenizer_mutex.unlock();
}

TEST(VoiceGeneration, GreatestLogitPrefersTheLowestIdAmongEquals) {
    EXPECT_EQ(greatest_logit(std::vector<float>{0.5f, 2.0f, 2.0f, -1.0f}), 1u);
    // No comparison with NaN is true, so a search that simply starts from the first element would
    // stay at 0 here.
    EXPECT_EQ(greatest_logit(std::vector<float>{NAN, -3.0f, NAN}), 1u);
}

}  // namespace
}  // namespace velmora
