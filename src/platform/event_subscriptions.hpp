#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora {

// Event names are letters, digits, "-", "/", ":" and "_", at least one of them.
bool is_valid_event_name(std::string_view name);

// The page's event subscriptions, so that only events someone listens to are delivered.
class EventSubscriptions {
public:
    std::uint64_t listen(std::string_view event);
    bool unlisten(std::uint64_t id);
    bool has_listener(std::string_view event) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::unordered_map<std::uint64_t, std::string> by_id_;
    std::map<std::string, std::size_t, std::less<>> counts_;
};

}  // namespace velmora
