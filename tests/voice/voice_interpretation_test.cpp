/*
 * Follows a spoken sentence from the prompt text to the corrected JSON command. The first tests
 * take the pieces alone: the prompt's lines, the similarity of names, and the shaping of a reply.
 * The fixture then runs parse_voice_command end to end on a small project, with a planned model on
 * disk that gives the same reply for each sentence. One VoiceState lasts through a test, so a
 * second call shows what the first one left loaded, or left empty after a failure.
 */
#include "voice/voice_interpretation.hpp"

#include <gtest/gtest.h>

#include "base/logger.hpp"
#include "fixtures/voice_fixtures.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "platform/utf8.hpp"
#include "voice/voice_prompt.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The piece after the last line feed is kept even when it is empty. A text that ended with a line
// feed would therefore show one more, empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
        lines.push_back(text.substr(start, at - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

TEST(VoicePrompt, NamesAndSentenceFillTheirLinesAndNothingFollowsTheOpening) {
    const auto lines = lines_of(build_voice_prompt({"BB67000", "X1234"}, {"Gare Voyageurs Centre", "Quai 1"},
                                                   "démarre la bébé 67000"));
    // The tests below index fixed lines, so the count is asserted first. With 38 lines and the
    // last one equal to the opening, nothing can follow it, not even a line feed; the model has to
    // continue inside the quotes.
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], "<|im_start|>system");
    EXPECT_EQ(lines[5], "Locomotives autorisées: BB67000, X1234.");
    EXPECT_EQ(lines[6], "Cantons autorisés: Gare Voyageurs Centre, Quai 1.");
    EXPECT_EQ(lines[35], "démarre la bébé 67000<|im_end|>");
    EXPECT_EQ(lines[36], "<|im_start|>assistant");
    EXPECT_EQ(lines[37], "{\"action\": \"");

    // Empty lists and an empty sentence keep their lines, so the later lines do not move up.
    const auto empty = lines_of(build_voice_prompt({}, {}, ""));
    EXPECT_EQ(empty[5], "Locomotives autorisées: .");
    EXPECT_EQ(empty[6], "Cantons autorisés: .");
    EXPECT_EQ(empty[35], "<|im_end|>");
}

TEST(VoicePrompt, OnlyTheThreeFrenchLettersLeaveAscii) {
    const std::string prompt = build_voice_prompt({}, {}, "");
    std::string outside;
    for (const char32_t c : utf8_code_points(prompt)) {
        if (c >= 0x80) append_utf8(outside, c);
    }
    // The search goes byte by byte, yet it is exact: the three letters share the lead byte C3 and
    // differ in the second, so another accented letter brings in a byte outside the set. The check
    // below keeps an empty string from passing.
    EXPECT_EQ(outside.find_first_not_of("éèà"), std::string::npos) << outside;
    EXPECT_NE(outside.find("è"), std::string::npos);
}

// The value is one minus the edits over the length of the longer text: one space removed from
// eight characters gives 1 - 1/8 = 0.875. Case counts as an edit, and two empty texts are equal
// rather than a division by zero. Counted in bytes, the last pair would be two edits in five, 0.6.
TEST(VoiceNames, SimilarityCountsCodePoints) {
    EXPECT_DOUBLE_EQ(levenshtein_similarity("BB 67000", "BB67000"), 0.875);
    EXPECT_DOUBLE_EQ(levenshtein_similarity("", ""), 1.0);
    EXPECT_DOUBLE_EQ(levenshtein_similarity("abc", ""), 0.0);
    EXPECT_DOUBLE_EQ(levenshtein_similarity("Gare", "gare"), 0.75);
    // One character, two bytes: one edit in four characters.
    EXPECT_DOUBLE_EQ(levenshtein_similarity("Quai", "Quaé"), 0.75);
}

