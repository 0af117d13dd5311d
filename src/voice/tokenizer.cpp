/*
 * Loads a byte-level BPE tokenizer from tokenizer.json and converts between text and token ids.
 * TokenizerReader fills a Tokenizer from the JSON and refuses each setting it finds that the
 * encoder does not implement, so a loaded tokenizer never silently ignores one of those. Encoding
 * cuts added tokens out of the raw text, normalises and splits the stretches between them, maps
 * each piece's bytes to printable characters and merges those by rank. Decoding reverses the byte
 * mapping over the joined tokens. Loading order matters: the vocabulary must be in place before
 * the unknown token, the merges and the added tokens are read.
 */
#include "voice/tokenizer.hpp"

#include <oniguruma.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "platform/json_reader.hpp"
#include "platform/utf8.hpp"

namespace velmora {

// One compiled Oniguruma pattern (UTF-8, Ruby syntax, the library's default).
class OnigPattern {
public:
    // Returns a shared pointer so that several holders can use one compiled pattern, which is
    // freed with the last of them.
    static std::expected<std::shared_ptr<const OnigPattern>, std::string> compile(std::string_view pattern) {
        static std::once_flag once;
        // Oniguruma has to be initialised before the first onig_new. The once flag makes that
        // happen a single time per process, even when several threads load tokenizers together.
        std::call_once(once, [] {
            OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
            onig_initialize(encodings, 1);
        });
        regex_t* regex = nullptr;
        OnigErrorInfo info{};
        const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
        const int r = onig_new(&regex, begin, begin + pattern.size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8,
                               ONIG_SYNTAX_DEFAULT, &info);
        if (r != ONIG_NORMAL) {
            OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN];
            onig_error_code_to_str(message, r, &info);
            return std::unexpected(fmt::format("tokenizer.json: the pre-tokenizer pattern is invalid: {}",
                                               reinterpret_cast<const char*>(message)));
        }
        // The constructor is private, so std::make_shared cannot reach it. From here on the object
        // owns the regex.
        return std::shared_ptr<const OnigPattern>(new OnigPattern(regex));
    }

    // A copy would hold the same regex_ and free it a second time.
    OnigPattern(const OnigPattern&) = delete;
    OnigPattern& operator=(const OnigPattern&) = delete;
    ~OnigPattern() { onig_free(regex_); }

    // Isolated splitting: every match is a piece, and so is every stretch between two matches.
    void split(std::string_view text, std::vector<std::string>& out) const {
        const auto* begin = reinterpret_cast<const OnigUChar*>(text.data());
        const auto* end = begin + text.size();
        OnigRegion* region = onig_region_new();
        // last is the end of the text already handed out, from is where the next search starts.
        // They differ only after an empty match, when from runs ahead. With the pattern \p{N}+,
        // "ab12c" yields "ab", "12" and "c".
        std::size_t last = 0;
        std::size_t from = 0;
        while (from < text.size()) {
            // The search is given the whole text with a start position, not a shortened text, so
            // look-behind and anchors still see what comes before from.
            const int r = onig_search(regex_, begin, end, begin + from, end, region, ONIG_OPTION_NONE);
            if (r < 0) break;  // no further match (or a search error, which ends the splitting alike)
            const auto match_begin = static_cast<std::size_t>(region->beg[0]);
            const auto match_end = static_cast<std::size_t>(region->end[0]);
            if (match_end == match_begin) {
                // An empty match cuts nothing: look again one character further on.
                from = match_begin + 1;
                while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xc0) == 0x80) ++from;
                // last is left alone, so the character stepped over becomes part of the next
                // stretch between matches and no text is lost.
                continue;
            }
            if (match_begin > last) out.emplace_back(text.substr(last, match_begin - last));
            out.emplace_back(text.substr(match_begin, match_end - match_begin));
            last = from = match_end;
        }
        // The rest after the last match, or the whole text when nothing matched. An empty text
        // produces no piece at all.
        if (last < text.size()) out.emplace_back(text.substr(last));
        // The 1 asks the library to free the region structure itself along with its arrays.
        onig_region_free(region, 1);
    }

