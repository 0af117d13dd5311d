/*
 * Checks the Qwen2 model against an independent reference fed with the same random tensors, and
 * tests the config reader, the config check and the rotary helpers on their own. The fixture
 * writes tensors to a safetensors file, opens it and builds a model, whose logits are then
 * compared with the reference or with another run. The model caches positions between calls, so a
 * call passes its new tokens together with the count of positions already cached, and the tests
 * clear the cache before they start again at position 0. The reference keeps no state between
 * calls and takes the whole prefix instead.
 */
#include "voice/qwen2_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "fixtures/voice_fixtures.hpp"

namespace velmora {
namespace {

using test::NamedTensor;
using test::random_qwen2_tensors;
using test::TempDir;
using test::tiny_qwen2_config;

// The model written out once more from the formulas, in double precision, recomputing every
// position from scratch: no cache, no BLAS, no shared helper.
class ReferenceQwen2 {
public:
    // Widening float to double is exact, so both models start from the same weights. Shapes are
    // not kept; matvec works out the row count from the sizes.
    ReferenceQwen2(const Qwen2Config& c, const std::vector<NamedTensor>& tensors) : c_(c) {
        for (const auto& t : tensors) w_[t.name] = std::vector<double>(t.values.begin(), t.values.end());
    }

    // Returns the logits of the last position only. The list must not be empty, because x.back()
    // is read at the end, and each id must be below the vocabulary size, because row does not
    // check it.
    std::vector<double> logits(const std::vector<std::uint32_t>& tokens) const {
        const std::size_t h = c_.hidden_size, d = c_.head_dim(), nh = c_.num_attention_heads,
                          nkv = c_.num_key_value_heads, n = tokens.size();
        std::vector<std::vector<double>> x(n);
        for (std::size_t t = 0; t < n; ++t) x[t] = row(w("model.embed_tokens.weight"), tokens[t], h);
        for (std::size_t l = 0; l < c_.num_hidden_layers; ++l) {
            const std::string p = "model.layers." + std::to_string(l) + ".";
            std::vector<std::vector<double>> q(n), k(n), v(n);
            // Queries, keys and values of all positions are taken before the next loop overwrites
            // x[t], so attention reads the layer's input and not a half-updated state.
            for (std::size_t t = 0; t < n; ++t) {
                const auto a = norm(x[t], w(p + "input_layernorm.weight"));
                q[t] = add(matvec(w(p + "self_attn.q_proj.weight"), a), w(p + "self_attn.q_proj.bias"));
                k[t] = add(matvec(w(p + "self_attn.k_proj.weight"), a), w(p + "self_attn.k_proj.bias"));
                v[t] = add(matvec(w(p + "self_attn.v_proj.weight"), a), w(p + "self_attn.v_proj.bias"));
                // Queries and keys are rotated and values are not, so position affects the
                // attention scores but not what is summed. Keys have nkv heads, which may be fewer
                // than nh.
                for (std::size_t head = 0; head < nh; ++head) rope(q[t], head * d, d, t);
                for (std::size_t head = 0; head < nkv; ++head) rope(k[t], head * d, d, t);
            }
            const bool windowed = c_.use_sliding_window && c_.sliding_window > 0 && l >= c_.max_window_layers;
            for (std::size_t t = 0; t < n; ++t) {
                std::vector<double> out(h, 0.0);
                for (std::size_t head = 0; head < nh; ++head) {
                    // Consecutive query heads share one key-value head: with 4 heads and 2
                    // key-value heads, heads 0 and 1 use 0, heads 2 and 3 use 1.
                    const std::size_t kvh = head / (nh / nkv);
                    std::vector<double> scores;
                    std::vector<std::size_t> keys;
                    for (std::size_t j = 0; j <= t; ++j) {
                        // The window counts the current position: with a window of 3 and t = 4, j
                        // = 2, 3 and 4 stay. The case j = t always passes, as windowed implies a
                        // window above 0, so scores is never empty when its maximum is taken.
                        if (windowed && t - j >= c_.sliding_window) continue;
                        double s = 0;
                        for (std::size_t i = 0; i < d; ++i) s += q[t][head * d + i] * k[j][kvh * d + i];
                        scores.push_back(s / std::sqrt(static_cast<double>(d)));
                        keys.push_back(j);
                    }
                    // Subtracting the maximum leaves the softmax unchanged but makes the largest
                    // exponent 0, so exp cannot overflow and the sum is at least 1.
                    const double max = *std::max_element(scores.begin(), scores.end());
                    double sum = 0;
                    // The inner assignment replaces each score by its exponential while the sum is
                    // built; the division by the sum follows below.
                    for (double& s : scores) sum += (s = std::exp(s - max));
                    for (std::size_t m = 0; m < keys.size(); ++m) {
                        // scores is indexed by m but the values by keys[m], because skipped
                        // positions make the two differ once a window applies.
                        for (std::size_t i = 0; i < d; ++i) out[head * d + i] += scores[m] / sum * v[keys[m]][kvh * d + i];
                    }
                }
                x[t] = add(x[t], matvec(w(p + "self_attn.o_proj.weight"), out));
            }
            for (std::size_t t = 0; t < n; ++t) {
                const auto m = norm(x[t], w(p + "post_attention_layernorm.weight"));
                auto g = matvec(w(p + "mlp.gate_proj.weight"), m);
                const auto u = matvec(w(p + "mlp.up_proj.weight"), m);
                // The gate passes through g * sigmoid(g) before it scales u: a gate of 1 becomes
                // about 0.731, a gate of 0 stays 0.
                for (std::size_t i = 0; i < g.size(); ++i) g[i] = g[i] / (1 + std::exp(-g[i])) * u[i];
                x[t] = add(x[t], matvec(w(p + "mlp.down_proj.weight"), g));
            }
        }
        const auto last = norm(x.back(), w("model.norm.weight"));
        // Without an lm_head tensor the embedding table serves as the output matrix, one row per
        // vocabulary entry.
        return matvec(w_.contains("lm_head.weight") ? w("lm_head.weight") : w("model.embed_tokens.weight"), last);
    }

private:
    // at() throws on an unknown name, so a misspelt tensor name stops the test rather than
    // yielding an empty weight.
    const std::vector<double>& w(const std::string& name) const { return w_.at(name); }
    static std::vector<double> row(const std::vector<double>& m, std::size_t r, std::size_t width) {
        return {m.begin() + static_cast<std::ptrdiff_t>(r * width), m.begin() + static_cast<std::ptrdiff_t>((r + 1) * width)};
    }
    static std::vector<double> matvec(const std::vector<double>& m, const std::vector<double>& x) {
        // Matrices are row-major and the width is that of x: 1536 values times a vector of 32 give
        // 48 results.
        std::vector<double> y(m.size() / x.size(), 0.0);
        for (std::size_t r = 0; r < y.size(); ++r) {
            for (std::size_t i = 0; i < x.size(); ++i) y[r] += m[r * x.size() + i] * x[i];
        }
        return y;
    }
    static std::vector<double> add(std::vector<double> a, const std::vector<double>& b) {
        for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
        return a;
    }
    // Divides by the root mean square without subtracting a mean. The epsilon belongs inside the
    // root; for x = (3, 4) the mean square is 12.5, so both are divided by about 3.54 and then
    // scaled by the weight.
    std::vector<double> norm(const std::vector<double>& x, const std::vector<double>& weight) const {
        double ms = 0;
        for (const double v : x) ms += v * v;
        ms /= static_cast<double>(x.size());
        std::vector<double> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] / std::sqrt(ms + c_.rms_norm_eps) * weight[i];
        return y;
    }
    // Rotates entry j together with entry j + d/2 by an angle that grows with the position, so
    // position 0 leaves the head unchanged. The head size d must be even for the halves to pair
    // up.
    void rope(std::vector<double>& vec, std::size_t offset, std::size_t d, std::size_t position) const {
        for (std::size_t j = 0; j < d / 2; ++j) {
            const double angle = static_cast<double>(position) * std::pow(c_.rope_theta, -2.0 * static_cast<double>(j) / static_cast<double>(d));
            // Both entries are read before either is written, since each result needs both old
            // values.
            const double a = vec[offset + j], b = vec[offset + j + d / 2];
            vec[offset + j] = a * std::cos(angle) - b * std::sin(angle);
            vec[offset + j + d / 2] = b * std::cos(angle) + a * std::sin(angle);
        }
    }

