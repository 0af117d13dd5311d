/*
 * Sends the project metadata commands through a dispatcher and checks the effect on the open
 * project, its undo stack, the window title and the emitted events. The project sits in a shared
 * handle that the app state also manages, so a test can prepare and read the very project the
 * command changes. Table cases each build a new harness, so no undo step, dirty flag or event
 * carries over from one case to the next.
 */
#include "commands/metadata_commands.hpp"

#include <gtest/gtest.h>

#include "commands/dispatcher.hpp"
#include "fixtures/project_fixtures.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

struct Harness {
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    ProjectHandle project = make_shared_project(fixtures::make_minimal_project());
    // The executor runs each task at once on the calling thread, so the reply has been captured by
    // the time dispatch returns. With a deferred task, call() would read the answers too early.
    Dispatcher dispatcher{application_command_table(), [](std::function<void()> task) { task(); }};

    Harness() {
        std::tie(shell, app) = fake::make_recording_app();
        app.state().manage(project);
    }

    // Gives the ok flag and the parsed reply. A command that answers twice or not at all comes
    // back as a failure with its own text, so tests that expect success catch it.
    std::pair<bool, json> call(std::string command, json payload = json::object()) {
        fake::CapturedReply captured;
        Invocation inv{std::move(command), std::move(payload), app, captured.make()};
        EXPECT_TRUE(dispatcher.dispatch(inv));
        if (captured.answers->size() != 1) return {false, "not answered once"};
        return {captured.answers->front().ok, json::parse(captured.answers->front().text)};
    }
    Project& open() { return project->project; }
};

// Starts from settings the command accepts and lays the given members over them: a new key such as
// autoSpeed is added, an existing one such as unit is replaced. The unit uses the object form of a
// variant, {"Inch": null}, which must decode like the plain string.
json settings(json speeds) {
    json payload = {{"name", "Yard"}, {"scale", "N"}, {"unit", {{"Inch", nullptr}}}, {"speedUnit", "SpeedSteps"}};
    payload.update(speeds);
    return payload;
}

}  // namespace

TEST(UpdateProjectMetadata, StoresTheSettingsAndClearsSpeedsThatAreNotPositive) {
    struct Case {
        json speeds;
        std::optional<double> auto_speed;
        std::optional<double> diverging_speed;
    };
    // Positive speeds are stored, 0 and -5 are cleared, and a null or absent speed is cleared as
    // well rather than left as it was.
    const std::vector<Case> cases = {
        {{{"autoSpeed", 60}, {"divergingSpeed", 25.5}}, 60.0, 25.5},
        {{{"autoSpeed", 0}, {"divergingSpeed", -5}}, std::nullopt, std::nullopt},
        {{{"autoSpeed", nullptr}}, std::nullopt, std::nullopt},
        {json::object(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Harness h;
        // Both speeds start at 10, so an empty value afterwards shows that the command cleared it
        // and not that it was never set.
        h.open().metadata.auto_speed = 10.0;
        h.open().metadata.diverging_speed = 10.0;
        h.open().metadata.max_grade = 3.0;
        auto [ok, reply] = h.call("update_project_metadata", settings(c.speeds));
        ASSERT_TRUE(ok) << reply.dump();
        const ProjectMetadata& m = h.open().metadata;
        EXPECT_EQ(m.name, "Yard");
        EXPECT_EQ(m.scale, Scale::N);
        EXPECT_EQ(m.unit, LengthUnit::Inch);
        EXPECT_EQ(m.speed_unit, SpeedUnit::SpeedSteps);
        EXPECT_EQ(m.auto_speed, c.auto_speed) << c.speeds.dump();
        EXPECT_EQ(m.diverging_speed, c.diverging_speed) << c.speeds.dump();
        EXPECT_EQ(m.max_grade, 3.0) << "members the dialog does not edit stay";
    }
}

TEST(UpdateProjectMetadata, MarksDirtyRecordsOneStepAndAnnouncesTheMetadata) {
    Harness h;
    ASSERT_TRUE(h.call("update_project_metadata", settings({{"autoSpeed", 40}})).first);
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.shell->titles, std::vector<std::string>{"Velmora - Untitled*"}) << "the name is not the title";
    ASSERT_EQ(h.open().undo_stack.size(), 1u);
    EXPECT_EQ(h.open().undo_stack.back().label, "history.update_project_settings");
    EXPECT_NE(h.open().undo_stack.back().snapshot.find("New Project"), std::string::npos) << "taken before the change";
    auto emitted = h.shell->emitted_snapshot();
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back().event, "project-metadata-updated");
    std::string expected;
    // Written by the project's own metadata after the change. The event payload must equal this
    // text byte for byte, while the query's answer is compared as parsed JSON.
    ASSERT_TRUE(h.open().metadata.write_json(expected));
    EXPECT_EQ(emitted.back().payload, expected);
    EXPECT_EQ(h.call("get_project_metadata").second, json::parse(expected));
}

TEST(UpdateProjectMetadata, RefusedArgumentsChangeNothing) {
    struct Case {
        json payload;
        std::string error;
    };
    const std::string cmd = "update_project_metadata";
    // The first three cases spoil one member of otherwise valid settings. The last is written out
    // in full, because settings() can replace a member but not take one away.
    const std::vector<Case> cases = {
        {settings({{"unit", "mm"}}),
         "invalid args `unit` for command `update_project_metadata`: unknown variant `mm`, expected one of `Mm`, `Inch`, `M`"},
        {settings({{"speedUnit", "Steps"}}),
         "invalid args `speedUnit` for command `update_project_metadata`: unknown variant `Steps`, expected one of "
         "`Percent`, `KmH`, `MpH`, `SpeedSteps`"},
        {settings({{"autoSpeed", "5"}}),
         "invalid args `autoSpeed` for command `update_project_metadata`: invalid type: string \"5\", expected f64"},
        {{{"scale", "N"}, {"unit", "Mm"}, {"speedUnit", "KmH"}},
         "invalid args `name` for command `update_project_metadata`: command update_project_metadata missing required key "
         "name"},
    };
    for (const auto& c : cases) {
        Harness h;
        auto [ok, reply] = h.call(cmd, c.payload);
        EXPECT_FALSE(ok);
        EXPECT_EQ(reply, json(c.error));
        // A refusal must come before every effect: no undo step, no dirty flag and no event.
        EXPECT_TRUE(h.open().undo_stack.empty());
        EXPECT_FALSE(h.open().dirty);
        EXPECT_TRUE(h.shell->emitted_snapshot().empty());
    }
}
