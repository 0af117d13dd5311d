/*
 * Builds log entries, keeps the latest ones in memory and passes them on to standard error and the
 * interface. An entry carries either a key with parameters, from log_info and its siblings, or a
 * finished message, from make_message_entry. Both take an id and a time first and then pass
 * through Log::write, which sends errors to the sink, stores the entry and emits it as a
 * "log-message" event. The free functions share the single log from process_log, whose history is
 * guarded by a mutex.
 */
#include "base/logger.hpp"

#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/json_writer.hpp"

namespace velmora {

std::string_view severity_name(Severity s) {
    switch (s) {
        case Severity::Info: return "Info";
        case Severity::Warning: return "Warning";
        case Severity::Error: return "Error";
        case Severity::Debug: return "Debug";
    }
    // Reached only by a value outside the enumerators.
    return "Info";
}

void LogEntry::serialize(const LogEntry& entry, std::string& out) {
    JsonWriter w(out);
    w.begin_object();
    w.key("id");
    w.u64(entry.id);
    w.key("timestamp");
    w.string(entry.timestamp);
    w.key("severity");
    w.string(severity_name(entry.severity));
    w.key("key");
    w.string(entry.key);
    w.key("params");
    w.begin_object();
    for (auto& [name, value] : entry.params) {
        w.key(name);
        w.string(value);
    }
    w.end_object();
    w.key("message");
    // The member is written as null for a keyed entry, so the object has the same members either
    // way.
    if (entry.message) {
        w.string(*entry.message);
    } else {
        w.null();
    }
    w.key("source");
    w.string(entry.source);
    w.end_object();
}

// A finished message wins over the key. Otherwise the key "disk.full" with the parameters free=3
// and path=/tmp reads "disk.full(free=3, path=/tmp)", and without parameters just "disk.full".
std::string log_display_text(const LogEntry& entry) {
    if (entry.message) return *entry.message;
    if (entry.params.empty()) return entry.key;
    std::string text = entry.key + "(";
    bool first = true;
    for (auto& [name, value] : entry.params) {
        if (!first) text += ", ";
        first = false;
        text += name;
        text += '=';
        text += value;
    }
    return text + ")";
}

std::string log_error_line(const LogEntry& entry) {
    std::string line;
    line += '[';
    line += entry.timestamp;
    line += "] [";
    line += severity_name(entry.severity);
    line += "] [";
    line += entry.source;
    line += "] ";
    line += log_display_text(entry);
    line += '\n';
    return line;
}

namespace {
void write_to_stderr(std::string_view line) {
    // A failure to write standard error must not touch the history or the event.
    while (!line.empty()) {
        auto n = ::write(2, line.data(), line.size());
        // write may take only part of the line, so the loop goes on with the rest; an error or a
        // zero result drops what is left.
        if (n <= 0) return;
        line.remove_prefix(std::size_t(n));
    }
}
}  // namespace

Log::Log(std::function<void(std::string_view)> error_sink)
    : error_sink_(error_sink ? std::move(error_sink) : std::function<void(std::string_view)>(write_to_stderr)) {}

// The sink and the event both run outside the history lock, so a slow reader of either does not
// hold up history_snapshot. Ids are given out before this call, so with several threads the
// history need not be in id order.
void Log::write(LogEntry entry) {
    if (entry.severity == Severity::Error) error_sink_(log_error_line(entry));
    // The event's text is made before the entry moves into the history, so the entry is
    // never copied; it still goes out only after the history holds it.
    auto* app = app_.get();
    // Decided once, so that the serialising and the emitting below agree. Without a connected
    // handle the entry goes to the history, and to the sink if it is an error.
    const bool to_interface = app && *app;
    std::string payload;
    if (to_interface) LogEntry::serialize(entry, payload);
    {
        std::lock_guard lock(history_mutex_);
        history_.push_back(std::move(entry));
        // The oldest entry makes room, so the history never stays above history_limit.
        if (history_.size() > history_limit) history_.pop_front();
    }
    if (to_interface) (void)app->emit("log-message", std::move(payload));
}

std::vector<LogEntry> Log::history_snapshot() const {
    std::lock_guard lock(history_mutex_);
    return {history_.begin(), history_.end()};
}

Log& process_log() {
    static Log log;
    return log;
}

std::string log_timestamp() {
    using namespace std::chrono;
    // Read once, so the seconds and the milliseconds belong to the same moment.
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Twelve characters are used, as in "07:05:09.045"; the string is built with its length, so no
    // terminator is needed.
    char buf[13];
    auto two = [&](char* at, int v) {
        at[0] = char('0' + v / 10);
        at[1] = char('0' + v % 10);
    };
    two(buf, local.tm_hour);
    buf[2] = ':';
    two(buf + 3, local.tm_min);
    buf[5] = ':';
    // tm_sec can be 60 in a leap second, which is shown as 59.
    two(buf + 6, local.tm_sec > 59 ? 59 : local.tm_sec);
    buf[8] = '.';
    buf[9] = char('0' + ms / 100);
    buf[10] = char('0' + ms / 10 % 10);
    buf[11] = char('0' + ms % 10);
    return std::string(buf, 12);
}

void write_log_entry(LogEntry entry) { process_log().write(std::move(entry)); }
std::vector<LogEntry> log_history_snapshot() { return process_log().history_snapshot(); }
bool set_log_app_handle(AppHandle app) { return process_log().set_app_handle(std::move(app)); }

namespace {
// Leaves `message` unset, which is what makes log_display_text fall back to the key and
// parameters.
void log_keyed(Severity severity, std::string key, LogParams params, std::string source) {
    auto& log = process_log();
    LogEntry entry;
    entry.id = log.next_id();
    entry.timestamp = log_timestamp();
    entry.severity = severity;
    entry.key = std::move(key);
    entry.params = std::move(params);
    entry.source = std::move(source);
    log.write(std::move(entry));
}
}  // namespace

void log_info(std::string key, LogParams params, std::string source) {
    log_keyed(Severity::Info, std::move(key), std::move(params), std::move(source));
}
void log_warning(std::string key, LogParams params, std::string source) {
    log_keyed(Severity::Warning, std::move(key), std::move(params), std::move(source));
}
void log_error(std::string key, LogParams params, std::string source) {
    log_keyed(Severity::Error, std::move(key), std::move(params), std::move(source));
}
void log_debug(std::string key, LogParams params, std::string source) {
    log_keyed(Severity::Debug, std::move(key), std::move(params), std::move(source));
}

// Only builds the entry; nothing is logged until the caller passes it to a write. The id comes
// from `log`, so that should be the log the entry is then written to.
LogEntry make_message_entry(Severity severity, std::string message, std::string source, Log& log) {
    LogEntry entry;
    entry.id = log.next_id();
    entry.timestamp = log_timestamp();
    entry.severity = severity;
    entry.message = std::move(message);
    entry.source = std::move(source);
    return entry;
}

void log_params_insert(LogParams& params, std::string name, std::string value) {
    // A repeated name keeps the last value. The helpers below all insert through here, so
    // log_params_2("a", "1", "a", "2") holds only a=2.
    params.insert_or_assign(std::move(name), std::move(value));
}

LogParams log_params_1(std::string name, std::string value) {
    LogParams p;
    log_params_insert(p, std::move(name), std::move(value));
    return p;
}

LogParams log_params_2(std::string n1, std::string v1, std::string n2, std::string v2) {
    LogParams p = log_params_1(std::move(n1), std::move(v1));
    log_params_insert(p, std::move(n2), std::move(v2));
    return p;
}

LogParams log_params_3(std::string n1, std::string v1, std::string n2, std::string v2, std::string n3,
                       std::string v3) {
    LogParams p = log_params_2(std::move(n1), std::move(v1), std::move(n2), std::move(v2));
    log_params_insert(p, std::move(n3), std::move(v3));
    return p;
}

LogParams log_params_4(std::string n1, std::string v1, std::string n2, std::string v2, std::string n3,
                       std::string v3, std::string n4, std::string v4) {
    LogParams p = log_params_3(std::move(n1), std::move(v1), std::move(n2), std::move(v2), std::move(n3),
                               std::move(v3));
    log_params_insert(p, std::move(n4), std::move(v4));
    return p;
}

LogParams log_params_from_pairs(std::vector<std::pair<std::string, std::string>> pairs) {
    LogParams p;
    // `pairs` was taken by value, so its strings can be moved out.
    for (auto& [name, value] : pairs) log_params_insert(p, std::move(name), std::move(value));
    return p;
}

}  // namespace velmora