private:
    explicit OnigPattern(regex_t* regex) : regex_(regex) {}
    regex_t* regex_;
};

namespace {

// The pattern that a byte-level pre-tokenizer with use_regex applies.
constexpr std::string_view byte_level_pattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

// A one-to-one mapping between the 256 byte values and 256 visible characters, which lets the
// vocabulary store arbitrary bytes as readable text. Printable Latin-1 bytes map to themselves and
// the other 68 take the code points from 256 up, in byte order. Bytes 0 to 32 come first, so the
// blank (32) becomes 256 + 32 = 288, U+0120.
struct ByteLevelTable {
    std::array<char32_t, 256> to_char{};
    std::unordered_map<char32_t, unsigned char> to_byte;

    ByteLevelTable() {
        char32_t next = 256;
        for (int b = 0; b < 256; ++b) {
            const bool printable = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174 && b <= 255);
            to_char[static_cast<std::size_t>(b)] = printable ? static_cast<char32_t>(b) : next++;
            // No two bytes share a character, because the substitutes start above 255, so this
            // reverse table loses nothing.
            to_byte.emplace(to_char[static_cast<std::size_t>(b)], static_cast<unsigned char>(b));
        }
    }
};

// Built on first use; the language guarantees that initialisation of a local static is
// thread-safe.
const ByteLevelTable& byte_table() {
    static const ByteLevelTable table;
    return table;
}

// Order matters in a merge, so left fills the high half: (1, 2) gives 4294967298 and (2, 1) gives
// 8589934593.
std::uint64_t pair_key(std::uint32_t left, std::uint32_t right) {
    return (static_cast<std::uint64_t>(left) << 32) | right;
}

std::string refusal(std::string_view what) {
    return fmt::format("tokenizer.json: {}", what);
}

// Returns an empty string when the component is no object or has no textual type. That equals none
// of the supported names, so callers refuse it without a separate check.
std::string type_of(const nlohmann::json& component) {
    if (!component.is_object()) return {};
    const auto it = component.find("type");
    return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A member that is absent or not a boolean counts as false.
bool flag(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

char32_t byte_level_char(unsigned char byte) {
    return byte_table().to_char[byte];
}

// Every character of the alphabet lies below U+0800 and takes at most two bytes in UTF-8, so the
// reserved size is an upper bound.
std::string byte_level_encode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) append_utf8(out, byte_level_char(static_cast<unsigned char>(c)));
    return out;
}

