#pragma once

#include <functional>
#include <string>

#include "base/logger.hpp"

namespace velmora {

// Where a driver's log entries go. Tests record them; the program writes them to the
// application log under the driver's source.
using StationLogSink = std::function<void(Severity severity, std::string key, LogParams params)>;

inline StationLogSink application_log_sink(std::string source) {
    return [source = std::move(source)](Severity severity, std::string key, LogParams params) {
        switch (severity) {
            case Severity::Info: log_info(std::move(key), std::move(params), source); break;
            case Severity::Warning: log_warning(std::move(key), std::move(params), source); break;
            case Severity::Error: log_error(std::move(key), std::move(params), source); break;
            case Severity::Debug: log_debug(std::move(key), std::move(params), source); break;
        }
    };
}

}  // namespace velmora
