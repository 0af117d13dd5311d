// The voice model runtime on a model of the published shape cut to 2 layers (so the figures
// scale by the layer count), against the same matrix products timed alone through OpenBLAS.
// Tokens per second of each pair, in one run; their ratio says how much of the runtime's
// time goes to the products.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "voice/matmul.hpp"
#include "voice/qwen2_model.hpp"

namespace velmora {
namespace {

// Together with reply_tokens this sizes the scratch buffers of Bench: products_alone takes at most
// 600 positions at a time, and cached plus new positions may reach 600 + 64 = 664.
constexpr std::size_t prompt_tokens = 600;
constexpr std::size_t reply_tokens = 64;

// The numbers depend on each other: 896 over 14 heads gives 64 values a head, 2 key/value heads
// make rows of 128, and 14 / 2 = 7 query heads share one of them. That 7 stands as a literal in
// products_alone, so a change to the head counts has to change it there too.
Qwen2Config published_shape() {
    Qwen2Config c;
    c.vocab_size = 151936;
    c.hidden_size = 896;
    c.intermediate_size = 4864;
    c.num_hidden_layers = 2;
    c.num_attention_heads = 14;
    c.num_key_value_heads = 2;
    c.max_position_embeddings = 32768;
    c.max_window_layers = 21;
    c.tie_word_embeddings = true;
    c.rope_theta = 1000000.0;
    c.rms_norm_eps = 1e-6;
    c.hidden_act = "silu";
    return c;
}

// The seed is taken by reference, so each tensor continues the sequence where the last one
// stopped, and every run gets the same weights.
FloatTensor random_tensor(std::vector<std::uint64_t> shape, std::uint32_t& seed, float base = 0.0f) {
    std::size_t count = 1;
    for (const auto d : shape) count *= d;
    auto values = std::make_shared<std::vector<float>>(count);
    for (float& v : *values) {
        // Unsigned arithmetic wraps at 2^32, which is the modulus of this generator.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Division by 2^24 gives
        // [0, 1), so the value lies within 0.05 of base: a shifted seed of 8388608 gives 0.5 and
        // so base itself.
        v = base + (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.1f;
    }
    // The raw pointer looks into the vector, so the shared pointer travels with it to keep the
    // storage alive.
    return {values->data(), count, std::move(shape), values, true};
}

// One instance serves all four benchmarks. The model and the bare products read the same weight
// memory, so both sides of a pair work on equal shapes and data.
struct Bench {
    Qwen2Config config = published_shape();
    std::unique_ptr<Qwen2Model> model;
    std::vector<std::uint32_t> prompt;
    std::vector<float> scratch_in, scratch_out, scores, keys, values;

    Bench() {
        std::uint32_t seed = 12345;
        const std::uint64_t h = config.hidden_size, kv = config.num_key_value_heads * config.head_dim(),
                            inner = config.intermediate_size;
        Qwen2Weights w;
        w.embed_tokens = random_tensor({config.vocab_size, h}, seed);
        for (std::uint64_t l = 0; l < config.num_hidden_layers; ++l) {
            // The reference holds only until the next emplace_back may move the layers, so it is
            // not used beyond this iteration.
            Qwen2LayerWeights& lw = w.layers.emplace_back();
            // The norm weights lie around 1, the other weights and the biases around 0.
            lw.input_norm = random_tensor({h}, seed, 1.0f);
            lw.q_weight = random_tensor({h, h}, seed);
            lw.q_bias = random_tensor({h}, seed);
            // Weight shapes are [outputs, inputs]: this one turns a row of 896 into a row of 128.
            lw.k_weight = random_tensor({kv, h}, seed);
            lw.k_bias = random_tensor({kv}, seed);
            lw.v_weight = random_tensor({kv, h}, seed);
            lw.v_bias = random_tensor({kv}, seed);
            lw.o_weight = random_tensor({h, h}, seed);
            lw.post_attention_norm = random_tensor({h}, seed, 1.0f);
            lw.gate_weight = random_tensor({inner, h}, seed);
            lw.up_weight = random_tensor({inner, h}, seed);
            lw.down_weight = random_tensor({h, inner}, seed);
        }
        w.final_norm = random_tensor({h}, seed, 1.0f);
        // The output matrix reuses the embedding's storage. A second one of 151936 x 896 floats
        // would take about 545 MB more.
        w.lm_head = w.embed_tokens;
        w.tied = true;
        model = std::make_unique<Qwen2Model>(config, std::move(w));
        for (std::size_t i = 0; i < prompt_tokens; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The remainder keeps each id below vocab_size, so it names an existing embedding row.
            prompt.push_back(seed % static_cast<std::uint32_t>(config.vocab_size));
        }
        // The widest output row is that of the vocabulary, 151936 against 4864. The widest input
        // row is inner, read by down_weight.
        const std::size_t widest = std::max<std::size_t>(inner, config.vocab_size);
        scratch_in.assign(prompt_tokens * inner, 0.01f);
        scratch_out.assign(prompt_tokens * widest, 0.0f);
        // Large enough for both uses: 600 x 600 scores in the prompt pass and 1 x 664 in the last
        // reply step.
        scores.assign(prompt_tokens * (prompt_tokens + reply_tokens), 0.0f);
        keys.assign((prompt_tokens + reply_tokens) * kv, 0.01f);
        values.assign((prompt_tokens + reply_tokens) * kv, 0.01f);
    }

    // The products of one pass over `count` positions after `start` cached ones, as the runtime
    // makes them: the projections, two attention products per head, the output row.
    void products_alone(std::size_t count, std::size_t start) {
        // The results mean nothing as numbers: the matmul_transposed calls read the same constant
        // input, and outputs overwrite one another in one buffer. Only the shapes and strides
        // matter to the timing.
        const std::size_t h = config.hidden_size, d = config.head_dim(), kv = config.num_key_value_heads * d,
                          inner = config.intermediate_size, length = start + count;
        float* in = scratch_in.data();
        float* out = scratch_out.data();
        for (std::size_t l = 0; l < config.num_hidden_layers; ++l) {
            const Qwen2LayerWeights& w = model->weights().layers[l];
            matmul_transposed(in, count, w.q_weight.data, h, h, out, 1.0f);
            matmul_transposed(in, count, w.k_weight.data, kv, h, out, 1.0f);
            matmul_transposed(in, count, w.v_weight.data, kv, h, out, 1.0f);
            // Head 9, for example, reads its queries from column 9 * 64 = 576 and its keys from
            // column (9 / 7) * 64 = 64. The strides 896 and 128 step to the same head in the next
            // position. The result is a count x length block of scores.
            for (std::size_t head = 0; head < config.num_attention_heads; ++head) {
                // Keys and values read as the cache lays them out: [position][kv head][d].
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(count), static_cast<int>(length),
                            static_cast<int>(d), 1.0f, in + head * d, static_cast<int>(h), keys.data() + (head / 7) * d,
                            static_cast<int>(kv), 0.0f, scores.data(), static_cast<int>(length));
                // Scores times values gives count x 64, written at the head's own columns with
                // stride 896, so the 14 heads fill one row side by side.
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(count), static_cast<int>(d),
                            static_cast<int>(length), 1.0f, scores.data(), static_cast<int>(length),
                            values.data() + (head / 7) * d, static_cast<int>(kv), 0.0f, out + head * d,
                            static_cast<int>(h));
            }
            matmul_transposed(in, count, w.o_weight.data, h, h, out, 1.0f);
            matmul_transposed(in, count, w.gate_weight.data, inner, h, out, 0.0f);
            matmul_transposed(in, count, w.up_weight.data, inner, h, out, 0.0f);
            matmul_transposed(in, count, w.down_weight.data, h, inner, out, 1.0f);
        }
        // One row only, whatever count is: the vocabulary product is made for a single position.
        matmul_transposed(in, 1, model->weights().lm_head.data, config.vocab_size, h, out, 0.0f);
        benchmark::DoNotOptimize(out[0]);
    }
};

// Built at the first call. Each benchmark calls this before its timing loop, so making the weights
// is not measured.
Bench& bench() {
    static Bench b;
    return b;
}

void BM_VoicePromptPass(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        // Without this the second iteration would begin at position 0 with the first one's
        // positions still cached.
        b.model->clear_cache();
        auto logits = b.model->forward(b.prompt, 0);
        benchmark::DoNotOptimize(logits);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * prompt_tokens));
}

