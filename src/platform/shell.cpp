/*
 * Answers a page call at most once: sending moves the sink out of the reply, so an empty sink
 * marks a reply that has nothing left to answer, and a further answer does nothing.
 */
#include "platform/shell.hpp"

namespace velmora {

namespace {
// The error of a call whose reply was dropped, as JSON text.
constexpr std::string_view dropped_without_answer = R"("the command was dropped without an answer")";
}  // namespace

Reply& Reply::operator=(Reply&& other) noexcept {
    if (this != &other) {
        if (sink_) send(false, std::string(dropped_without_answer));
        sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
}

Reply::~Reply() {
    if (sink_) send(false, std::string(dropped_without_answer));
}

void Reply::resolve(const nlohmann::json& value) {
    // Invalid UTF-8 in a string becomes U+FFFD here, where the default handler would throw and
    // leave the call unanswered.
    send(true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Reply::reject(const nlohmann::json& error) {
    send(false, error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Reply::resolve_text(std::string json_text) { send(true, std::move(json_text)); }

void Reply::send(bool ok, std::string text) {
    // Emptied before the call, so a sink that reaches back into this reply finds it already
    // answered.
    auto sink = std::exchange(sink_, nullptr);
    if (sink) sink(ok, std::move(text));
}

}  // namespace velmora