// A reply is parsed, reduced to the members its action keeps, and has its names replaced by the
// nearest known ones. In the tie, BB6700 is one edit in seven from both BB67000 and BB67001, so
// the list order decides. Autorail has no character in common with a known name and stays as it
// is. An unknown action text keeps only itself, while an action that is not text filters nothing.
// Text that does not parse comes back untouched, spaces included.
TEST(VoiceReply, IsFilteredCorrectedAndWrittenCompactInKeyOrder) {
    const std::vector<std::string> locomotives{"BB67000", "X1234", "BB67001"};
    const std::vector<std::string> blocks{"Gare Voyageurs Centre", "Quai 1", "Quai 2"};
    const struct {
        const char* what;
        std::string reply;
        std::string answer;
    } cases[] = {
        {"near name", R"({"action": "START", "locomotive": "BB 67000"})", R"({"action":"START","locomotive":"BB67000"})"},
        {"no similar name", R"({"action": "STOP", "locomotive": "Autorail"})", R"({"action":"STOP","locomotive":"Autorail"})"},
        {"tie goes to the first", R"({"action": "STOP", "locomotive": "BB6700"})", R"({"action":"STOP","locomotive":"BB67000"})"},
        {"exact name kept", R"({"action": "STOP", "locomotive": "BB67001"})", R"({"action":"STOP","locomotive":"BB67001"})"},
        {"member the action does not keep",
         R"({"action": "SPEED", "locomotive": "BB67000", "speed": "100", "block": "Quai 1"})",
         R"({"action":"SPEED","locomotive":"BB67000","speed":"100"})"},
        {"travel corrects both", R"({"locomotive": "x1234", "block": "gare voyageurs centre", "action": "TRAVEL"})",
         R"({"action":"TRAVEL","block":"Gare Voyageurs Centre","locomotive":"X1234"})"},
        {"lower-case action keeps only itself", R"({"action": "start", "locomotive": "BB67000"})", R"({"action":"start"})"},
        {"numeric action keeps everything", R"({"action": 3, "locomotive": "BB 67000", "extra": [1]})",
         R"({"action":3,"extra":[1],"locomotive":"BB67000"})"},
        {"numbers stay numbers", R"({"action": "TOGGLE", "turnout": 3})", R"({"action":"TOGGLE","turnout":3})"},
        {"only strings are corrected", R"({"action": "START", "locomotive": 67000})", R"({"action":"START","locomotive":67000})"},
        {"non-ASCII written as is", R"({"action": "TRAVEL", "block": "\u00c9cluse"})", R"({"action":"TRAVEL","block":"Écluse"})"},
        {"not an object", R"([1, "a"])", R"([1,"a"])"},
        {"cut off before the brace", R"({"action": "START", "locomotive": "BB)", R"({"action": "START", "locomotive": "BB)"},
    };
    for (const auto& c : cases) EXPECT_EQ(shape_voice_reply(c.reply, locomotives, blocks), c.answer) << c.what;
    // Without known names there is nothing to correct towards, but the reply is still rewritten in
    // compact form.
    EXPECT_EQ(shape_voice_reply(R"({"action": "START", "locomotive": "BB 67000"})", {}, {}),
              R"({"action":"START","locomotive":"BB 67000"})");
}

// A project, a data directory and the planned model of the generation tests, end to end.
class ParseVoiceCommandTest : public ::testing::Test {
protected:
    // The order of adding matters: the BB67000 comes first and is the one found later under id 0.
    ParseVoiceCommandTest() : project(make_shared_project(Project::make_new())) {
        Locomotive bb;
        bb.name = "BB67000";
        project->project.locomotives.add(bb);
        Locomotive x;
        x.name = "X1234";
        project->project.locomotives.add(x);
        Block gare;
        gare.name = "Gare";
        project->project.infra.blocks.add(gare);
    }

    // There is no resource directory and the development path is never created, so a model can
    // only come from the data directory.
    VoiceDirectories directories() const {
        return {tmp.path() / "data", std::nullopt, tmp.path() / "no-dev-model"};
    }
    fs::path installed() const { return tmp.path() / "data" / "voice-command" / "qwen2.5-0.5b-q4"; }

    // A model that answers "START" for the BB 67000 whatever the sentence: its successor chain
    // starts from the prompt's last token, the same for every sentence.
    void write_model(const fs::path& dir) {
        const std::vector<std::string> chain{"START", "\", \"locomotive\": \"", "BB 67000", "\"}"};
        // The chain doubles as the list of reply tokens. Only the files left in the directory are
        // used afterwards.
        test::PlannedModel(dir, chain).plan(voice_answer_opening, chain);
    }

    TempDir tmp;
    ProjectHandle project;
    VoiceState state;
};

TEST_F(ParseVoiceCommandTest, FirstSentenceInstallsThePendingArchiveLoadsAndAnswers) {
    TempDir staging;
    write_model(staging / "qwen2.5-0.5b-q4");
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"tokenizer.json", "config.json", "model.safetensors"}) {
        // Entries carry the model directory's name, because the archive is unpacked one level
        // above it.
        files.emplace_back(std::string("qwen2.5-0.5b-q4/") + name, test::read_file(staging / "qwen2.5-0.5b-q4" / name));
    }
    test::write_file(tmp / "data" / "voice-command" / "voice-command-2.0.1.zip", test::zip_bytes(files));
    EXPECT_TRUE(check_voice_model_status(state, directories()));

    const auto before = log_history_snapshot();
    const auto answer = parse_voice_command(state, *project, "démarre la bébé 67000", directories());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, R"({"action":"START","locomotive":"BB67000"})");
    EXPECT_TRUE(state.model_loaded());
    std::size_t infos = 0;
    for (const auto& e : log_history_snapshot()) {
        // The history is shared by the whole process, so only entries newer than the snapshot
        // count. The snapshot may be empty, and back() must not be called then.
        if ((before.empty() || e.id > before.back().id) && e.source == "Voice" && e.severity == Severity::Info) ++infos;
    }
    // One install logs three lines: archive found, extraction done, archive removed.
    EXPECT_EQ(infos, 3u);

    // The loaded model is kept; the names are read again for every sentence.
    fs::remove_all(installed());
    // The files are gone, so a reload would fail. The model still says BB 67000, which is two
    // edits in ten from the new name, a similarity of 0.8, and is corrected to it.
    project->project.locomotives.find(0)->name = "BB 67000 R";
    EXPECT_EQ(parse_voice_command(state, *project, "encore", directories()),
              std::string(R"({"action":"START","locomotive":"BB 67000 R"})"));
}