// Empty for a character outside the alphabet. The plain blank U+0020 is one of these, as the blank
// byte is written as U+0120.
std::optional<unsigned char> byte_level_byte(char32_t c) {
    const auto& table = byte_table().to_byte;
    const auto it = table.find(c);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Reads the components of a tokenizer.json value into a Tokenizer, refusing what it cannot run.
class TokenizerReader {
public:
    explicit TokenizerReader(Tokenizer& t) : t_(t) {}

    std::expected<void, std::string> read(const nlohmann::json& file) {
        if (!file.is_object()) return std::unexpected(refusal("not a JSON object"));
        // Must be set before any token is stored, since add_token bounds ids by it. A token listed
        // in both tables counts twice, so this is an upper limit: 3 vocabulary entries and 2 added
        // tokens allow ids 0 to 4.
        entries_ = entry_count(member(member(file, "model"), "vocab")) + entry_count(member(file, "added_tokens"));
        if (auto r = read_model(member(file, "model")); !r) return r;
        // Runs after the model so that an added token which repeats a vocabulary id replaces that
        // slot and sets its special flag.
        if (auto r = read_added_tokens(member(file, "added_tokens")); !r) return r;
        if (auto r = read_normalizer(member(file, "normalizer")); !r) return r;
        if (auto r = read_pre_tokenizer(member(file, "pre_tokenizer")); !r) return r;
        if (auto r = read_post_processor(member(file, "post_processor")); !r) return r;
        return read_decoder(member(file, "decoder"));
    }

private:
    // Gives a null value for a missing member or a non-object, so lookups can be nested without
    // checks in between. The null is static because a reference to it is returned; any other
    // result points into the JSON passed in.
    static const nlohmann::json& member(const nlohmann::json& object, const char* name) {
        static const nlohmann::json null_value;
        if (!object.is_object()) return null_value;
        const auto it = object.find(name);
        return it == object.end() ? null_value : *it;
    }

    static std::size_t entry_count(const nlohmann::json& table) {
        return table.is_object() || table.is_array() ? table.size() : 0;
    }

    std::expected<void, std::string> read_model(const nlohmann::json& model) {
        if (type_of(model) != "BPE") {
            return std::unexpected(refusal(fmt::format("the model type \"{}\" is not supported (only BPE)", type_of(model))));
        }
        // Dropout skips merges at random, while encode_piece is deterministic, so only an absent,
        // null or zero value is accepted.
        if (const auto& dropout = member(model, "dropout"); !dropout.is_null() && !(dropout.is_number() && dropout.get<double>() == 0)) {
            return std::unexpected(refusal("BPE dropout is not supported"));
        }
        // An affix would change how symbols are looked up and joined; encode_piece and read_merges
        // use plain characters and plain concatenation.
        for (const char* affix : {"continuing_subword_prefix", "end_of_word_suffix"}) {
            const auto& v = member(model, affix);
            if (!v.is_null() && !(v.is_string() && v.get<std::string>().empty())) {
                return std::unexpected(refusal(fmt::format("the BPE member \"{}\" is not supported", affix)));
            }
        }
        if (flag(model, "byte_fallback")) return std::unexpected(refusal("BPE byte fallback is not supported"));
        t_.ignore_merges_ = flag(model, "ignore_merges");
        t_.fuse_unk_ = flag(model, "fuse_unk");

        const auto& vocab = member(model, "vocab");
        if (!vocab.is_object()) return std::unexpected(refusal("the BPE vocabulary is missing"));
        for (const auto& [token, id] : vocab.items()) {
            // The range is tested on the 64-bit value, before the narrowing below could cut off
            // high bits.
            if (!id.is_number_unsigned() || id.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
                return std::unexpected(refusal(fmt::format("the id of the token \"{}\" is not a 32-bit unsigned integer", token)));
            }
            // Vocabulary entries start as not special; only the added_tokens list can change that.
            if (auto added = add_token(token, id.get<std::uint32_t>(), false); !added) return added;
            t_.vocab_.emplace(token, id.get<std::uint32_t>());
        }
        // Looked up after the loop because it needs the filled vocabulary. Without an unknown
        // token, encoding fails on a character that has no token of its own.
        if (const auto& unk = member(model, "unk_token"); unk.is_string()) {
            const auto it = t_.vocab_.find(unk.get<std::string>());
            if (it == t_.vocab_.end()) return std::unexpected(refusal("the unknown token is not in the vocabulary"));
            t_.unk_ = it->second;
        }
        return read_merges(member(model, "merges"));
    }

    // A merge's rank is its position in the list, and the lower rank is applied first. Tokens are
    // resolved to ids here, so encoding works on numbers alone.
    std::expected<void, std::string> read_merges(const nlohmann::json& merges) {
        if (!merges.is_array()) return std::unexpected(refusal("the BPE merges are missing"));
        std::uint32_t rank = 0;
        for (const auto& merge : merges) {
            std::string left, right;
            if (merge.is_string()) {
                // The older form: "left right".
                const std::string text = merge.get<std::string>();
                // Byte-level tokens write a blank as U+0120, which leaves the plain blank free as
                // separator. Exactly one is accepted: "a b" passes, "ab" and "a b c" do not.
                const auto blank = text.find(' ');
                if (blank == std::string::npos || text.find(' ', blank + 1) != std::string::npos) {
                    return std::unexpected(refusal(fmt::format("the merge \"{}\" is not two tokens", text)));
                }
                left = text.substr(0, blank);
                right = text.substr(blank + 1);
            } else if (merge.is_array() && merge.size() == 2 && merge[0].is_string() && merge[1].is_string()) {
                left = merge[0].get<std::string>();
                right = merge[1].get<std::string>();
            } else {
                return std::unexpected(refusal(fmt::format("merge {} is neither \"a b\" nor [a, b]", rank)));
            }
            const auto l = t_.vocab_.find(left);
            const auto r = t_.vocab_.find(right);
            // The joined token has to exist too, as its id replaces the pair. Checking it here
            // lets encode_piece apply a merge without a failure case.
            const auto joined = t_.vocab_.find(left + right);
            if (l == t_.vocab_.end() || r == t_.vocab_.end() || joined == t_.vocab_.end()) {
                return std::unexpected(refusal(fmt::format("the merge \"{} {}\" names a token outside the vocabulary", left, right)));
            }
            // A pair listed twice keeps its first (best) rank.
            t_.merges_.try_emplace(pair_key(l->second, r->second), Tokenizer::Merge{rank, joined->second});
            // Also advances after a repeated pair, so ranks may have gaps. Only their order is
            // ever compared.
            ++rank;
        }
        return {};
    }

    std::expected<void, std::string> read_added_tokens(const nlohmann::json& added) {
        if (added.is_null()) return {};
        if (!added.is_array()) return std::unexpected(refusal("\"added_tokens\" is not a list"));
        for (const auto& token : added) {
            const auto& id = member(token, "id");
            const auto& content = member(token, "content");
            // Empty content must be refused: it would match at every position in encode and
            // advance by zero bytes, so that loop would never end.
            if (!id.is_number_unsigned() || id.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max() ||
                !content.is_string() || content.get<std::string>().empty()) {
                return std::unexpected(refusal("an added token has no id or no content"));
            }
            // These options change where a token matches or how much blank space it takes in,
            // whereas encode compares the exact content only.
            for (const char* unsupported : {"single_word", "lstrip", "rstrip"}) {
                if (flag(token, unsupported)) {
                    return std::unexpected(refusal(fmt::format("the added token \"{}\" asks for \"{}\", which is not supported",
                                                               content.get<std::string>(), unsupported)));
                }
            }
            Tokenizer::AddedToken entry{content.get<std::string>(), id.get<std::uint32_t>(), flag(token, "special")};
            if (auto stored = add_token(entry.content, entry.id, entry.special); !stored) return stored;
            t_.added_.push_back(std::move(entry));
        }
        // encode takes the first token that matches, so longest first makes it the longest one:
        // with "<a>" and "<a>b", the text "<a>b" gives the second. Tokens of equal length keep
        // their order in the file.
        std::stable_sort(t_.added_.begin(), t_.added_.end(),
                         [](const auto& a, const auto& b) { return a.content.size() > b.content.size(); });
        return {};
    }

    // Without a normalizer nfc_ is not set here, and encode then passes the text on unchanged.
    std::expected<void, std::string> read_normalizer(const nlohmann::json& normalizer) {
        if (normalizer.is_null()) return {};
        if (type_of(normalizer) != "NFC") {
            return std::unexpected(refusal(fmt::format("the normalizer \"{}\" is not supported (only NFC)", type_of(normalizer))));
        }
        t_.nfc_ = true;
        return {};
    }

    std::expected<void, std::string> read_pre_tokenizer(const nlohmann::json& pre) {
        const std::string type = type_of(pre);
        if (type == "Sequence") {
            const auto& steps = member(pre, "pretokenizers");
            if (!steps.is_array()) return std::unexpected(refusal("the pre-tokenizer sequence has no list"));
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // pre_tokenize runs all splits and then the byte-level step, whatever the order in
                // the file. Demanding it last keeps the file's order and the executed order the
                // same.
                if (type_of(steps[i]) == "ByteLevel" && i + 1 != steps.size()) {
                    return std::unexpected(refusal("the byte-level pre-tokenizer must come last"));
                }
                if (auto r = read_pre_step(steps[i]); !r) return r;
            }
            // Encoding maps every piece to the byte alphabet unconditionally, so a tokenizer that
            // does not ask for this cannot be run.
            if (!has_byte_level_) return std::unexpected(refusal("the pre-tokenizer has no byte-level step"));
            return {};
        }
        if (auto r = read_pre_step(pre); !r) return r;
        if (!has_byte_level_) return std::unexpected(refusal("the pre-tokenizer has no byte-level step"));
        return {};
    }

    std::expected<void, std::string> read_pre_step(const nlohmann::json& step) {
        const std::string type = type_of(step);
        if (type == "ByteLevel") {
            has_byte_level_ = true;
            t_.byte_level_ = {flag(step, "add_prefix_space"), flag(step, "use_regex")};
            // Without use_regex the pattern pointer is not set here, and pre_tokenize skips that
            // split when it is empty.
            if (t_.byte_level_.use_regex) {
                auto pattern = OnigPattern::compile(byte_level_pattern);
                if (!pattern) return std::unexpected(pattern.error());
                t_.byte_level_regex_ = *pattern;
            }
            return {};
        }
        if (type != "Split") {
            return std::unexpected(refusal(fmt::format("the pre-tokenizer \"{}\" is not supported", type)));
        }
        const auto& pattern = member(step, "pattern");
        const auto& behavior = member(step, "behavior");
        if (!pattern.is_object() || !member(pattern, "Regex").is_string()) {
            return std::unexpected(refusal("a Split pre-tokenizer without a Regex pattern is not supported"));
        }
        // OnigPattern::split keeps matches and the stretches between them as separate pieces,
        // which is the Isolated behaviour. Others would drop or glue the matches, and invert would
        // swap the two roles.
        if (!behavior.is_string() || behavior.get<std::string>() != "Isolated" || flag(step, "invert")) {
            return std::unexpected(refusal("only the Isolated behaviour of a Split pre-tokenizer is supported"));
        }
        auto compiled = OnigPattern::compile(member(pattern, "Regex").get<std::string>());
        if (!compiled) return std::unexpected(compiled.error());
        // Order counts: each split works on the pieces left by the one before it.
        t_.splits_.push_back({*compiled});
        return {};
    }

    std::expected<void, std::string> read_post_processor(const nlohmann::json& post) {
        // A byte-level post-processor only trims offsets, which encoding does not report.
        if (post.is_null() || type_of(post) == "ByteLevel") return {};
        return std::unexpected(refusal(fmt::format("the post-processor \"{}\" is not supported", type_of(post))));
    }

    // The decoder is required, unlike the normalizer and the post-processor: a null has an empty
    // type and is refused, because decode is built on the byte alphabet.
    std::expected<void, std::string> read_decoder(const nlohmann::json& decoder) {
        if (type_of(decoder) == "ByteLevel") return {};
        return std::unexpected(refusal(fmt::format("the decoder \"{}\" is not supported (only ByteLevel)", type_of(decoder))));
    }

    // The table is indexed by id, so an id is bounded by the number of entries the file holds:
    // a far larger one would only stand for a gap, and would make the table as large as it.
    std::expected<void, std::string> add_token(const std::string& token, std::uint32_t id, bool special) {
        if (id >= entries_) {
            return std::unexpected(refusal(fmt::format("the id {} of the token \"{}\" is outside the vocabulary of {} entries",
                                                       id, token, entries_)));
        }
        // Both tables grow together, so an id that is valid in tokens_ is valid in special_ too.
        // Ids that no entry names remain empty slots, which decode passes over.
        if (id >= t_.tokens_.size()) {
            t_.tokens_.resize(static_cast<std::size_t>(id) + 1);
            t_.special_.resize(static_cast<std::size_t>(id) + 1, false);
        }
        // A later call with the same id overwrites both the text and the flag.
        t_.tokens_[id] = token;
        t_.special_[id] = special;
        return {};
    }

    Tokenizer& t_;
    std::size_t entries_ = 0;
    // Set by read_pre_step and tested once all steps have been read.
    bool has_byte_level_ = false;
};

