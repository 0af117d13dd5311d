/*
 * Loads a voice model from a directory into the shared state and tells whether one is there. The
 * tokenizer, config and weights are read and checked into locals first, so a failure leaves the
 * slots as they were. The slots are then filled one after the other, each under its own mutex, and
 * both queries look at the model slot alone.
 */
#include "voice/voice_state.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/json_reader.hpp"
#include "voice/qwen2_model.hpp"
#include "voice/safetensors.hpp"

namespace velmora {

namespace {

std::expected<Qwen2Config, std::string> read_config_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("{}: cannot be read", path));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Taking the text from an expiring stream moves it out instead of copying it.
    const std::string text = std::move(buffer).str();
    auto value = parse_json(text);
    if (!value) return std::unexpected("config.json: " + value.error().to_string());
    return read_qwen2_config(std::move(*value));
}

}  // namespace

bool VoiceState::model_loaded() {
    std::lock_guard lock(model_mutex);
    return model != nullptr;
}

bool VoiceState::model_available_now() {
    std::unique_lock lock(model_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return true;
    return model != nullptr;
}

std::expected<void, std::string> load_voice_model(VoiceState& state, std::string_view directory) {
    const std::filesystem::path dir(directory);
    auto tokenizer = Tokenizer::from_file((dir / "tokenizer.json").string());
    if (!tokenizer) return std::unexpected(tokenizer.error());
    auto config = read_config_file((dir / "config.json").string());
    if (!config) return std::unexpected(config.error());
    // A token the model has no row for could only fail in the middle of a sentence.
    if (tokenizer->id_bound() > config->vocab_size) {
        // `id_bound` is one past the highest id, hence the subtraction in the message. With a
        // vocabulary of 1000, ids up to 999 give a bound of 1000 and pass; an id of 1000 gives
        // 1001 and is named in the error.
        return std::unexpected(fmt::format("tokenizer.json: the token id {} is outside the model's vocabulary of {}",
                                           tokenizer->id_bound() - 1, config->vocab_size));
    }
    auto weights = SafetensorsFile::open((dir / "model.safetensors").string());
    if (!weights) return std::unexpected(weights.error());
    auto model = Qwen2Model::build(*config, *weights);
    if (!model) return std::unexpected(model.error());

    // One slot at a time, never two locks at once.
    {
        std::lock_guard lock(state.tokenizer_mutex);
        state.tokenizer = std::make_unique<Tokenizer>(std::move(*tokenizer));
    }
    {
        std::lock_guard lock(state.model_mutex);
        // A model from an earlier loading is destroyed by this assignment while the lock is held,
        // so whoever uses the slot under its mutex keeps a live model until it lets go.
        state.model = std::move(*model);
    }
    {
        std::lock_guard lock(state.config_mutex);
        state.config = std::move(*config);
    }
    return {};
}

}  // namespace velmora
