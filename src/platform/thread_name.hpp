#pragma once

#include <pthread.h>

#include <string>
#include <string_view>

namespace velmora {

// Linux keeps 15 bytes of a thread's name and refuses a longer one outright.
inline std::string thread_name_within_limit(std::string_view name) { return std::string(name.substr(0, 15)); }

inline void name_current_thread(std::string_view name) {
    pthread_setname_np(pthread_self(), thread_name_within_limit(name).c_str());
}

}  // namespace velmora