    Qwen2Config c_;
    std::map<std::string, std::vector<double>> w_;
};

class Qwen2ModelTest : public ::testing::Test {
protected:
    // Returns null when the build fails, after recording the failure, so callers assert on the
    // pointer first. The SafetensorsFile ends with this function while the model goes on being
    // used, so the model itself has to keep alive whatever it still reads from the mapping.
    std::unique_ptr<Qwen2Model> load(const Qwen2Config& config, const std::vector<NamedTensor>& tensors) {
        // A directory per model keeps a second load from overwriting the file behind a model that
        // is still in use.
        const auto dir = tmp.path() / std::to_string(models++);
        test::write_qwen2_model(dir, config, tensors);
        auto file = SafetensorsFile::open((dir / "model.safetensors").string());
        EXPECT_TRUE(file) << (file ? "" : file.error());
        auto model = Qwen2Model::build(config, *file);
        EXPECT_TRUE(model) << (model ? "" : model.error());
        return model ? std::move(*model) : nullptr;
    }

    // start is the number of positions the cache already holds. A refused call records a failure
    // and yields an empty vector, which the size checks in the callers then catch.
    static std::vector<float> run(Qwen2Model& model, const std::vector<std::uint32_t>& tokens, std::size_t start = 0) {
        auto logits = model.forward(std::span(tokens), start);
        EXPECT_TRUE(logits) << (logits ? "" : logits.error());
        return logits ? *logits : std::vector<float>{};
    }

