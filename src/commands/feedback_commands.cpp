#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "feedback/feedback_export.hpp"
#include "feedback/feedback_outbox.hpp"
#include "feedback/update_check.hpp"
#include "platform/task_pool.hpp"

namespace velmora {

namespace {

// Each body runs on the pool for blocking work; the command's worker waits for it and answers
// its result.
template <class Work>
CommandResult on_blocking_pool(Work work) {
    auto done = run_and_wait(blocking_work_pool(), std::move(work));
    if (!done) return std::unexpected(done.error());
    if (!*done) return std::unexpected(done->error());
    if constexpr (std::is_void_v<typename std::remove_cvref_t<decltype(*done)>::value_type>) {
        return nullptr;
    } else {
        return CommandValue(std::move(**done));
    }
}

CommandResult check_for_update() {
    auto checked = run_and_wait(blocking_work_pool(), [] { return fetch_latest_release(default_update_check_settings()); });
    if (!checked) return std::unexpected(checked.error());
    if (!*checked) return std::unexpected(checked->error());
    return CommandValue::from_text(std::move(**checked));
}

CommandResult submit_feedback(SharedProject& project, FeedbackOutbox& outbox, const FeedbackInput& input) {
    return on_blocking_pool([&project, &outbox, input] {
        const FeedbackEndpoint endpoint = default_feedback_endpoint();
        return upload_feedback_report(project, input, outbox, [&endpoint](const FeedbackReport& report) {
            return post_feedback_report(endpoint, report);
        });
    });
}

CommandResult export_feedback(SharedProject& project, const FeedbackInput& input, const std::string& path) {
    return on_blocking_pool([&project, input, path] { return export_feedback_archive(project, input, path); });
}

}  // namespace

void register_feedback_commands(CommandTable& table) {
    add_command(table, "check_for_update", Runs::Async, check_for_update);
    add_command(table, "export_feedback", Runs::Async, export_feedback, state<SharedProject>("state"),
                arg("input", read_feedback_input), arg("path", read_string));
    add_command(table, "submit_feedback", Runs::Async, submit_feedback, state<SharedProject>("state"),
                state<FeedbackOutbox>("queue"), arg("input", read_feedback_input));
}

}  // namespace velmora
