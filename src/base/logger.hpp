#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/set_once.hpp"
#include "platform/shell.hpp"

namespace velmora {

enum class Severity : std::uint8_t { Info, Warning, Error, Debug };

std::string_view severity_name(Severity s);

using LogParams = std::map<std::string, std::string>;

// One entry of the log; created complete and never changed afterwards.
struct LogEntry {
    std::uint64_t id = 0;
    std::string timestamp;  // local time, HH:MM:SS.mmm
    Severity severity = Severity::Info;
    std::string key;  // "log." area "." event; empty for a plain message
    LogParams params;
    std::optional<std::string> message;
    std::string source;

    // One JSON object with the members id, timestamp, severity, key, params, message, source.
    static void serialize(const LogEntry& entry, std::string& out);
    bool operator==(const LogEntry&) const = default;
};

// The display text of an entry: the message, else the key, else key(name=value, ...).
std::string log_display_text(const LogEntry& entry);

// The standard-error line of an Error entry, line feed included.
std::string log_error_line(const LogEntry& entry);

// The log's state: the id counter, the history of the last 1000 entries and the application
// handle through which entries reach the interface. The program uses one process-wide log;
// tests make their own.
class Log {
public:
    static constexpr std::size_t history_limit = 1000;

    // The sink receives each standard-error line; the default writes to file descriptor 2.
    explicit Log(std::function<void(std::string_view)> error_sink = {});

    std::uint64_t next_id() { return counter_.fetch_add(1, std::memory_order_relaxed); }
    void write(LogEntry entry);
    std::vector<LogEntry> history_snapshot() const;
    // False when a handle was already set (the first one stays).
    bool set_app_handle(AppHandle app) { return app_.set(std::move(app)); }

private:
    std::atomic<std::uint64_t> counter_{1};
    mutable std::mutex history_mutex_;
    std::deque<LogEntry> history_;
    SetOnce<AppHandle> app_;
    std::function<void(std::string_view)> error_sink_;
};

// The process-wide log.
Log& process_log();

std::string log_timestamp();
void write_log_entry(LogEntry entry);
std::vector<LogEntry> log_history_snapshot();
bool set_log_app_handle(AppHandle app);

void log_info(std::string key, LogParams params, std::string source);
void log_warning(std::string key, LogParams params, std::string source);
void log_error(std::string key, LogParams params, std::string source);
void log_debug(std::string key, LogParams params, std::string source);

// An entry with a plain message instead of a key, with a fresh id and the current time.
LogEntry make_message_entry(Severity severity, std::string message, std::string source, Log& log = process_log());

LogParams log_params_1(std::string name, std::string value);
LogParams log_params_2(std::string n1, std::string v1, std::string n2, std::string v2);
LogParams log_params_3(std::string n1, std::string v1, std::string n2, std::string v2, std::string n3,
                       std::string v3);
LogParams log_params_4(std::string n1, std::string v1, std::string n2, std::string v2, std::string n3,
                       std::string v3, std::string n4, std::string v4);
LogParams log_params_from_pairs(std::vector<std::pair<std::string, std::string>> pairs);
void log_params_insert(LogParams& params, std::string name, std::string value);

}  // namespace velmora