    // The tolerance is relative but never below 1e-4: a wanted 0.2 allows 1e-4, a wanted 30 allows
    // 3e-3. The sizes are asserted first so that the loop stays within both vectors.
    static void expect_close(const std::vector<float>& got, const std::vector<double>& want, const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_NEAR(got[i], want[i], 1e-4 * std::max(1.0, std::abs(want[i]))) << what << " logit " << i;
        }
    }

    TempDir tmp;
    int models = 0;
    // Holds both ends of the id range, 0 and 63, and one id twice in a row, where only the
    // position tells the two apart.
    const std::vector<std::uint32_t> tokens{5, 17, 3, 42, 42, 0, 63, 28, 11};
};

TEST_F(Qwen2ModelTest, PromptPassAndEachStepMatchTheDoublePrecisionReference) {
    for (const bool windowed : {false, true}) {
        Qwen2Config config = tiny_qwen2_config();
        if (windowed) {
            config.use_sliding_window = true;
            // Shorter than the prompt of 5, so the window already cuts off positions in the prompt
            // pass and not just in the later steps.
            config.sliding_window = 3;
            config.max_window_layers = 1;  // the second layer only
        }
        const auto tensors = random_qwen2_tensors(config, 7, false);
        const ReferenceQwen2 reference(config, tensors);
        auto model = load(config, tensors);
        ASSERT_TRUE(model);
        const std::vector<std::uint32_t> prompt(tokens.begin(), tokens.begin() + 5);
        expect_close(run(*model, prompt), reference.logits(prompt), "prompt");
        for (std::size_t n = 5; n < tokens.size(); ++n) {
            const std::vector<std::uint32_t> prefix(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(n) + 1);
            // The model gets one token and the reference the whole prefix: at n = 5 that is token
            // 5 on top of 5 cached positions against tokens 0 to 5.
            expect_close(run(*model, {tokens[n]}, n), reference.logits(prefix), "step " + std::to_string(n));
        }
    }
}

