#pragma once

// A byte-level BPE tokenizer read from a tokenizer.json file: added tokens split off first,
// NFC normalisation, a regex pre-tokenizer, the byte-to-character table, then the merges.
// Components of another kind are refused by name when the file is read.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora {

class OnigPattern;

class Tokenizer {
public:
    static std::expected<Tokenizer, std::string> from_file(const std::string& path);
    static std::expected<Tokenizer, std::string> from_json(const nlohmann::json& file);

    std::expected<std::vector<std::uint32_t>, std::string> encode(std::string_view text) const;
    // Ids that name no token are left out, and so are special tokens when asked; bytes that do
    // not form UTF-8 come out as U+FFFD.
    std::string decode(std::span<const std::uint32_t> ids, bool skip_special_tokens) const;

    // The pieces the pre-tokenizer cuts a (normalised) text into, before the byte mapping.
    std::vector<std::string> pre_tokenize(std::string_view text) const;
    std::optional<std::uint32_t> token_id(std::string_view token) const;
    // One past the highest id the file gives a token (0 for an empty vocabulary).
    std::size_t id_bound() const { return tokens_.size(); }

    struct AddedToken {
        std::string content;
        std::uint32_t id = 0;
        bool special = false;
    };
    struct SplitStep {
        std::shared_ptr<const OnigPattern> pattern;
    };
    struct ByteLevelStep {
        bool add_prefix_space = false;
        bool use_regex = false;
    };
    struct Merge {
        std::uint32_t rank = 0;
        std::uint32_t result = 0;
    };

private:
    std::vector<std::string> pre_tokenize_segment(std::string_view text) const;
    std::expected<void, std::string> encode_piece(std::string_view mapped, std::vector<std::uint32_t>& out) const;

    std::vector<AddedToken> added_;  // longest content first, so the first match is the longest
    bool nfc_ = false;
    std::vector<SplitStep> splits_;
    ByteLevelStep byte_level_;
    std::shared_ptr<const OnigPattern> byte_level_regex_;  // set when the byte-level step uses its regex
    std::unordered_map<std::string, std::uint32_t> vocab_;
    std::vector<std::optional<std::string>> tokens_;  // by id, added tokens included
    std::vector<bool> special_;                       // by id
    std::unordered_map<std::uint64_t, Merge> merges_;  // (left id << 32 | right id)
    bool ignore_merges_ = false;
    std::optional<std::uint32_t> unk_;
    bool fuse_unk_ = false;

    friend class TokenizerReader;
};

// The byte-level alphabet: printable Latin-1 bytes stand for themselves, the other 68 bytes for
// U+0100 onwards in byte order (so a blank is "Ġ").
char32_t byte_level_char(unsigned char byte);
std::string byte_level_encode(std::string_view bytes);
// The byte a character of the alphabet stands for, or none.
std::optional<unsigned char> byte_level_byte(char32_t c);

std::string nfc_normalize(std::string_view text);

}  // namespace velmora
