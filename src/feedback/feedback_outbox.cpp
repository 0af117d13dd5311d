/*
 * Delivers feedback reports over HTTPS and keeps on disk those that could not be delivered. An
 * upload queues its report as a file, posts it, and deletes the file once the site has accepted or
 * refused it. A detached thread goes through the queued files in rounds and posts them again by
 * the same rule. Both take the outbox's posting mutex around their posts, so they take turns.
 */
#include "feedback/feedback_outbox.hpp"

#include <pthread.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/logger.hpp"
#include "feedback/web_site.hpp"
#include "platform/atomic_file.hpp"
#include "platform/json_reader.hpp"
#include "platform/os_error.hpp"

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_source = "Feedback";
// 10,485,760 bytes. A reply marked as over its limit is not parsed for an error text.
constexpr std::size_t reply_body_limit = 10u * 1024u * 1024u;

// Only a site that cannot take the report now is asked again. A redirect is never followed, so
// a 3xx would be answered the same way at every round: it is a refusal like any other.
bool is_retryable(long status) { return status == 408 || status == 429 || status >= 500; }

// Prefers the site's own words: {"error": "too large"} gives "too large". A body that is cut off,
// not JSON, or without a string "error" falls back to the status, such as "HTTP 413".
std::string refusal_message(const HttpsResponse& response) {
    if (!response.body_over_limit) {
        if (auto value = parse_json(response.body); value && value->is_object()) {
            if (const auto error = value->find("error"); error != value->end() && error->is_string()) {
                return error->get<std::string>();
            }
        }
    }
    return fmt::format("HTTP {}", response.status);
}

// "x.json" and "a.b.json", but neither ".json" (a name whose only dot leads has no extension)
// nor "x.JSON".
bool has_json_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && name.compare(dot + 1, std::string::npos, "json") == 0;
}

// The report queued for the resend thread as *id*.json, whole or not at all.
std::expected<fs::path, std::string> queue_report(const FeedbackOutbox& outbox, const FeedbackReport& report,
                                                  const std::string& json) {
    std::error_code ec;
    // A directory that already exists is no error here, so this can run before every report.
    fs::create_directories(outbox.directory, ec);
    if (ec) return std::unexpected(os_error_text(ec.value()));
    const fs::path queued = outbox.directory / (report.id + ".json");
    if (auto written = write_file_atomically(queued, json); !written) return std::unexpected(written.error());
    return queued;
}

nlohmann::json submit_answer(std::string_view status) {
    return {{"status", status}};
}

nlohmann::json rejected_answer(std::string message) {
    return {{"status", "rejected"}, {"message", std::move(message)}};
}

// Unreadable files and texts that do not parse as a report both come back empty; the resend round
// treats them alike.
std::optional<FeedbackReport> read_queued_report(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    auto report = read_feedback_report(text);
    if (!report) return std::nullopt;
    return std::move(*report);
}

}  // namespace

FeedbackEndpoint feedback_endpoint_at(std::string_view base_url) {
    FeedbackEndpoint endpoint;
    endpoint.url = web_site_url(base_url, feedback_endpoint_path);
    endpoint.http.connect_timeout = std::chrono::seconds(10);
    endpoint.http.total_timeout = std::chrono::seconds(60);
    return endpoint;
}

FeedbackEndpoint default_feedback_endpoint() {
    return feedback_endpoint_at(web_site_base_url());
}

// Sorts the result into three outcomes. Any 2xx is Sent; no reply at all, or a status such as 429
// or 503, is Failed and worth another try; anything else, such as 302 or 404, is Rejected and
// final.
FeedbackSendResult post_feedback_report(const FeedbackEndpoint& endpoint, const FeedbackReport& report) {
    HttpsRequest post;
    post.method = "POST";
    post.url = endpoint.url;
    post.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    post.body = feedback_report_json(report);
    post.body_limit = reply_body_limit;
    post.skip_success_body = true;
    HttpsClientOptions options = endpoint.http;
    // Error statuses must arrive as replies, since the code below needs their status to tell
    // Failed from Rejected and their body for the message.
    options.fail_on_error_status = false;
    const auto reply = HttpsClient(options).send(post);
    if (!reply) return {FeedbackSendOutcome::Failed, reply.error()};
    if (reply->status >= 200 && reply->status <= 299) return {FeedbackSendOutcome::Sent, {}};
    return {is_retryable(reply->status) ? FeedbackSendOutcome::Failed : FeedbackSendOutcome::Rejected,
            refusal_message(*reply)};
}