TEST_F(Qwen2ModelTest, PromptThenStepEqualsTheLongerPromptAndAClearedCacheStartsAfresh) {
    const Qwen2Config config = tiny_qwen2_config();
    auto model = load(config, random_qwen2_tensors(config, 11, false));
    ASSERT_TRUE(model);
    const std::vector<std::uint32_t> head(tokens.begin(), tokens.end() - 1);
    // Run for its effect on the cache; the 8 positions it leaves are what the next call builds on.
    run(*model, head);
    const auto stepped = run(*model, {tokens.back()}, head.size());
    EXPECT_EQ(model->cached_positions(), tokens.size());
    model->clear_cache();
    const auto whole = run(*model, tokens);
    ASSERT_EQ(stepped.size(), whole.size());
    // One long pass and a pass plus a step may round differently, hence a tolerance here, while
    // the repeated identical pass below must match exactly.
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(stepped[i], whole[i], 1e-5) << i;
    model->clear_cache();
    EXPECT_EQ(run(*model, tokens), whole);
}

TEST_F(Qwen2ModelTest, WithoutLmHeadTheEmbeddingsProjectTheOutput) {
    const Qwen2Config config = tiny_qwen2_config();
    auto tied_tensors = random_qwen2_tensors(config, 3, true);
    auto untied_tensors = tied_tensors;
    // front() is used as the embedding table, so the test depends on the fixture listing that
    // tensor first.
    untied_tensors.push_back({"lm_head.weight", {config.vocab_size, config.hidden_size}, tied_tensors.front().values});
    auto tied = load(config, tied_tensors);
    auto untied = load(config, untied_tensors);
    ASSERT_TRUE(tied && untied);
    EXPECT_TRUE(tied->weights().tied);
    // Compares addresses, not values: the tied model must share one buffer rather than hold a
    // second copy.
    EXPECT_EQ(tied->weights().lm_head.data, tied->weights().embed_tokens.data);
    EXPECT_EQ(run(*tied, tokens), run(*untied, tokens));
}

TEST_F(Qwen2ModelTest, HalfPrecisionFilesGiveTheSameLogitsAsTheFloatFile) {
    const Qwen2Config config = tiny_qwen2_config();
    const auto f32 = random_qwen2_tensors(config, 5, false);
    auto model = load(config, f32);
    ASSERT_TRUE(model);
    // Float weights stay in the mapped file; converted ones get buffers of their own.
    EXPECT_FALSE(model->weights().embed_tokens.copied);
    const auto expected = run(*model, tokens);
    for (const char* dtype : {"F16", "BF16"}) {
        auto converted = f32;
        // Only the type label changes; the values stay floats and are encoded when the file is
        // written. The exact comparison below therefore needs fixture values that both F16 and
        // BF16 can hold without rounding.
        for (auto& t : converted) t.dtype = dtype;
        auto half = load(config, converted);
        ASSERT_TRUE(half) << dtype;
        EXPECT_TRUE(half->weights().embed_tokens.copied);
        EXPECT_EQ(run(*half, tokens), expected) << dtype;
    }
}

TEST_F(Qwen2ModelTest, InputOutsideTheVocabularyOrOffTheCacheIsRefused) {
    const Qwen2Config config = tiny_qwen2_config();
    auto model = load(config, random_qwen2_tensors(config, 1, true));
    ASSERT_TRUE(model);
    // The valid id comes first, so a check of the first id alone would not be enough.
    const std::vector<std::uint32_t> outside{1, 64};
    EXPECT_FALSE(model->forward(std::span(outside), 0));
    const std::vector<std::uint32_t> one{1};
    // Claims 3 cached positions while no pass has succeeded yet. The last call in this test shows
    // that the refusals leave the model usable.
    EXPECT_FALSE(model->forward(std::span(one), 3));
    EXPECT_FALSE(model->forward(std::span<const std::uint32_t>(), 0));
    EXPECT_TRUE(model->forward(std::span(one), 0));
}