// The file is opened in binary mode so that its bytes reach the JSON parser without newline
// translation.
std::expected<Tokenizer, std::string> Tokenizer::from_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("{}: cannot be read", path));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::unexpected(fmt::format("{}: cannot be read", path));
    const std::string text = std::move(buffer).str();
    auto value = parse_json(text);
    if (!value) return std::unexpected(refusal(value.error().to_string()));
    return from_json(*value);
}

// The reader fills a local object, so a refusal halfway through discards it and the caller never
// sees a partly loaded tokenizer.
std::expected<Tokenizer, std::string> Tokenizer::from_json(const nlohmann::json& file) {
    Tokenizer t;
    TokenizerReader reader(t);
    if (auto r = reader.read(file); !r) return std::unexpected(r.error());
    return t;
}

// The vocabulary is asked first, then the added tokens one by one, which covers those that are not
// in the model's vocabulary.
std::optional<std::uint32_t> Tokenizer::token_id(std::string_view token) const {
    const auto it = vocab_.find(std::string(token));
    if (it != vocab_.end()) return it->second;
    for (const auto& added : added_) {
        if (added.content == token) return added.id;
    }
    return std::nullopt;
}

// Starts with the whole text as one piece, and each pattern cuts every piece of the previous round
// further. The pieces stay in text order and, unless prefix blanks are added, join up to the input
// again.
std::vector<std::string> Tokenizer::pre_tokenize(std::string_view text) const {
    std::vector<std::string> pieces{std::string(text)};
    const auto split_all = [&](const OnigPattern& pattern) {
        std::vector<std::string> next;
        for (const std::string& piece : pieces) pattern.split(piece, next);
        pieces = std::move(next);
    };
    for (const SplitStep& step : splits_) split_all(*step.pattern);
    // The byte-level step comes last: its prefix blank and its own pattern apply to each piece
    // that the splits before it made.
    if (byte_level_.add_prefix_space) {
        // With the blank enabled, "a" becomes " a", while " b" already starts with one and is left
        // as it is.
        for (std::string& piece : pieces) {
            if (!piece.starts_with(' ')) piece.insert(0, 1, ' ');
        }
    }
    if (byte_level_regex_) split_all(*byte_level_regex_);
    return pieces;
}

