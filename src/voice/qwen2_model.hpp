#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "voice/causal_lm.hpp"
#include "voice/qwen2_config.hpp"
#include "voice/safetensors.hpp"

namespace velmora {

struct Qwen2LayerWeights {
    FloatTensor input_norm, post_attention_norm;
    FloatTensor q_weight, q_bias, k_weight, k_bias, v_weight, v_bias, o_weight;
    FloatTensor gate_weight, up_weight, down_weight;
};

struct Qwen2Weights {
    FloatTensor embed_tokens;
    std::vector<Qwen2LayerWeights> layers;
    FloatTensor final_norm;
    FloatTensor lm_head;  // the embedding matrix itself when the file has no "lm_head.weight"
    bool tied = false;
};

// Checks the configuration that the runtime can run (SiLU, heads that divide the width...).
std::expected<void, std::string> check_qwen2_config(const Qwen2Config& config);

// Every tensor of the model, checked for presence and shape, read as 32-bit floats.
std::expected<Qwen2Weights, std::string> read_qwen2_weights(const Qwen2Config& config, const SafetensorsFile& file);

// The Qwen2 decoder on the CPU: RMS norms, grouped-query attention with rotary positions
// (rotate-half pairing) and biased q/k/v projections, a SiLU-gated feed-forward block. The
// matrix products go to BLAS; weights stay where the loader put them.
class Qwen2Model final : public CausalLanguageModel {
public:
    static std::expected<std::unique_ptr<Qwen2Model>, std::string> build(const Qwen2Config& config,
                                                                          const SafetensorsFile& file);
    Qwen2Model(Qwen2Config config, Qwen2Weights weights);

    void clear_cache() override;
    std::expected<std::vector<float>, std::string> forward(std::span<const std::uint32_t> tokens,
                                                           std::size_t start) override;
    std::size_t context_length() const override { return static_cast<std::size_t>(config_.max_position_embeddings); }

    std::size_t cached_positions() const { return cached_; }
    const Qwen2Config& config() const { return config_; }
    const Qwen2Weights& weights() const { return weights_; }

private:
    struct LayerCache {
        std::vector<float> keys;    // [position][kv head][head dim]
        std::vector<float> values;  // same layout
    };

    void attention_block(std::size_t layer, std::size_t count, std::size_t start);
    void feed_forward_block(std::size_t layer, std::size_t count);
    void attend(std::size_t layer, std::size_t count, std::size_t start);

    Qwen2Config config_;
    Qwen2Weights weights_;
    std::vector<double> inv_freq_;
    std::vector<LayerCache> cache_;
    std::size_t cached_ = 0;

    // Work buffers, kept between calls so that a decoding step allocates nothing.
    std::vector<float> x_, normed_, q_, k_, v_, attn_, scores_, gate_, up_;
};

// RMS normalisation of `count` rows of `width`: x / sqrt(mean(x^2) + eps) * weight.
void rms_norm_rows(const float* in, float* out, std::size_t count, std::size_t width, const float* weight, double eps);

// Rotary position embedding of one head vector of even length d at `position`, pairing
// element i with element i + d/2.
void apply_rope(float* head, std::size_t d, const double* inv_freq, std::size_t position);

// theta^(-2j/d) for j < d/2.
std::vector<double> rope_inverse_frequencies(std::size_t d, double theta);

}  // namespace velmora
