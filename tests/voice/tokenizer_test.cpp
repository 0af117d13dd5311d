/*
 * Tests the tokenizer on a small synthetic tokenizer.json made by the fixture. Encoding is
 * followed through its stages: added tokens are cut out, the text is normalized to NFC and cut
 * into pieces, the bytes are mapped to a printable alphabet, and merges join them by rank.
 * Decoding is checked in the other direction, with and without special tokens. The last tests
 * change one setting of a valid file at a time and expect a refusal that names it.
 */
#include "voice/tokenizer.hpp"

#include <gtest/gtest.h>

#include "fixtures/voice_fixtures.hpp"

namespace velmora {
namespace {

using test::default_tokenizer_spec;
using test::synthetic_tokenizer_json;
using test::TokenizerSpec;

Tokenizer make_tokenizer(const TokenizerSpec& spec = default_tokenizer_spec()) {
    auto t = Tokenizer::from_json(synthetic_tokenizer_json(spec));
    EXPECT_TRUE(t) << (t ? "" : t.error());
    return std::move(*t);
}

// Decodes each id by itself, with specials kept, to show where the token borders fall. This suits
// tokens made of whole characters; one that ends inside a UTF-8 sequence would show up as a
// replacement character.
std::vector<std::string> decoded_tokens(const Tokenizer& t, const std::vector<std::uint32_t>& ids) {
    std::vector<std::string> out;
    for (const auto id : ids) out.push_back(t.decode(std::vector<std::uint32_t>{id}, false));
    return out;
}

// In each case the pieces joined together give the text back, so the cut drops nothing. Digits
// stand alone, a word takes one leading space or apostrophe with it, and of two spaces the second
// goes to the word. A space before a digit remains a piece of its own.
TEST(Tokenizer, PreTokenizerCutsTextAsTheQwenPatternDoes) {
    const Tokenizer t = make_tokenizer();
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"démarre bébé 67 000", {"démarre", " bébé", " ", "6", "7", " ", "0", "0", "0"}},
        {"l'autorail", {"l", "'autorail"}},
        {"a  b", {"a", " ", " b"}},
        {"it'S", {"it", "'S"}},
        {"{\"action\": \"", {"{\"", "action", "\":", " \""}},
        {"x\n\ny", {"x", "\n\n", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(t.pre_tokenize(c.text), c.pieces) << c.text;
}

TEST(Tokenizer, ByteLevelAlphabetMapsEveryByteOnce) {
    EXPECT_EQ(byte_level_encode("é"), "Ã©");
    EXPECT_EQ(byte_level_encode(" "), "Ġ");
    EXPECT_EQ(byte_level_encode("\n"), "Ċ");
    std::set<char32_t> seen;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = byte_level_char(static_cast<unsigned char>(b));
        // insert reports false when another byte has already produced the same character.
        EXPECT_TRUE(seen.insert(c).second);
        EXPECT_EQ(byte_level_byte(c), static_cast<unsigned char>(b));
    }
    EXPECT_EQ(byte_level_byte(U'\u0200'), std::nullopt);
}

TEST(Tokenizer, MergesApplyByRankInBothFileForms) {
    for (const bool pairs : {true, false}) {
        // Both specs hold the same two merges in opposite order, and list order is rank. In "abc"
        // the better-ranked merge uses up the b, so the other one can no longer apply. The pairs
        // flag changes only how merges are written in the file.
        TokenizerSpec ab_first{{{"a", "b"}, {"b", "c"}}, pairs, {}};
        TokenizerSpec bc_first{{{"b", "c"}, {"a", "b"}}, pairs, {}};
        const Tokenizer t1 = make_tokenizer(ab_first);
        const Tokenizer t2 = make_tokenizer(bc_first);
        EXPECT_EQ(decoded_tokens(t1, *t1.encode("abc")), (std::vector<std::string>{"ab", "c"}));
        EXPECT_EQ(decoded_tokens(t2, *t2.encode("abc")), (std::vector<std::string>{"a", "bc"}));
    }
}

TEST(Tokenizer, EncodesFrenchWordsThroughChainedMerges) {
    const Tokenizer t = make_tokenizer();
    const auto ids = t.encode("démarre bébé l'autorail");
    ASSERT_TRUE(ids);
    // "démarre" is 8 bytes, since é takes two, so reaching one token takes 7 merges that build on
    // earlier results. The space goes to the l, and the apostrophe starts the next piece.
    EXPECT_EQ(decoded_tokens(t, *ids), (std::vector<std::string>{"démarre", " bébé", " l", "'autorail"}));
}

TEST(Tokenizer, AddedTokensAreCutOutBeforeAnythingElse) {
    const Tokenizer t = make_tokenizer();
    const auto start = *t.token_id("<|im_start|>");
    const auto end = *t.token_id("<|im_end|>");
    // The text ends in a marker without its closing characters, which must not count as the added
    // token; hence exactly one end id.
    const auto ids = t.encode("<|im_start|>user\nab<|im_end|><|im_end");
    ASSERT_TRUE(ids);
    ASSERT_GE(ids->size(), 3u);
    EXPECT_EQ(ids->front(), start);
    EXPECT_EQ(std::count(ids->begin(), ids->end(), end), 1);
    // The unfinished marker stays text, cut as any text would be.
    EXPECT_EQ(t.decode(*ids, false), "<|im_start|>user\nab<|im_end|><|im_end");
    // Skipping specials drops the two complete markers, but the unfinished one survives because it
    // was encoded as ordinary text.
    EXPECT_EQ(t.decode(*ids, true), "user\nab<|im_end");
}

TEST(Tokenizer, NormalizesToNfcBeforeCutting) {
    const Tokenizer t = make_tokenizer();
    // An e followed by a combining acute accent must yield the same ids as the single character é.
    EXPECT_EQ(t.encode("e\u0301"), t.encode("é"));
    EXPECT_EQ(nfc_normalize("de\u0301marre"), "démarre");
}

TEST(Tokenizer, DecodeLeavesOutSpecialsAndUnknownIdsAndRepairsBrokenBytes) {
    const Tokenizer t = make_tokenizer();
    const auto special = *t.token_id("<|endoftext|>");
    const auto a = *t.token_id("a");
    // 0x80 can only continue a UTF-8 sequence, so by itself it is invalid and decodes to U+FFFD,
    // the bytes EF BF BD.
    const auto lone_continuation = *t.token_id(byte_level_encode("\x80"));
    // The id 999999 is in no vocabulary entry and is left out in both modes, while the special
    // token is left out only when the flag is true.
    const std::vector<std::uint32_t> ids{a, special, 999999, lone_continuation, a};
    // The literal is split because a hex escape takes as many hex digits as follow, and the letter
    // a is one.
    EXPECT_EQ(t.decode(ids, true), "a\xEF\xBF\xBD" "a");
    EXPECT_EQ(t.decode(ids, false), "a<|endoftext|>\xEF\xBF\xBD" "a");
}

TEST(Tokenizer, FrenchSentencesRoundTrip) {
    const Tokenizer t = make_tokenizer();
    // The samples mix tabs, trailing spaces, a ligature and Japanese characters. Bytes of one
    // character can land in different tokens, so decode has to join them before it checks the
    // UTF-8. The round trip holds for text already in NFC; other text would come back composed.
    for (const std::string text : {"démarre la BB 67000 vers la gare", "envoie la Fleischmann à la Gare Voyageurs Centre",
                                   "bascule l'aiguillage 3", "vitesse 100 pour la X1234\n\t  ", "Œuvre — « très » 日本"}) {
        const auto ids = t.encode(text);
        ASSERT_TRUE(ids) << text;
        EXPECT_EQ(t.decode(*ids, true), text);
    }
}

TEST(Tokenizer, RefusesFilesItCannotRun) {
    // Builds a fresh valid file for each row, so changes do not add up. The parameter is auto
    // because every lambda passed in has its own type.
    const auto with = [](auto change) {
        nlohmann::json file = synthetic_tokenizer_json(default_tokenizer_spec());
        change(file);
        return file;
    };
    const struct {
        const char* what;
        nlohmann::json file;
        const char* message;
    } cases[] = {
        {"word piece", with([](auto& f) { f["model"]["type"] = "WordPiece"; }), "model type \"WordPiece\""},
        {"NFKC", with([](auto& f) { f["normalizer"] = {{"type", "NFKC"}}; }), "normalizer \"NFKC\""},
        {"whitespace", with([](auto& f) { f["pre_tokenizer"] = {{"type", "Whitespace"}}; }), "pre-tokenizer \"Whitespace\""},
        {"removed", with([](auto& f) { f["pre_tokenizer"]["pretokenizers"][0]["behavior"] = "Removed"; }), "Isolated"},
        {"bad regex", with([](auto& f) { f["pre_tokenizer"]["pretokenizers"][0]["pattern"]["Regex"] = "(unclosed"; }),
         "pattern is invalid"},
        {"merge outside", with([](auto& f) { f["model"]["merges"].push_back({"zz", "q"}); }), "outside the vocabulary"},
        {"merge text", with([](auto& f) { f["model"]["merges"].push_back("a b c"); }), "is not two tokens"},
        {"lstrip", with([](auto& f) { f["added_tokens"][0]["lstrip"] = true; }), "\"lstrip\""},
        {"no vocab", with([](auto& f) { f["model"].erase("vocab"); }), "vocabulary is missing"},
        {"decoder", with([](auto& f) { f["decoder"] = {{"type", "WordPiece"}}; }), "decoder \"WordPiece\""},
        // Ids far past the entries the file holds would size the table by the id: 4 G slots, or
        // 100 M (3.9 GB) for a 24 KB file.
        {"largest id", with([](auto& f) { f["model"]["vocab"]["a"] = 4294967295u; }),
         "the id 4294967295 of the token \"a\" is outside the vocabulary of"},
        {"far id", with([](auto& f) { f["model"]["vocab"]["a"] = 100000000u; }), "the id 100000000 of the token \"a\""},
        {"added id", with([](auto& f) { f["added_tokens"][0]["id"] = 100000000u; }), "the id 100000000 of the token"},
    };
    for (const auto& c : cases) {
        const auto t = Tokenizer::from_json(c.file);
        ASSERT_FALSE(t) << c.what;
        // Looks for a part of the message, so the surrounding wording may change as long as the
        // offending setting is still named.
        EXPECT_NE(t.error().find(c.message), std::string::npos) << c.what << ": " << t.error();
    }
}

TEST(Tokenizer, FileThatIsNotJsonIsRefusedWithTheReadersText) {
    test::TempDir dir;
    test::write_file(dir / "tokenizer.json", "{\"model\": ");
    const auto t = Tokenizer::from_file((dir / "tokenizer.json").string());
    ASSERT_FALSE(t);
    // The message starts with the bare file name although a full path was passed in.
    EXPECT_TRUE(t.error().starts_with("tokenizer.json: ")) << t.error();
    EXPECT_FALSE(Tokenizer::from_file((dir / "missing.json").string()));
}

}  // namespace
}  // namespace velmora