// For "hi<s>yo" with the added token "<s>", this encodes "hi", appends the id of "<s>", then
// encodes "yo". Each segment is handled on its own, so no merge ever reaches across an added
// token.
std::expected<std::vector<std::uint32_t>, std::string> Tokenizer::encode(std::string_view text) const {
    std::vector<std::uint32_t> ids;
    const auto encode_segment = [&](std::string_view segment) -> std::expected<void, std::string> {
        // Nothing lies between two adjacent added tokens or before a leading one. Returning here
        // also keeps a prefix blank from being put into an empty piece.
        if (segment.empty()) return {};
        // Normalisation covers the segments only; added tokens are compared with the text as it
        // was given.
        const std::string normalized = nfc_ ? nfc_normalize(segment) : std::string(segment);
        for (const std::string& piece : pre_tokenize(normalized)) {
            if (auto r = encode_piece(byte_level_encode(piece), ids); !r) return r;
        }
        return {};
    };
    // Added tokens are cut out of the raw text first, leftmost and then longest.
    std::size_t segment_start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const AddedToken* found = nullptr;
        for (const AddedToken& added : added_) {
            if (text.substr(at).starts_with(added.content)) {
                found = &added;
                break;
            }
        }
        if (found == nullptr) {
            // Advances by one byte. In valid UTF-8 this cannot match inside a character, since
            // token content begins with a lead byte and never with a continuation byte.
            ++at;
            continue;
        }
        if (auto r = encode_segment(text.substr(segment_start, at - segment_start)); !r) return std::unexpected(r.error());
        ids.push_back(found->id);
        at += found->content.size();
        segment_start = at;
    }
    // Encodes what follows the last added token, or the whole text when none was found.
    if (auto r = encode_segment(text.substr(segment_start)); !r) return std::unexpected(r.error());
    return ids;
}