TEST_F(ParseVoiceCommandTest, ASentenceLongerThanTheModelsContextIsRefusedAndTheNextOneRuns) {
    write_model(installed());
    // The test model reads 4096 positions; the words alone take more, whatever their merges.
    std::string sentence;
    for (int i = 0; i < 3000; ++i) sentence += "vitesse ";
    EXPECT_EQ(parse_voice_command(state, *project, sentence, directories()),
              std::unexpected(std::string("voice.error.sentence_too_long")));
    // The refusal must leave the loaded model usable and its locks free.
    EXPECT_EQ(parse_voice_command(state, *project, "démarre la BB67000", directories()),
              std::string(R"({"action":"START","locomotive":"BB67000"})"));
}

TEST_F(ParseVoiceCommandTest, ATokenizerWithIdsPastTheModelsVocabularyIsRefusedAtLoad) {
    write_model(installed());
    auto value = *parse_json(test::read_file(installed() / "config.json"));
    // The tokenizer keeps its ids while the model now claims only ids 0 to 3. The offending id
    // depends on the test model, so only the text around it is compared.
    value["vocab_size"] = 4;
    std::string smaller;
    JsonWriter(smaller).value(value);
    test::write_file(installed() / "config.json", smaller);
    const auto refused = parse_voice_command(state, *project, "démarre", directories());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("tokenizer.json: the token id ")) << refused.error();
    EXPECT_TRUE(refused.error().ends_with(" is outside the model's vocabulary of 4")) << refused.error();
    EXPECT_FALSE(state.model_loaded());
}

TEST_F(ParseVoiceCommandTest, WithoutAModelTheSentenceFailsAndNothingIsLoaded) {
    EXPECT_EQ(parse_voice_command(state, *project, "démarre", directories()),
              std::unexpected(std::string("voice.error.model_missing")));
    EXPECT_FALSE(state.model_loaded());
}

TEST_F(ParseVoiceCommandTest, ALoadingFailureLeavesTheStateEmptyAndTheNextSentenceTriesAgain) {
    write_model(installed());
    const std::string config = test::read_file(installed() / "config.json");
    auto value = *parse_json(config);
    // The error names both the file and the member, so the loader's own text reaches the caller
    // unchanged.
    value.erase("hidden_act");
    std::string broken;
    JsonWriter(broken).value(value);
    test::write_file(installed() / "config.json", broken);

    EXPECT_EQ(parse_voice_command(state, *project, "démarre", directories()),
              std::unexpected(std::string("config.json: missing member \"hidden_act\"")));
    EXPECT_FALSE(state.model_loaded());
    {
        // The inner block releases the lock before the next sentence, which needs the same mutex
        // and would otherwise wait for this thread forever.
        std::lock_guard lock(state.tokenizer_mutex);
        EXPECT_EQ(state.tokenizer, nullptr);
    }
    test::write_file(installed() / "config.json", config);
    EXPECT_EQ(parse_voice_command(state, *project, "démarre", directories()),
              std::string(R"({"action":"START","locomotive":"BB67000"})"));
    // The configuration is stored once a load has succeeded, so its presence shows that the second
    // attempt went all the way.
    std::lock_guard lock(state.config_mutex);
    EXPECT_TRUE(state.config.has_value());
}

}  // namespace
}  // namespace velmora
