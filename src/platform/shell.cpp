#include "platform/shell.hpp"

namespace velmora {

Reply& Reply::operator=(Reply&& other) noexcept {
    if (this != &other) {
        if (sink_) send(false, nlohmann::json("the command was dropped without an answer").dump());
        sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
}

Reply::~Reply() {
    if (sink_) send(false, nlohmann::json("the command was dropped without an answer").dump());
}

void Reply::resolve(const nlohmann::json& value) {
    send(true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Reply::reject(const nlohmann::json& error) {
    send(false, error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Reply::resolve_text(std::string json_text) { send(true, std::move(json_text)); }

void Reply::send(bool ok, std::string text) {
    auto sink = std::exchange(sink_, nullptr);
    if (sink) sink(ok, std::move(text));
}

}  // namespace velmora