// Expects text already mapped to the byte alphabet and appends its ids to out. If a character has
// no token, it returns before touching out.
std::expected<void, std::string> Tokenizer::encode_piece(std::string_view mapped, std::vector<std::uint32_t>& out) const {
    // With ignore_merges a piece that is itself a token is taken whole; otherwise it still goes
    // through the merges below.
    if (ignore_merges_) {
        if (const auto it = vocab_.find(std::string(mapped)); it != vocab_.end()) {
            out.push_back(it->second);
            return {};
        }
    }
    // Begins with one symbol per character, and after the mapping each character stands for a
    // single byte of the text.
    std::vector<std::uint32_t> symbols;
    std::size_t at = 0;
    while (at < mapped.size()) {
        std::size_t length = 1;
        while (at + length < mapped.size() && (static_cast<unsigned char>(mapped[at + length]) & 0xc0) == 0x80) ++length;
        const std::string character(mapped.substr(at, length));
        at += length;
        if (const auto it = vocab_.find(character); it != vocab_.end()) {
            symbols.push_back(it->second);
        } else if (unk_) {
            // With fuse_unk a run of unknown characters gives one unknown id, not one for each
            // character.
            if (!(fuse_unk_ && !symbols.empty() && symbols.back() == *unk_)) symbols.push_back(*unk_);
        } else {
            return std::unexpected(fmt::format("the tokenizer has no token for \"{}\"", character));
        }
    }
    // Each round applies the pair of lowest rank and shortens the list by one, so the loop ends.
    // With "l l" at rank 0 and "h e" at rank 1, the symbols h e l l o become h e ll o and then he
    // ll o.
    for (;;) {
        // The size itself means that no pair was found. It also covers lists of zero or one
        // symbol, for which the scan below does not run; writing i + 1 < size avoids wrapping on
        // an empty list.
        std::size_t best = symbols.size();
        Merge best_merge{std::numeric_limits<std::uint32_t>::max(), 0};
        for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
            const auto it = merges_.find(pair_key(symbols[i], symbols[i + 1]));
            // The strict comparison keeps the leftmost of several equal pairs: "a a a" merges its
            // first two symbols.
            if (it != merges_.end() && it->second.rank < best_merge.rank) {
                best = i;
                best_merge = it->second;
            }
        }
        if (best == symbols.size()) break;
        // The left symbol becomes the joined token and the right one is removed, so neighbours can
        // form new pairs in the next round.
        symbols[best] = best_merge.result;
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    out.insert(out.end(), symbols.begin(), symbols.end());
    return {};
}