std::vector<fs::path> list_pending_feedback(const fs::path& directory) {
    std::vector<fs::path> paths;
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    // A directory that cannot be opened, for example because nothing was ever queued, counts as
    // having no pending reports.
    if (ec) return paths;
    for (const fs::directory_entry& entry : it) {
        if (has_json_extension(entry.path().filename().string())) paths.push_back(entry.path());
    }
    // Directory iteration has no set order; sorting makes rounds go through the files by path.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Answers with a status of "sent", "queued" or "rejected"; an error is returned only when the
// report cannot be built. Queueing comes before posting so that the report is already on disk if
// the program ends during the post.
std::expected<nlohmann::json, std::string> upload_feedback_report(SharedProject& project, const FeedbackInput& input,
                                                                  FeedbackOutbox& outbox, const FeedbackPoster& post,
                                                                  const FeedbackSources& sources) {
    auto report = build_feedback_report(project, input, sources);
    if (!report) return std::unexpected(report.error());
    // Failing to queue does not stop the upload; the error is kept and matters only if the post
    // fails too.
    const auto queued = queue_report(outbox, *report, feedback_report_json(*report));

    std::lock_guard posting(outbox.posting);
    FeedbackSendResult result = post(*report);
    if (result.outcome != FeedbackSendOutcome::Failed) {
        std::error_code ignored;
        // Accepted and refused reports both leave the queue, since sending a refused one again
        // would not help.
        if (queued) fs::remove(*queued, ignored);
        if (result.outcome == FeedbackSendOutcome::Sent) return submit_answer("sent");
        return rejected_answer(std::move(result.message));
    }
    if (queued) return submit_answer("queued");
    // With neither delivery nor a file to retry from, the report is lost to later rounds, so the
    // answer is "rejected" and gives both reasons, the post's first and the queue's in
    // parentheses.
    return rejected_answer(result.message + " (" + queued.error() + ")");
}

// Returns how many reports the site accepted in this round; refused ones are removed and logged
// but not counted.
std::size_t resend_feedback_round(FeedbackOutbox& outbox, const FeedbackPoster& post) {
    // Checked without the lock, so a round with nothing to do does not wait for an upload in
    // progress.
    if (list_pending_feedback(outbox.directory).empty()) return 0;
    std::size_t sent = 0;
    {
        std::lock_guard posting(outbox.posting);
        // Listed again under the lock, because an upload may have delivered and removed its file
        // since the first check.
        for (const fs::path& path : list_pending_feedback(outbox.directory)) {
            std::error_code ignored;
            const auto report = read_queued_report(path);
            if (!report) {
                fs::path broken = path;
                // "x.json" becomes "x.broken", which the listing no longer picks up. The content
                // stays on disk, and the round goes on with the next file.
                broken.replace_extension("broken");
                fs::rename(path, broken, ignored);
                continue;
            }
            const FeedbackSendResult result = post(*report);
            // The site cannot take reports now, so the rest are not tried; this file and those
            // after it stay for the next round.
            if (result.outcome == FeedbackSendOutcome::Failed) break;
            fs::remove(path, ignored);
            if (result.outcome == FeedbackSendOutcome::Sent) {
                ++sent;
            } else {
                log_warning("log.feedback.rejected", log_params_2("id", report->id, "message", result.message),
                            std::string(log_source));
            }
        }
    }
    if (sent > 0) log_info("log.feedback.sent_queued", log_params_1("count", std::to_string(sent)), std::string(log_source));
    return sent;
}

// Never returns by itself. The first round comes 15 seconds after the start and later ones 300
// seconds after the previous round ended; the pause is passed in, so a caller can replace real
// sleeping.
void resend_pending_feedback(const std::shared_ptr<FeedbackOutbox>& outbox, const FeedbackPoster& post,
                             const std::function<void(std::chrono::seconds)>& wait) {
    wait(std::chrono::seconds(15));
    for (;;) {
        resend_feedback_round(*outbox, post);
        wait(std::chrono::seconds(300));
    }
}

// The thread holds its own share of the outbox, which therefore outlives the caller's. A thread
// that cannot be created is reported as an error text instead of an exception.
std::expected<void, std::string> start_feedback_resend_thread(std::shared_ptr<FeedbackOutbox> outbox) {
    try {
        std::thread thread([outbox = std::move(outbox)] {
            const FeedbackEndpoint endpoint = default_feedback_endpoint();
            // The poster refers to the local endpoint, which stays valid because this call runs
            // for the thread's whole life.
            resend_pending_feedback(
                outbox, [&endpoint](const FeedbackReport& report) { return post_feedback_report(endpoint, report); },
                [](std::chrono::seconds pause) { std::this_thread::sleep_for(pause); });
        });
        // Linux allows 15 characters at most for a thread name. The name is set before detaching,
        // while the handle still belongs to the thread object.
        pthread_setname_np(thread.native_handle(), "feedback");
        thread.detach();
    } catch (const std::system_error& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace velmora
