/*
 * Runs the voice model commands through the application's real command table, with a temporary
 * data directory and a small planned model in place of a full one. A test calls a command by name,
 * the dispatcher runs its body on the spot, and the captured reply is compared as a whole. The
 * tests share the path of a model from archive to answer: status, installation, then parsing a
 * sentence against the locomotives of the project.
 */
#include <gtest/gtest.h>

#include "commands/dispatcher.hpp"
#include "fixtures/voice_fixtures.hpp"
#include "model/project.hpp"
#include "platform/data_directories.hpp"
#include "shell_fake/recording_shell.hpp"
#include "voice/voice_prompt.hpp"
#include "voice/voice_state.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Success flag and parsed reply together, with a generated comparison, so one EXPECT_EQ checks
// both and an error text cannot pass for a result.
struct Answer {
    bool ok = false;
    json value;
    bool operator==(const Answer&) const = default;
};

// The application's own table behind a dispatcher that runs asynchronous bodies at once, over
// an application whose data directory is a temporary one.
class VoiceCommandsTest : public ::testing::Test {
protected:
    VoiceCommandsTest() {
        std::tie(shell, app) = fake::make_recording_app();
        app.state().manage(std::make_shared<AppDirectories>(AppDirectories{tmp / "data", std::nullopt}));
        app.state().manage(voice);
        app.state().manage(project);
    }

    // The reply must be there when dispatch returns, which holds because the dispatcher below runs
    // tasks inline. Exactly one answer is expected; the early return keeps front() from being used
    // on an empty list, since EXPECT_EQ does not stop the function.
    Answer call(std::string command, json payload) {
        fake::CapturedReply captured;
        Invocation inv{std::move(command), std::move(payload), app, captured.make()};
        EXPECT_TRUE(dispatcher.dispatch(inv));
        EXPECT_EQ(captured.answers->size(), 1u);
        if (captured.answers->empty()) return {};
        return {captured.answers->front().ok, json::parse(captured.answers->front().text)};
    }

    fs::path voice_dir() const { return tmp / "data" / "voice-command"; }

    // An archive of a model that answers START for the BB 67000 whatever the sentence.
    std::string model_archive() const {
        // The staging directory goes away on return, so the files are read into memory before they
        // are zipped.
        test::TempDir staging;
        const std::vector<std::string> chain{"START", "\", \"locomotive\": \"", "BB 67000", "\"}"};
        test::PlannedModel(staging / "qwen2.5-0.5b-q4", chain).plan(voice_answer_opening, chain);
        std::vector<std::pair<std::string, std::string>> files;
        for (const char* name : {"tokenizer.json", "config.json", "model.safetensors"}) {
            // The folder name is part of each archive entry, which is why unpacking puts the model
            // in a folder of that name below the voice directory.
            const std::string entry = std::string("qwen2.5-0.5b-q4/") + name;
            files.emplace_back(entry, test::read_file(staging / entry));
        }
        return test::zip_bytes(files);
    }

    // Declared first and so destroyed last, after the application and the other members that may
    // still refer to the directory.
    test::TempDir tmp;
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    std::shared_ptr<VoiceState> voice = std::make_shared<VoiceState>();
    ProjectHandle project = make_shared_project(Project::make_new());
    Dispatcher dispatcher{application_command_table(), [](std::function<void()> task) { task(); }};
};

TEST_F(VoiceCommandsTest, StatusLooksInTheApplicationsDataDirectory) {
    EXPECT_EQ(call("check_voice_model_status", json::object()), (Answer{true, false}));
    // The content is no real archive, so the status turns true by the presence of the file alone.
    test::write_file(voice_dir() / "voice-command-2.0.1.zip", "pending");
    EXPECT_EQ(call("check_voice_model_status", json::object()), (Answer{true, true}));
}

TEST_F(VoiceCommandsTest, InstallUnpacksIntoTheVoiceDirectoryOrAnswersTheErrorText) {
    const fs::path archive = tmp / "Downloads" / "voice-command-2.0.1.zip";
    test::write_file(archive, model_archive());
    EXPECT_EQ(call("install_voice_model", {{"path", archive.string()}}), (Answer{true, nullptr}));
    EXPECT_TRUE(fs::is_regular_file(voice_dir() / "qwen2.5-0.5b-q4" / "model.safetensors"));
    // Installing consumes the archive. The last call below relies on that: it names the same path
    // again and finds nothing there.
    EXPECT_FALSE(fs::exists(archive));

    // This file does not exist either, yet the answer is about the wrong archive, so the name is
    // checked before the file is looked for.
    EXPECT_EQ(call("install_voice_model", {{"path", (tmp / "model.zip").string()}}),
              (Answer{false, "voice.error.wrong_archive"}));
    EXPECT_EQ(call("install_voice_model", {{"path", archive.string()}}),
              (Answer{false, "voice.error.archive_not_found"}));
}

TEST_F(VoiceCommandsTest, SentenceIsAnsweredAsTheCommandsJsonText) {
    EXPECT_EQ(call("parse_voice_command", {{"text", "démarre la bébé 67000"}}),
              (Answer{false, "voice.error.model_missing"}));

    {
        // The block ends the lock before the next call, whose body runs on this same thread.
        std::lock_guard lock(project->mutex);
        Locomotive bb;
        bb.name = "BB67000";
        project->project.locomotives.add(bb);
    }
    // Nothing installs this archive explicitly; parsing the sentence is enough to get the model
    // loaded.
    test::write_file(voice_dir() / "voice-command-2.0.1.zip", model_archive());
    // The model says "BB 67000" with a space, and the answer carries the project's spelling
    // "BB67000". The value is a JSON string that itself holds JSON text, not an object.
    EXPECT_EQ(call("parse_voice_command", {{"text", "démarre la bébé 67000"}}),
              (Answer{true, R"({"action":"START","locomotive":"BB67000"})"}));
    EXPECT_TRUE(voice->model_loaded());
    EXPECT_EQ(call("check_voice_model_status", json::object()), (Answer{true, true}));
}

}  // namespace
}  // namespace velmora