std::string Tokenizer::decode(std::span<const std::uint32_t> ids, bool skip_special_tokens) const {
    std::string bytes;
    for (const std::uint32_t id : ids) {
        // Ids beyond the table and empty slots add nothing to the text and raise no error.
        if (id >= tokens_.size() || !tokens_[id]) continue;
        if (skip_special_tokens && special_[id]) continue;
        const std::string& token = *tokens_[id];
        // A token whose characters all belong to the byte alphabet stands for those bytes; any
        // other token (an added token written as plain text) stands for itself.
        std::string mapped;
        bool all_mapped = true;
        // One character outside the alphabet makes the whole token plain text: an added token "<a
        // b>" holds a plain blank, so it is copied as written. For printable ASCII both ways give
        // the same bytes.
        for (const char32_t c : utf8_code_points(token)) {
            const auto byte = byte_level_byte(c);
            if (!byte) {
                all_mapped = false;
                break;
            }
            mapped.push_back(static_cast<char>(*byte));
        }
        bytes += all_mapped ? mapped : token;
    }
    // Converted only once all tokens are joined, because one character may be spread over several
    // of them: the bytes c3 and a9 of "é" can come from two ids. Decoding ids one at a time can
    // therefore give a different text.
    return utf8_lossy(bytes);
}

}  // namespace velmora
