#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// A causal language model with a key-value cache, run on a batch of one.
class CausalLanguageModel {
public:
    virtual ~CausalLanguageModel() = default;

    // Forgets every position held in the key-value cache.
    virtual void clear_cache() = 0;
    // Runs `tokens` at positions start, start + 1, ... (start must be the number of positions
    // already cached) and answers the logits of the last one, one per vocabulary entry.
    virtual std::expected<std::vector<float>, std::string> forward(std::span<const std::uint32_t> tokens,
                                                                   std::size_t start) = 0;
    // The positions the model was made to read; a model that names none reads any number.
    virtual std::size_t context_length() const { return std::numeric_limits<std::size_t>::max(); }
};

}  // namespace velmora
