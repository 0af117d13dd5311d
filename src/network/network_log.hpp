#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

// Every entry of the network analysis carries this source.
inline constexpr std::string_view network_log_source = "Infrastructure";

enum class NetworkLogLevel : std::uint8_t { Info, Warning };

// One entry as the network analysis hands it to the log: a translation key, its parameters and
// the source.
struct NetworkLogRecord {
    NetworkLogLevel level = NetworkLogLevel::Info;
    std::string key;
    std::map<std::string, std::string> params;
    std::string source;
    bool operator==(const NetworkLogRecord&) const = default;
};

using NetworkLogSink = std::function<void(NetworkLogRecord)>;

// Where the network analysis's entries go: the application log, unless a sink is installed
// (tests record through one). Returns the sink that was installed before.
NetworkLogSink set_network_log_sink(NetworkLogSink sink);

void network_log_info(std::string key, std::map<std::string, std::string> params);
void network_log_warning(std::string key, std::map<std::string, std::string> params);

}  // namespace velmora
