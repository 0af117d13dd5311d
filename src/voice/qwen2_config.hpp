#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora {

// The shape of a Qwen2 causal language model, as its config.json gives it.
struct Qwen2Config {
    std::uint64_t vocab_size = 0;
    std::uint64_t hidden_size = 0;
    std::uint64_t intermediate_size = 0;
    std::uint64_t num_hidden_layers = 0;
    std::uint64_t num_attention_heads = 0;
    std::uint64_t num_key_value_heads = 0;
    std::uint64_t max_position_embeddings = 0;
    std::uint64_t sliding_window = 0;
    std::uint64_t max_window_layers = 0;
    bool tie_word_embeddings = false;
    bool use_sliding_window = false;
    double rope_theta = 0;
    double rms_norm_eps = 0;
    std::string hidden_act;

    std::uint64_t head_dim() const { return hidden_size / num_attention_heads; }
    bool operator==(const Qwen2Config&) const = default;
};

// Every member is required; a missing or null `sliding_window` counts as 0. Other members
// are ignored.
std::expected<Qwen2Config, std::string> read_qwen2_config(nlohmann::json value);

// The members as config.json writes them (for the tests' and the benchmark's own models).
nlohmann::json qwen2_config_json(const Qwen2Config& config);

}  // namespace velmora
