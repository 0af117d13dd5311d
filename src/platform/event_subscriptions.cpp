#include "platform/event_subscriptions.hpp"

namespace velmora {

bool is_valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::uint64_t EventSubscriptions::listen(std::string_view event) {
    std::lock_guard lock(mutex_);
    auto id = next_id_++;
    by_id_.emplace(id, std::string(event));
    auto it = counts_.find(event);
    if (it == counts_.end()) {
        counts_.emplace(std::string(event), 1);
    } else {
        ++it->second;
    }
    return id;
}

bool EventSubscriptions::unlisten(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = by_id_.find(id);
    if (it == by_id_.end()) return false;
    auto count = counts_.find(it->second);
    if (count != counts_.end() && --count->second == 0) counts_.erase(count);
    by_id_.erase(it);
    return true;
}

bool EventSubscriptions::has_listener(std::string_view event) const {
    std::lock_guard lock(mutex_);
    return counts_.find(event) != counts_.end();
}

void EventSubscriptions::clear() {
    std::lock_guard lock(mutex_);
    by_id_.clear();
    counts_.clear();
}

}  // namespace velmora
