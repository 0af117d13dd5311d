/*
 * Turns the JSON of a model's configuration into a plain struct and back. Reading checks presence
 * and type only; whether the values fit together is left to check_qwen2_config.
 */
#include "voice/qwen2_config.hpp"

#include <fmt/format.h>

namespace velmora {

namespace {

// Remembers the first problem and ignores every request after it, so a caller can read all members
// in a row and look at the error once. A member that fails leaves its output untouched.
class ConfigReader {
public:
    explicit ConfigReader(const nlohmann::json& value) : value_(value) {}

    // Negative numbers and numbers with a fraction are refused, as is a JSON value built from a
    // signed C++ integer.
    void unsigned_member(const char* name, std::uint64_t& out) {
        if (const auto* v = member(name, "an unsigned integer", &nlohmann::json::is_number_unsigned)) out = v->get<std::uint64_t>();
    }
    void bool_member(const char* name, bool& out) {
        if (const auto* v = member(name, "a boolean", &nlohmann::json::is_boolean)) out = v->get<bool>();
    }
    // Integers are accepted too, so 10000 and 10000.0 read the same.
    void number_member(const char* name, double& out) {
        if (const auto* v = member(name, "a number", &nlohmann::json::is_number)) out = v->get<double>();
    }
    void string_member(const char* name, std::string& out) {
        if (const auto* v = member(name, "a string", &nlohmann::json::is_string)) out = v->get<std::string>();
    }
    const std::string& error() const { return error_; }

private:
    // `is_kind` is the nlohmann type test to apply. It must match the type the caller then gets,
    // since get would throw or convert on a mismatch.
    const nlohmann::json* member(const char* name, const char* kind, bool (nlohmann::json::*is_kind)() const noexcept) {
        if (!error_.empty()) return nullptr;
        const auto it = value_.find(name);
        if (it == value_.end()) {
            error_ = fmt::format("config.json: missing member \"{}\"", name);
            return nullptr;
        }
        if (!((*it).*is_kind)()) {
            error_ = fmt::format("config.json: member \"{}\" is not {}", name, kind);
            return nullptr;
        }
        return &*it;
    }

    // A reference: the JSON value must outlive the reader.
    const nlohmann::json& value_;
    std::string error_;
};

}  // namespace

std::expected<Qwen2Config, std::string> read_qwen2_config(nlohmann::json value) {
    // This has to come first, because inserting a member below would throw on an array or a
    // scalar.
    if (!value.is_object()) return std::unexpected(std::string("config.json: not a JSON object"));
    // The zero is spelled as an unsigned type because a plain 0 would be stored as a signed
    // integer and fail unsigned_member. The change touches only this function's own copy.
    if (const auto it = value.find("sliding_window"); it == value.end() || it->is_null()) value["sliding_window"] = std::uint64_t{0};
    Qwen2Config c;
    ConfigReader r(value);
    r.unsigned_member("vocab_size", c.vocab_size);
    r.unsigned_member("hidden_size", c.hidden_size);
    r.unsigned_member("intermediate_size", c.intermediate_size);
    r.unsigned_member("num_hidden_layers", c.num_hidden_layers);
    r.unsigned_member("num_attention_heads", c.num_attention_heads);
    r.unsigned_member("num_key_value_heads", c.num_key_value_heads);
    r.unsigned_member("max_position_embeddings", c.max_position_embeddings);
    r.unsigned_member("sliding_window", c.sliding_window);
    r.unsigned_member("max_window_layers", c.max_window_layers);
    r.bool_member("tie_word_embeddings", c.tie_word_embeddings);
    r.bool_member("use_sliding_window", c.use_sliding_window);
    r.number_member("rope_theta", c.rope_theta);
    r.number_member("rms_norm_eps", c.rms_norm_eps);
    r.string_member("hidden_act", c.hidden_act);
    if (!r.error().empty()) return std::unexpected(r.error());
    return c;
}

// The counts are stored as unsigned values, so read_qwen2_config accepts the result directly,
// without a trip through text.
nlohmann::json qwen2_config_json(const Qwen2Config& c) {
    return {
        {"architectures", {"Qwen2ForCausalLM"}},
        {"vocab_size", c.vocab_size},
        {"hidden_size", c.hidden_size},
        {"intermediate_size", c.intermediate_size},
        {"num_hidden_layers", c.num_hidden_layers},
        {"num_attention_heads", c.num_attention_heads},
        {"num_key_value_heads", c.num_key_value_heads},
        {"max_position_embeddings", c.max_position_embeddings},
        {"sliding_window", c.sliding_window},
        {"max_window_layers", c.max_window_layers},
        {"tie_word_embeddings", c.tie_word_embeddings},
        {"use_sliding_window", c.use_sliding_window},
        {"rope_theta", c.rope_theta},
        {"rms_norm_eps", c.rms_norm_eps},
        {"hidden_act", c.hidden_act},
    };
}

}  // namespace velmora
