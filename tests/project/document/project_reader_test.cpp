/*
 * Checks the tree reader for a whole project, from its required members to the defaults of the
 * rest. Many inputs start from a minimal project text with further members spliced in, which is
 * parsed and handed to project_from_value. The records inside have readers of their own, so the
 * tests here look at presence, order and the passing on of errors rather than at each record's
 * rules. Members that are not stored in the document are checked to be as in a new project.
 */
#include <gtest/gtest.h>

#include <string>

#include "project/document/project_reader.hpp"
#include "reader_test_support.hpp"

namespace velmora {
namespace {

using testing_support::check_errors;
using testing_support::parse;

// The shortest table accepted as an object: `next_id` and `entities` are both required.
constexpr const char* empty_table = R"({"next_id": 0, "entities": {}})";

// The mode is Simulation and `extra` comes last, so a member repeated there overrides the one
// given here once the text is a tree.
std::string minimal_project(const std::string& extra = "") {
    return std::string(R"({"infra": {}, "locomotives": )") + empty_table + R"(, "mode": "Simulation")" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

TEST(ProjectReader, RequiredMembersInDeclarationOrder) {
    // Lengths count places, defaulted ones included. `[]` is reported as length 1 because the
    // metadata at place 0 has a default and `infra` at place 1 has none. With three elements the
    // trains at place 3 are defaulted and the missing `mode` at place 4 gives length 4. An
    // explicit null is no default: `[null, {}]` fails as metadata.
    check_errors(
        {
            {"{}", "missing field `infra`"},
            {R"({"infra": {}})", "missing field `locomotives`"},
            {std::string(R"({"infra": {}, "locomotives": )") + empty_table + "}", "missing field `mode`"},
            {"[]", "invalid length 1, expected struct Project with 11 elements"},
            {"[null, {}]", "invalid type: null, expected struct ProjectMetadata"},
            {std::string("[{\"id\": \"a\", \"name\": \"b\", \"scale\": \"HO\", \"unit\": \"Mm\", \"last_saved\": null}, {}, ") +
                 empty_table + "]",
             "invalid length 4, expected struct Project with 11 elements"},
            {std::string(R"([{"id": "a", "name": "b", "scale": "HO", "unit": "Mm", "last_saved": null}, {}, )") +
                 empty_table + R"(, [0, {}], "Normal"])",
             ""},
            {"true", "invalid type: boolean `true`, expected struct Project"},
            {minimal_project(R"("infra": null)"), "invalid type: null, expected struct Infrastructure"},
            {minimal_project(R"("mode": "Mixed")"), ""},
            {minimal_project(R"("camera_state": null, "baseboard": null)"), ""},
            {minimal_project(R"("interaction_mode": null)"), "invalid type: null, expected string or map"},
        },
        project_from_value);
}

TEST(ProjectReader, DefaultsOfTheOptionalMembers) {
    auto project = project_from_value(parse(minimal_project(R"("comment": "ignored")")));
    ASSERT_TRUE(project) << project.error();
    EXPECT_EQ(project->metadata, ProjectMetadata{});
    EXPECT_EQ(project->metadata.id, "default-id");
    EXPECT_EQ(project->metadata.name, "New Project");
    EXPECT_TRUE(project->trains.empty());
    EXPECT_EQ(project->trains.next_id, 0u);
    EXPECT_TRUE(project->simulation);
    EXPECT_EQ(project->interaction_mode, InteractionMode::Edit);
    EXPECT_FALSE(project->camera_state);
    EXPECT_TRUE(project->floating_locomotives.empty());
    EXPECT_EQ(project->hardware, default_hardware_config());
    EXPECT_TRUE(project->scenery.empty());
    EXPECT_EQ(project->scenery.objects.next_id, 0u);
    EXPECT_FALSE(project->baseboard);
    // Run-time members as in a new project.
    EXPECT_TRUE(project->undo_stack.empty());
    EXPECT_TRUE(project->redo_stack.empty());
    EXPECT_TRUE(project->pending_orders.empty());
    EXPECT_FALSE(project->file_path);
    EXPECT_FALSE(project->dirty);
    // A cast of a null pointer is null too, so a project without any station would also fail here.
    EXPECT_NE(dynamic_cast<NullStation*>(project->command_station.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoopProjectListener*>(project->infra.listener.get()), nullptr);
    EXPECT_TRUE(project->infra.catalogue.definitions.empty());
}

TEST(ProjectReader, ModesAndARepeatedMember) {
    // The value tree keeps the last of two equal names, so the second "mode" wins silently.
    auto project = project_from_value(parse(minimal_project(R"("mode": "Normal", "interaction_mode": {"Auto": null})")));
    ASSERT_TRUE(project) << project.error();
    EXPECT_FALSE(project->simulation);
    EXPECT_EQ(project->interaction_mode, InteractionMode::Auto);
}

TEST(ProjectReader, AReaderErrorOfAnyMemberIsTheErrorOfTheDocument) {
    // The inner message arrives unchanged and without the name of the member it came from:
    // "missing field `id`" belongs to the train under key 1.
    check_errors(
        {
            {minimal_project(R"("trains": {"next_id": 0, "entities": {"1": {"name": "x"}}})"), "missing field `id`"},
            {minimal_project(R"("metadata": {"id": "a", "name": "b", "scale": "HO"})"), "missing field `unit`"},
            {minimal_project(R"("hardware": 3)"), "invalid type: integer `3`, expected struct HardwareConfig"},
        },
        project_from_value);
}

}  // namespace
}  // namespace velmora
