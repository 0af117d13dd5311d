#pragma once

// Sending reports to the web site without losing any: each report waits in the outbox until the
// site has taken or refused it, and a background thread sends the waiting ones again.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "feedback/feedback_report.hpp"
#include "platform/https_client.hpp"

namespace velmora {

inline constexpr std::string_view feedback_endpoint_path = "/api/feedback.php";
inline constexpr std::string_view feedback_outbox_name = "pending_feedback";

// The outbox directory, and the right to post: one report is posted at a time.
struct FeedbackOutbox {
    std::filesystem::path directory;
    std::mutex posting;
};

enum class FeedbackSendOutcome : std::uint8_t {
    Sent,
    Rejected,  // the site refused this report; sending it again would not help
    Failed,    // the site could not be reached or could not take it now
};

struct FeedbackSendResult {
    FeedbackSendOutcome outcome = FeedbackSendOutcome::Sent;
    std::string message;
    bool operator==(const FeedbackSendResult&) const = default;
};

struct FeedbackEndpoint {
    std::string url;
    HttpsClientOptions http;
};
// The product's site, 10 s to connect, 60 s per post.
FeedbackEndpoint default_feedback_endpoint();
FeedbackEndpoint feedback_endpoint_at(std::string_view base_url);

// Posts the report's JSON and sorts the answer: 2xx sent; 408, 429 and 5xx failed (kept to
// be sent again); any other status refused (a 3xx too: no redirect is followed), with the
// site's "error" text or "HTTP <code>".
FeedbackSendResult post_feedback_report(const FeedbackEndpoint& endpoint, const FeedbackReport& report);

using FeedbackPoster = std::function<FeedbackSendResult(const FeedbackReport&)>;

// The waiting reports: the entries named *.json exactly, sorted (so the oldest comes first);
// empty when the directory cannot be read.
std::vector<std::filesystem::path> list_pending_feedback(const std::filesystem::path& directory);

// Builds, queues and posts one report; answers {"status":"sent"|"queued"|"rejected"[,"message"]},
// or the builder's error text.
std::expected<nlohmann::json, std::string> upload_feedback_report(SharedProject& project, const FeedbackInput& input,
                                                                  FeedbackOutbox& outbox, const FeedbackPoster& post,
                                                                  const FeedbackSources& sources = {});

// One resend round over the outbox; answers the number of reports sent.
std::size_t resend_feedback_round(FeedbackOutbox& outbox, const FeedbackPoster& post);

// The resend thread's body: a first round 15 s after the start, then a round 300 s after the end
// of each. `wait` sleeps; it is the tests' seam.
[[noreturn]] void resend_pending_feedback(const std::shared_ptr<FeedbackOutbox>& outbox, const FeedbackPoster& post,
                                          const std::function<void(std::chrono::seconds)>& wait);

// Starts the detached thread "feedback" posting to the product's site; the system's error text
// when it cannot be started.
std::expected<void, std::string> start_feedback_resend_thread(std::shared_ptr<FeedbackOutbox> outbox);

// How the set-up hook starts the resend thread. The program registers the real starter before
// the shell runs; without one (the tests' set-ups) no thread is started.
struct FeedbackResendStarter {
    std::function<std::expected<void, std::string>(std::shared_ptr<FeedbackOutbox>)> start;
};

}  // namespace velmora
