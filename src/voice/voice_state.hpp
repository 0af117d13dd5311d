#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "voice/causal_lm.hpp"
#include "voice/qwen2_config.hpp"
#include "voice/tokenizer.hpp"

namespace velmora {

enum class ComputeDevice { Cpu };

// The voice model's shared state: each slot behind its own mutex, empty until the first
// successful loading and never emptied afterwards.
struct VoiceState {
    std::mutex model_mutex;
    std::unique_ptr<CausalLanguageModel> model;
    std::mutex tokenizer_mutex;
    std::unique_ptr<Tokenizer> tokenizer;
    std::mutex config_mutex;
    std::optional<Qwen2Config> config;
    ComputeDevice device = ComputeDevice::Cpu;

    // Waits for the model slot.
    bool model_loaded();
    // Never waits: a slot held by a generation (or by the loader storing a model) counts as
    // loaded, since a model is there or about to be.
    bool model_available_now();
};

// Reads tokenizer.json, config.json and the memory-mapped model.safetensors of `directory`
// (an empty text names the working directory) and stores the results in the state. Nothing is
// stored when any step fails; the error is the failing component's own text.
std::expected<void, std::string> load_voice_model(VoiceState& state, std::string_view directory);

}  // namespace velmora
