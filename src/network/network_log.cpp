/*
 * Sends network log entries to one replaceable sink, or to the general logger while none is
 * installed. Both public log functions go through emit, which copies the sink under the mutex and
 * calls the copy after releasing it.
 */
#include "network/network_log.hpp"

#include <mutex>
#include <utility>

#include "base/logger.hpp"

namespace velmora {
namespace {

std::mutex sink_mutex;
// Callers hold sink_mutex while using the returned reference.
NetworkLogSink& installed_sink() {
    static NetworkLogSink sink;
    return sink;
}

void emit(NetworkLogLevel level, std::string key, std::map<std::string, std::string> params) {
    NetworkLogSink sink;
    {
        std::lock_guard lock(sink_mutex);
        // Being a copy, a sink may still be called shortly after set_network_log_sink has replaced
        // it.
        sink = installed_sink();
    }
    // Called outside the lock so a sink may itself log or replace the sink.
    if (sink) {
        sink(NetworkLogRecord{level, std::move(key), std::move(params), std::string(network_log_source)});
        return;
    }
    if (level == NetworkLogLevel::Warning) {
        log_warning(std::move(key), std::move(params), std::string(network_log_source));
    } else {
        log_info(std::move(key), std::move(params), std::string(network_log_source));
    }
}

}  // namespace

NetworkLogSink set_network_log_sink(NetworkLogSink sink) {
    std::lock_guard lock(sink_mutex);
    // Installing an empty sink brings the general logger back.
    return std::exchange(installed_sink(), std::move(sink));
}

void network_log_info(std::string key, std::map<std::string, std::string> params) {
    emit(NetworkLogLevel::Info, std::move(key), std::move(params));
}

void network_log_warning(std::string key, std::map<std::string, std::string> params) {
    emit(NetworkLogLevel::Warning, std::move(key), std::move(params));
}

}  // namespace velmora