// With head size 4, entry 0 pairs with entry 2. Rotating (1, 0, 0, 0) by 1 radian puts cos 1,
// about 0.540, in entry 0 and sin 1, about 0.841, in entry 2; pairing neighbours would put the
// sine in entry 1. The second frequency is 10000^(-2/4) = 0.01.
TEST(Rope, RotatesHalvesNotNeighbours) {
    const auto inv = rope_inverse_frequencies(4, 10000.0);
    ASSERT_EQ(inv.size(), 2u);
    EXPECT_DOUBLE_EQ(inv[0], 1.0);
    EXPECT_DOUBLE_EQ(inv[1], 0.01);
    float head[4] = {1, 0, 0, 0};
    apply_rope(head, 4, inv.data(), 1);
    EXPECT_FLOAT_EQ(head[0], static_cast<float>(std::cos(1.0)));
    EXPECT_FLOAT_EQ(head[1], 0.0f);
    EXPECT_FLOAT_EQ(head[2], static_cast<float>(std::sin(1.0)));
    EXPECT_FLOAT_EQ(head[3], 0.0f);
}

TEST(Qwen2Config, ReadsEveryMemberAndDefaultsTheSlidingWindow) {
    const Qwen2Config config = tiny_qwen2_config();
    EXPECT_EQ(read_qwen2_config(qwen2_config_json(config)), config);
    for (const bool absent : {true, false}) {
        auto json = qwen2_config_json(config);
        json["sliding_window"] = 4096;
        // The member is set beforehand so that there is something to erase. An absent member and a
        // null one must both read as 0, which the reference treats as no window.
        if (absent) json.erase("sliding_window"); else json["sliding_window"] = nullptr;
        const auto read = read_qwen2_config(json);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->sliding_window, 0u);
    }
    auto without_act = qwen2_config_json(config);
    without_act.erase("hidden_act");
    EXPECT_EQ(read_qwen2_config(without_act).error(), "config.json: missing member \"hidden_act\"");
    auto wrong_kind = qwen2_config_json(config);
    wrong_kind["num_hidden_layers"] = -2;
    EXPECT_EQ(read_qwen2_config(wrong_kind).error(), "config.json: member \"num_hidden_layers\" is not an unsigned integer");
}

TEST(Qwen2Config, ShapesTheRuntimeCannotRunAreRefused) {
    // Each row spoils one member of a fresh valid config, so the message can be tied to that
    // change. With 32 heads on a hidden size of 32 the head size is 1, which divides evenly but
    // has no halves for the rotation.
    const struct {
        void (*change)(Qwen2Config&);
        const char* message;
    } cases[] = {
        {[](Qwen2Config& c) { c.hidden_act = "gelu"; }, "activation \"gelu\""},
        {[](Qwen2Config& c) { c.num_attention_heads = 5; }, "heads do not divide the hidden size"},
        {[](Qwen2Config& c) { c.num_key_value_heads = 3; }, "key-value heads do not divide"},
        {[](Qwen2Config& c) { c.num_attention_heads = 32; }, "head size is odd"},
        {[](Qwen2Config& c) { c.vocab_size = 0; }, "\"vocab_size\" is 0"},
    };
    for (const auto& c : cases) {
        Qwen2Config config = tiny_qwen2_config();
        c.change(config);
        const auto r = check_qwen2_config(config);
        ASSERT_FALSE(r) << c.message;
        EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
    }
}

}  // namespace
}  // namespace velmora