void BM_VoicePromptPassProductsAlone(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) b.products_alone(prompt_tokens, 0);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * prompt_tokens));
}

void BM_VoiceGeneration(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        // The prompt pass has to fill the cache with 600 positions before each reply, but its time
        // belongs to the other benchmark.
        state.PauseTiming();
        b.model->clear_cache();
        auto first = b.model->forward(b.prompt, 0);
        state.ResumeTiming();
        std::uint32_t token = b.prompt.back();
        for (std::size_t step = 0; step < reply_tokens; ++step) {
            // The position is the number of tokens already cached: 600 at step 0, 663 at the last
            // step.
            auto logits = b.model->forward(std::span(&token, 1), prompt_tokens + step);
            benchmark::DoNotOptimize(logits);
            // The next id is counted up rather than picked from the logits, so no sampling is
            // timed. It wraps from 151935 to 0.
            token = (token + 1) % static_cast<std::uint32_t>(b.config.vocab_size);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * reply_tokens));
}

void BM_VoiceGenerationProductsAlone(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        // One new position over a growing length, 601 up to 664, as in the generation loop.
        for (std::size_t step = 0; step < reply_tokens; ++step) b.products_alone(1, prompt_tokens + step);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * reply_tokens));
}

// Wall-clock time is used because the CPU time of the calling thread would miss work done on other
// threads.
BENCHMARK(BM_VoicePromptPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VoicePromptPassProductsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VoiceGeneration)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VoiceGenerationProductsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
