#pragma once

// Runs the application's own command table against one project, as the page would: by name,
// with a JSON payload, answered synchronously.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"
#include "fixtures/network_fixtures.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora::fixture {

class CommandHarness {
public:
    struct Answer {
        bool ok = false;
        nlohmann::json value;  // the reply, or the error's JSON form
    };

    // A new project whose infrastructure (tracks, connections, catalogue) is `infra`.
    explicit CommandHarness(Infrastructure infra = {}) {
        std::tie(shell, app) = fake::make_recording_app();
        Project project = Project::make_new();
        project.infra = std::move(infra);
        rebuild_port_links(project.infra);
        shared = make_shared_project(std::move(project));
        app.state().manage(shared);
        listener = record(shared->project.infra);
    }

    Answer call(std::string command, nlohmann::json payload = nlohmann::json::object()) {
        fake::CapturedReply captured;
        Invocation invocation{std::move(command), std::move(payload), app, captured.make()};
        EXPECT_TRUE(dispatcher.dispatch(invocation)) << invocation.command;
        if (captured.answers->size() != 1) {
            ADD_FAILURE() << "answered " << captured.answers->size() << " times";
            return {};
        }
        const auto& answer = captured.answers->front();
        return {answer.ok, nlohmann::json::parse(answer.text)};
    }

    // The refusal text of a call that must fail.
    std::string error(std::string command, nlohmann::json payload = nlohmann::json::object()) {
        Answer answer = call(std::move(command), std::move(payload));
        EXPECT_FALSE(answer.ok) << answer.value.dump();
        return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
    }

    Project& project() { return shared->project; }
    std::size_t undo_steps() { return project().undo_stack.size(); }
    // The paths of the value changes published so far, in order.
    std::vector<std::string> published_paths() const {
        std::vector<std::string> paths;
        for (const auto& [path, _] : listener->values) paths.push_back(path);
        return paths;
    }

    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    ProjectHandle shared;
    std::shared_ptr<RecordingListener> listener;
    Dispatcher dispatcher{application_command_table(), [](std::function<void()> task) { task(); }};
};

}  // namespace velmora::fixture
