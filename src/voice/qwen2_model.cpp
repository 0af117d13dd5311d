/*
 * Runs a Qwen2 language model on the CPU with BLAS. Building checks the configuration, then reads
 * the weights with shapes derived from it. A forward pass embeds the tokens into x_, lets each
 * layer add its attention and feed-forward results onto x_ in place, and projects the last
 * position to logits. Each layer's cache keeps the keys and values of earlier positions, so a
 * later call needs to bring only new tokens. The scratch buffers and the cache belong to the
 * model, so two passes must not run on it at once.
 */
#include "voice/qwen2_model.hpp"

#include <cblas.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "voice/matmul.hpp"

namespace velmora {

namespace {

std::string layer_name(std::size_t layer, std::string_view rest) {
    return fmt::format("model.layers.{}.{}", layer, rest);
}

// For strongly negative input the exponential overflows to infinity and the quotient becomes zero,
// not NaN.
float silu(float g) {
    return g / (1.0f + std::exp(-g));
}

// One row of attention scores in place: a softmax over the visible keys [first, last], zero
// for every other key.
void softmax_visible(float* row, std::size_t length, std::size_t first, std::size_t last) {
    // Subtracting the largest score makes the largest exponential 1, so nothing overflows and the
    // sum is at least 1. Scores 1 and 3 become exp(-2) = 0.135 and 1, then about 0.12 and 0.88.
    // The range must hold at least one key.
    float max = -std::numeric_limits<float>::infinity();
    for (std::size_t j = first; j <= last; ++j) max = std::max(max, row[j]);
    double sum = 0;
    for (std::size_t j = first; j <= last; ++j) {
        row[j] = std::exp(row[j] - max);
        sum += row[j];
    }
    const auto scale = static_cast<float>(1.0 / sum);
    for (std::size_t j = 0; j < length; ++j) row[j] = (j >= first && j <= last) ? row[j] * scale : 0.0f;
}

void fill_rows(float* out, std::size_t count, const float* row, std::size_t width) {
    for (std::size_t t = 0; t < count; ++t) std::memcpy(out + t * width, row, width * sizeof(float));
}

}  // namespace

// Divides each row by the root of its mean square and scales it by the learned weight. For the row
// 3, 4 with eps 0 the mean square is 12.5, so weights of 1 give about 0.85 and 1.13. A positive
// eps keeps a row of zeros from dividing by zero.
void rms_norm_rows(const float* in, float* out, std::size_t count, std::size_t width, const float* weight, double eps) {
    for (std::size_t t = 0; t < count; ++t) {
        const float* x = in + t * width;
        double sum = 0;
        for (std::size_t i = 0; i < width; ++i) sum += static_cast<double>(x[i]) * x[i];
        const auto inv = static_cast<float>(1.0 / std::sqrt(sum / static_cast<double>(width) + eps));
        float* y = out + t * width;
        for (std::size_t i = 0; i < width; ++i) y[i] = x[i] * inv * weight[i];
    }
}

// Entry j is theta^(-2j/d): with d = 4 and theta = 10000 the result is 1 and 0.01.
std::vector<double> rope_inverse_frequencies(std::size_t d, double theta) {
    std::vector<double> inv(d / 2);
    for (std::size_t j = 0; j < d / 2; ++j) {
        inv[j] = std::pow(theta, -2.0 * static_cast<double>(j) / static_cast<double>(d));
    }
    return inv;
}

// Rotates each pair of values by an angle that grows with the position; position 0 changes
// nothing. A pair is made of entries j and j + d/2, not of neighbours, and the stored weights rely
// on that layout.
void apply_rope(float* head, std::size_t d, const double* inv_freq, std::size_t position) {
    const std::size_t half = d / 2;
    for (std::size_t j = 0; j < half; ++j) {
        const double angle = static_cast<double>(position) * inv_freq[j];
        const auto c = static_cast<float>(std::cos(angle));
        const auto s = static_cast<float>(std::sin(angle));
        // Both are copied first because each result needs the two old values.
        const float a = head[j];
        const float b = head[j + half];
        head[j] = a * c - b * s;
        head[j + half] = b * c + a * s;
    }
}

// The order matters: the zero checks stand before the remainders and head_dim(), which divide by
// these counts.
std::expected<void, std::string> check_qwen2_config(const Qwen2Config& c) {
    const auto refuse = [](std::string why) { return std::unexpected("config.json: " + std::move(why)); };
    if (c.hidden_act != "silu") return refuse(fmt::format("the activation \"{}\" is not supported (only \"silu\")", c.hidden_act));
    for (const auto& [name, value] :
         {std::pair{"vocab_size", c.vocab_size}, std::pair{"hidden_size", c.hidden_size},
          std::pair{"intermediate_size", c.intermediate_size}, std::pair{"num_hidden_layers", c.num_hidden_layers},
          std::pair{"num_attention_heads", c.num_attention_heads}, std::pair{"num_key_value_heads", c.num_key_value_heads}}) {
        if (value == 0) return refuse(fmt::format("\"{}\" is 0", name));
        // BLAS takes its sizes as int.
        if (value > static_cast<std::uint64_t>(INT_MAX)) return refuse(fmt::format("\"{}\" is too large", name));
    }
    if (c.hidden_size % c.num_attention_heads != 0) return refuse("the heads do not divide the hidden size");
    if (c.num_attention_heads % c.num_key_value_heads != 0) return refuse("the key-value heads do not divide the heads");
    // The rotation works on pairs, so a head needs an even size.
    if (c.head_dim() % 2 != 0) return refuse("the head size is odd");
    if (!std::isfinite(c.rope_theta) || c.rope_theta <= 0) return refuse("\"rope_theta\" is not a positive number");
    if (!std::isfinite(c.rms_norm_eps) || c.rms_norm_eps < 0) return refuse("\"rms_norm_eps\" is negative");
    return {};
}

// Shapes are given as outputs by inputs, the layout matmul_transposed expects. Keys and values are
// `kv` wide, narrower than the hidden size when several heads share one key-value head.
std::expected<Qwen2Weights, std::string> read_qwen2_weights(const Qwen2Config& c, const SafetensorsFile& file) {
    const std::uint64_t h = c.hidden_size;
    const std::uint64_t kv = c.num_key_value_heads * c.head_dim();
    const std::uint64_t inner = c.intermediate_size;
    std::string error;
    // The first failure is kept and later reads return empty tensors without touching the file, so
    // the error is tested once at the end.
    const auto read = [&](const std::string& name, std::vector<std::uint64_t> shape) {
        if (!error.empty()) return FloatTensor{};
        auto t = file.read_f32(name, shape);
        if (!t) {
            error = t.error();
            return FloatTensor{};
        }
        return std::move(*t);
    };
    Qwen2Weights w;
    w.embed_tokens = read("model.embed_tokens.weight", {c.vocab_size, h});
    for (std::size_t l = 0; l < c.num_hidden_layers && error.empty(); ++l) {
        Qwen2LayerWeights& lw = w.layers.emplace_back();
        lw.input_norm = read(layer_name(l, "input_layernorm.weight"), {h});
        lw.q_weight = read(layer_name(l, "self_attn.q_proj.weight"), {h, h});
        lw.q_bias = read(layer_name(l, "self_attn.q_proj.bias"), {h});
        lw.k_weight = read(layer_name(l, "self_attn.k_proj.weight"), {kv, h});
        lw.k_bias = read(layer_name(l, "self_attn.k_proj.bias"), {kv});
        lw.v_weight = read(layer_name(l, "self_attn.v_proj.weight"), {kv, h});
        lw.v_bias = read(layer_name(l, "self_attn.v_proj.bias"), {kv});
        lw.o_weight = read(layer_name(l, "self_attn.o_proj.weight"), {h, h});
        lw.post_attention_norm = read(layer_name(l, "post_attention_layernorm.weight"), {h});
        lw.gate_weight = read(layer_name(l, "mlp.gate_proj.weight"), {inner, h});
        lw.up_weight = read(layer_name(l, "mlp.up_proj.weight"), {inner, h});
        lw.down_weight = read(layer_name(l, "mlp.down_proj.weight"), {h, inner});
    }
    w.final_norm = read("model.norm.weight", {h});
    // The file decides whether the output layer is shared with the embedding; tie_word_embeddings
    // is not consulted.
    if (file.contains("lm_head.weight")) {
        w.lm_head = read("lm_head.weight", {c.vocab_size, h});
    } else {
        w.lm_head = w.embed_tokens;
        w.tied = true;
    }
    if (!error.empty()) return std::unexpected(error);
    return w;
}

std::expected<std::unique_ptr<Qwen2Model>, std::string> Qwen2Model::build(const Qwen2Config& config,
                                                                          const SafetensorsFile& file) {
    // Must precede reading the weights, which divides by the number of heads to get the shapes.
    if (auto ok = check_qwen2_config(config); !ok) return std::unexpected(ok.error());
    auto weights = read_qwen2_weights(config, file);
    if (!weights) return std::unexpected(weights.error());
    return std::make_unique<Qwen2Model>(config, std::move(*weights));
}

// The later members are computed from config_ because the parameter has been moved from; config_
// therefore has to be declared before them.
Qwen2Model::Qwen2Model(Qwen2Config config, Qwen2Weights weights)
    : config_(std::move(config)),
      weights_(std::move(weights)),
      inv_freq_(rope_inverse_frequencies(config_.head_dim(), config_.rope_theta)),
      cache_(config_.num_hidden_layers) {}

// The vectors and the counter go together: forward compares `start` with the counter, and attend
// takes the number of cached rows from it.
void Qwen2Model::clear_cache() {
    for (auto& layer : cache_) {
        layer.keys.clear();
        layer.values.clear();
    }
    cached_ = 0;
}

// All checks come before any state changes, so a refused call leaves the cache as it was. After a
// prompt of 5 tokens at start 0, the next call must start at 5.
std::expected<std::vector<float>, std::string> Qwen2Model::forward(std::span<const std::uint32_t> tokens,
                                                                   std::size_t start) {
    const std::size_t count = tokens.size();
    const std::size_t h = config_.hidden_size;
    if (count == 0) return std::unexpected(std::string("no input tokens"));
    if (start != cached_) {
        return std::unexpected(fmt::format("input starts at position {} but the cache holds {}", start, cached_));
    }
    // The sequence length is passed to BLAS as an int.
    if (start + count > static_cast<std::size_t>(INT_MAX)) return std::unexpected(std::string("sequence too long"));
    // Each id picks a row of the embedding table, so one out of range would read past its end.
    for (const std::uint32_t id : tokens) {
        if (id >= config_.vocab_size) {
            return std::unexpected(fmt::format("token {} is outside the vocabulary of {}", id, config_.vocab_size));
        }
    }
    x_.resize(count * h);
    for (std::size_t t = 0; t < count; ++t) {
        std::memcpy(x_.data() + t * h, weights_.embed_tokens.data + static_cast<std::size_t>(tokens[t]) * h,
                    h * sizeof(float));
    }
    for (std::size_t l = 0; l < config_.num_hidden_layers; ++l) {
        attention_block(l, count, start);
        feed_forward_block(l, count);
    }
    // Advanced only once every layer has appended its rows, which keeps all layer caches at the
    // same length.
    cached_ = start + count;

    // Only the last position predicts the next token, so the final norm and the large projection
    // to the vocabulary are spared for the others.
    std::vector<float> last(h);
    rms_norm_rows(x_.data() + (count - 1) * h, last.data(), 1, h, weights_.final_norm.data, config_.rms_norm_eps);
    std::vector<float> logits(config_.vocab_size);
    matmul_transposed(last.data(), 1, weights_.lm_head.data, config_.vocab_size, h, logits.data(), 0.0f);
    return logits;
}

// Works on a normalised copy and leaves x_ itself alone until the end, where the result is added
// to it.
void Qwen2Model::attention_block(std::size_t layer, std::size_t count, std::size_t start) {
    const Qwen2LayerWeights& w = weights_.layers[layer];
    const std::size_t h = config_.hidden_size;
    const std::size_t d = config_.head_dim();
    const std::size_t kv = config_.num_key_value_heads * d;

    normed_.resize(count * h);
    rms_norm_rows(x_.data(), normed_.data(), count, h, w.input_norm.data, config_.rms_norm_eps);
    // The biases go in first, so that each projection adds onto them (beta = 1).
    q_.resize(count * h);
    k_.resize(count * kv);
    v_.resize(count * kv);
    fill_rows(q_.data(), count, w.q_bias.data, h);
    fill_rows(k_.data(), count, w.k_bias.data, kv);
    fill_rows(v_.data(), count, w.v_bias.data, kv);
    matmul_transposed(normed_.data(), count, w.q_weight.data, h, h, q_.data(), 1.0f);
    matmul_transposed(normed_.data(), count, w.k_weight.data, kv, h, k_.data(), 1.0f);
    matmul_transposed(normed_.data(), count, w.v_weight.data, kv, h, v_.data(), 1.0f);
    // Queries and keys are rotated by their absolute position, counted from the start of the
    // sequence; values are not. As keys are cached after rotation, earlier ones need no further
    // work in later calls.
    for (std::size_t t = 0; t < count; ++t) {
        for (std::size_t head = 0; head < config_.num_attention_heads; ++head) {
            apply_rope(q_.data() + t * h + head * d, d, inv_freq_.data(), start + t);
        }
        for (std::size_t head = 0; head < config_.num_key_value_heads; ++head) {
            apply_rope(k_.data() + t * kv + head * d, d, inv_freq_.data(), start + t);
        }
    }
    LayerCache& cache = cache_[layer];
    // A prompt pass makes room for a short reply at once, so that the steps after it do not
    // reallocate the cache.
    if (start == 0) {
        cache.keys.reserve((count + 64) * kv);
        cache.values.reserve((count + 64) * kv);
    }
    // Appended before attending, so that a token can also see itself and the tokens before it in
    // the same call. The cache holds one row of `kv` values per position.
    cache.keys.insert(cache.keys.end(), k_.begin(), k_.end());
    cache.values.insert(cache.values.end(), v_.begin(), v_.end());

    attend(layer, count, start);
    // With beta = 1 the projection is added to x_, which forms the residual connection.
    matmul_transposed(attn_.data(), count, w.o_weight.data, h, h, x_.data(), 1.0f);
}

// Computes each head's weighted mix of cached values into attn_. It needs q_ and the cache already
// filled for the new positions: with start 5 and count 1, one query row is scored against 6 keys.
void Qwen2Model::attend(std::size_t layer, std::size_t count, std::size_t start) {
    const std::size_t h = config_.hidden_size;
    const std::size_t d = config_.head_dim();
    const std::size_t kv = config_.num_key_value_heads * d;
    // Consecutive heads share a key-value head: with 4 heads and 2 key-value heads, heads 0 and 1
    // use the first, 2 and 3 the second.
    const std::size_t group = config_.num_attention_heads / config_.num_key_value_heads;
    const std::size_t length = start + count;
    // The sliding window applies only to layers from max_window_layers onwards; the layers before
    // it see the whole past.
    const bool windowed = config_.use_sliding_window && config_.sliding_window > 0 && layer >= config_.max_window_layers;
    const auto scale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(d)));
    const LayerCache& cache = cache_[layer];

    attn_.resize(count * h);
    scores_.resize(count * length);
    // Each head is a block of `d` columns in wider rows. Offsetting the pointer and passing the
    // full row width as stride lets BLAS work on it without copying.
    for (std::size_t head = 0; head < config_.num_attention_heads; ++head) {
        const std::size_t kv_head = head / group;
        // scores[t][j] = q_t . k_j / sqrt(d)
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(count), static_cast<int>(length),
                    static_cast<int>(d), scale, q_.data() + head * d, static_cast<int>(h),
                    cache.keys.data() + kv_head * d, static_cast<int>(kv), 0.0f, scores_.data(),
                    static_cast<int>(length));
        // Ending the visible range at the token's own position hides later tokens. With a window
        // of 4, position 9 sees keys 6 to 9 and position 2 sees 0 to 2; the comparison also keeps
        // the unsigned subtraction from wrapping.
        for (std::size_t t = 0; t < count; ++t) {
            const std::size_t position = start + t;
            const std::size_t first =
                windowed && position + 1 > config_.sliding_window ? position + 1 - config_.sliding_window : 0;
            softmax_visible(scores_.data() + t * length, length, first, position);
        }
        // Each head overwrites its own columns of attn_, and since the heads together span the
        // hidden size, no stale value remains.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(count), static_cast<int>(d),
                    static_cast<int>(length), 1.0f, scores_.data(), static_cast<int>(length),
                    cache.values.data() + kv_head * d, static_cast<int>(kv), 0.0f, attn_.data() + head * d,
                    static_cast<int>(h));
    }
}

// Runs after the layer's attention and normalises the x_ that attention has already updated.
void Qwen2Model::feed_forward_block(std::size_t layer, std::size_t count) {
    const Qwen2LayerWeights& w = weights_.layers[layer];
    const std::size_t h = config_.hidden_size;
    const std::size_t inner = config_.intermediate_size;
    normed_.resize(count * h);
    rms_norm_rows(x_.data(), normed_.data(), count, h, w.post_attention_norm.data, config_.rms_norm_eps);
    gate_.resize(count * inner);
    up_.resize(count * inner);
    matmul_transposed(normed_.data(), count, w.gate_weight.data, inner, h, gate_.data(), 0.0f);
    matmul_transposed(normed_.data(), count, w.up_weight.data, inner, h, up_.data(), 0.0f);
    // The gate scales the other projection element by element, and gate_ is reused for the
    // product.
    for (std::size_t i = 0; i < count * inner; ++i) gate_[i] = silu(gate_[i]) * up_[i];
    // Projects back to the hidden size and adds onto x_, the layer's second residual connection.
    matmul_transposed(gate_.data(), count, w.down_weight.data, h, inner, x_.data(), 1.0f);
}

}  // namespace velmora
