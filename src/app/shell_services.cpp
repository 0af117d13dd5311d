/*
 * Answers the calls that the page makes to the native side. route_invocation is the entry: a
 * command shaped "plugin:service|action" goes to the event, dialog, opener and app services here,
 * and any other goes to the application's handler, unless a prepared failure is waiting for it
 * under automation. The services read their arguments from the call's JSON payload and answer
 * through its Reply, either at once or, for dialogs, from a callback that takes the Reply over.
 * Automation can replace the native save dialog and the browser with results a test can observe.
 */
#include "app/shell_services.hpp"

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_config.hpp"
#include "base/logger.hpp"
#include "base/translations.hpp"
#include "console/console_words.hpp"
#include "platform/event_subscriptions.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"
#include "base/version.hpp"

namespace velmora {

std::expected<nlohmann::json, std::string> parse_bridge_payload(std::string_view command, std::string_view json_text) {
    // The text is what the page's own JSON.stringify made of the arguments; it is read like
    // any other outside text, with our own reader.
    auto value = parse_json(json_text);
    if (!value) {
        return std::unexpected(
            invalid_args_error(command, "args", "the arguments could not be read: " + value.error().to_string()));
    }
    return std::move(*value);
}

namespace {

using nlohmann::json;

// Reads one argument; an error has been sent when the result is empty.
std::optional<std::string> string_arg(Invocation& inv, const char* key, bool required) {
    const json* value = nullptr;
    if (inv.payload.is_object()) {
        auto it = inv.payload.find(key);
        if (it != inv.payload.end() && !it->is_null()) value = &*it;
    }
    if (!value) {
        // Null counts as missing. With `required` false this path returns empty without a reply,
        // so the caller still has to answer the call; a value of the wrong type is rejected either
        // way.
        if (required) inv.reply.reject(invalid_args_error(inv.command, key, "missing required key " + std::string(key)));
        return std::nullopt;
    }
    if (!value->is_string()) {
        inv.reply.reject(invalid_args_error(inv.command, key, "expected a string"));
        return std::nullopt;
    }
    return value->get<std::string>();
}

// The "event" argument, checked to be an event name; an error has been sent when it is empty.
std::optional<std::string> event_arg(Invocation& inv) {
    auto event = string_arg(inv, "event", true);
    // string_arg has already answered for a missing or mistyped name; testing `event` first keeps
    // the call from being rejected twice.
    if (event && !is_valid_event_name(*event)) {
        inv.reply.reject(invalid_args_error(inv.command, "event", "invalid event name " + *event));
        return std::nullopt;
    }
    return event;
}

}  // namespace

// Looks at the last path component only, so dots in directory names do not count. With the
// extensions vlm and json, "/a.b/station" becomes "/a.b/station.vlm", while "/a.b/station.JSON"
// stays as it is. A foreign extension is kept and added to: "station.txt" becomes
// "station.txt.vlm".
std::string with_filter_extension(std::string path, const std::vector<FileFilter>& filters) {
    // The first filter supplies the extension to add, so when it has none the path stays
    // unchanged, whatever later filters hold.
    if (filters.empty() || filters.front().extensions.empty()) return path;
    // Without a '/', find_last_of gives npos and npos + 1 wraps to 0, which makes the whole path
    // the name.
    const std::string_view name = std::string_view(path).substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot marks a hidden file, not an extension: ".vlm" counts as having none.
    const std::string_view extension = dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
    for (const FileFilter& filter : filters) {
        for (const std::string& allowed : filter.extensions) {
            if (allowed == "*" || equals_ignoring_ascii_case(allowed, extension)) return path;
        }
    }
    if (name.empty()) return path;
    return path + "." + filters.front().extensions.front();
}

namespace {

// Turns the "options" argument into a FileDialog. Absent or null options give the defaults, and a
// title, path or flag of the wrong type is passed over as if absent. Only a wrong shape of
// options, filters or a filter entry is an error, whose text serve_dialog puts into the rejection.
std::expected<FileDialog, std::string> read_file_dialog(const json& payload) {
    FileDialog dialog;
    if (!payload.is_object()) return dialog;
    auto it = payload.find("options");
    if (it == payload.end() || it->is_null()) return dialog;
    const json& o = *it;
    if (!o.is_object()) return std::unexpected("expected an object");
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto m = o.find(key);
        if (m == o.end() || !m->is_string()) return std::nullopt;
        return m->get<std::string>();
    };
    auto flag = [&](const char* key) {
        auto m = o.find(key);
        return m != o.end() && m->is_boolean() && m->get<bool>();
    };
    dialog.title = text("title").value_or("");
    dialog.default_path = text("defaultPath");
    dialog.multiple = flag("multiple");
    dialog.directory = flag("directory");
    if (auto f = o.find("filters"); f != o.end() && !f->is_null()) {
        if (!f->is_array()) return std::unexpected("filters must be a list");
        for (auto& entry : *f) {
            if (!entry.is_object()) return std::unexpected("a filter must be an object");
            FileFilter filter;
            if (auto n = entry.find("name"); n != entry.end() && n->is_string()) filter.name = n->get<std::string>();
            if (auto e = entry.find("extensions"); e != entry.end() && e->is_array()) {
                for (auto& ext : *e) {
                    if (ext.is_string()) filter.extensions.push_back(ext.get<std::string>());
                }
            }
            // A filter without usable extensions is still added, with an empty list; in first
            // place it keeps with_filter_extension from adding anything.
            dialog.filters.push_back(std::move(filter));
        }
    }
    return dialog;
}

void serve_event(Invocation& inv, std::string_view action) {
    auto& shell = inv.app.shell();
    if (action == "listen") {
        auto event = event_arg(inv);
        if (!event) return;
        inv.reply.resolve(shell.listen_event(*event));
        return;
    }
    if (action == "unlisten") {
        auto it = inv.payload.is_object() ? inv.payload.find("eventId") : inv.payload.end();
        if (!inv.payload.is_object() || it == inv.payload.end() || !it->is_number_unsigned()) {
            inv.reply.reject(invalid_args_error(inv.command, "eventId", "expected an event id"));
            return;
        }
        shell.unlisten_event(it->get<std::uint64_t>());
        inv.reply.resolve(nullptr);
        return;
    }
    // emit and emit_to: the window "main" is the only target there is.
    auto event = event_arg(inv);
    if (!event) return;
    // The page's own value, written straight from the arguments; they came through our reader,
    // so the text is valid UTF-8 already.
    std::string payload;
    JsonWriter writer(payload);
    const json* value = nullptr;
    if (inv.payload.is_object()) {
        // A "payload" key holding null and a missing one both go out as the text null.
        if (auto it = inv.payload.find("payload"); it != inv.payload.end()) value = &*it;
    }
    if (value) {
        writer.value(*value);
    } else {
        writer.null();
    }
    auto sent = shell.emit(*event, std::move(payload));
    if (!sent) {
        inv.reply.reject(sent.error());
        return;
    }
    inv.reply.resolve(nullptr);
}

Locale dialog_locale(const AppHandle& app) {
    auto shared = app.state().get<SharedLocale>();
    return shared ? shared->get() : Locale::English;
}

// Under automation, with VELMORA_AUTOMATION_SAVE_DIR set, a save dialog is answered at once
// with the name it proposes in that directory: the end-to-end suite cannot reach the native one.
std::optional<std::string> automation_save_answer(const FileDialog& dialog) {
    const char* dir = std::getenv("VELMORA_AUTOMATION_SAVE_DIR");
    if (!dir || !*dir) return std::nullopt;
    const std::string proposed = dialog.default_path.value_or("unnamed");
    // Directories in the proposed path are dropped: "/data/layouts/station" gives "station", and
    // "/data/layouts/" gives an empty name and so "unnamed".
    const std::filesystem::path name = std::filesystem::path(proposed).filename();
    return with_filter_extension((std::filesystem::path(dir) / (name.empty() ? "unnamed" : name)).string(), dialog.filters);
}

// Arguments are checked and refused while inv.reply is still in place. After that the Reply moves
// into a shared_ptr held by the dialog's callback, which settles the call once the user has
// answered; from the move on, inv.reply must not be used.
void serve_dialog(Invocation& inv, std::string_view action) {
    auto& shell = inv.app.shell();
    if (action == "message") {
        auto message = string_arg(inv, "message", true);
        if (!message) return;
        MessageDialog dialog;
        dialog.message = *message;
        if (inv.payload.contains("title") && inv.payload["title"].is_string()) dialog.title = inv.payload["title"];
        if (inv.payload.contains("kind") && inv.payload["kind"].is_string()) {
            auto kind = inv.payload["kind"].get<std::string>();
            // A kind other than "warning" and "error" shows as Info.
            dialog.kind = kind == "warning" ? MessageKind::Warning : kind == "error" ? MessageKind::Error : MessageKind::Info;
        }
        if (auto buttons = inv.payload.find("buttons"); buttons != inv.payload.end() && buttons->is_string()) {
            dialog.with_cancel = buttons->get<std::string>() == "OkCancel";
        }
        auto reply = std::make_shared<Reply>(std::move(inv.reply));
        shell.show_message(std::move(dialog), [reply](bool ok) { reply->resolve(ok); });
        return;
    }
    auto dialog = read_file_dialog(inv.payload);
    if (!dialog) {
        inv.reply.reject(invalid_args_error(inv.command, "options", dialog.error()));
        return;
    }
    if (action == "save" && shell.automation()) {
        if (auto answer = automation_save_answer(*dialog)) {
            inv.reply.resolve(*answer);
            return;
        }
    }
    auto reply = std::make_shared<Reply>(std::move(inv.reply));
    if (action == "open") {
        bool multiple = dialog->multiple;
        shell.open_file(std::move(*dialog), [reply, multiple](std::vector<std::string> paths) {
            // An empty list reaches the page as null. Otherwise the shape follows the request: a
            // list when `multiple` was set, even for one path, and a plain string when it was not.
            if (paths.empty()) {
                reply->resolve(nullptr);
            } else if (multiple) {
                reply->resolve(paths);
            } else {
                reply->resolve(paths.front());
            }
        });
    } else {
        // Copied before the dialog is moved away, because the callback needs the filters to
        // complete the chosen name.
        auto filters = dialog->filters;
        shell.save_file(std::move(*dialog), [reply, app = inv.app, filters = std::move(filters)](
                                                std::optional<std::string> path) {
            if (!path) {
                reply->resolve(nullptr);
                return;
            }
            std::string chosen = with_filter_extension(*path, filters);
            // The dialog asked about replacing the name as typed, not the one with the extension.
            std::error_code ignored;
            // A second question comes only when the extension changed the name and that file
            // exists, as when "station" is typed beside an existing "station.vlm". If exists fails
            // it returns false, and the name is accepted without a question.
            if (chosen == *path || !std::filesystem::exists(chosen, ignored)) {
                reply->resolve(chosen);
                return;
            }
            const Locale locale = dialog_locale(app);
            MessageDialog confirm{MessageKind::Warning, translate(locale, "window.title"),
                                  translate(locale, "dialog.replace_file") + "\n" + chosen, true};
            app.shell().show_message(std::move(confirm), [reply, chosen](bool replace) {
                if (replace) {
                    reply->resolve(chosen);
                } else {
                    reply->resolve(nullptr);
                }
            });
        });
    }
}

// Under automation only: emits `count` events from a thread of their own, so that the
// end-to-end suite can watch events cross from a background thread into the page.
void serve_automation_emit(Invocation& inv) {
    auto event = string_arg(inv, "event", true);
    if (!event) return;
    std::uint64_t count = 0;
    if (auto it = inv.payload.find("count"); it != inv.payload.end() && it->is_number_unsigned()) {
        // A missing count, or one that is not an unsigned number, leaves 0 and sends no event;
        // 250000 is cut to 100000.
        count = std::min<std::uint64_t>(it->get<std::uint64_t>(), 100000);
    }
    // The detached thread can outlive this call, so it holds its own copies of the handle, name
    // and count and touches nothing of `inv`. The reply below may reach the page before the first
    // event does.
    std::thread([app = inv.app, name = *event, count] {
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string payload;
            JsonWriter writer(payload);
            writer.begin_object();
            writer.key("seq");
            writer.u64(i);
            writer.end_object();
            (void)app.emit(name, std::move(payload));
        }
    }).detach();
    inv.reply.resolve(nullptr);
}

// Under automation only: the next call of a named command is refused with the given error
// value, so that the end-to-end suite can watch a failure travel to the user.
struct InjectedFailures {
    std::mutex mutex;
    std::map<std::string, json, std::less<>> next;
};

InjectedFailures& injected_failures() {
    static InjectedFailures failures;
    return failures;
}

void serve_automation_fail_next(Invocation& inv) {
    auto command = string_arg(inv, "command", true);
    if (!command) return;
    auto error = inv.payload.find("error");
    if (error == inv.payload.end() || error->is_null()) {
        inv.reply.reject(invalid_args_error(inv.command, "error", "missing required key error"));
        return;
    }
    auto& failures = injected_failures();
    std::lock_guard lock(failures.mutex);
    // A second request for the same command replaces the error still waiting; failures do not
    // queue up.
    failures.next.insert_or_assign(*command, *error);
    inv.reply.resolve(nullptr);
}

// Takes the waiting error out of the map, so it works once: after a failure is prepared for
// "save", the first "save" is rejected and the second reaches the handler. Returns true when it
// has answered the call.
bool reject_injected_failure(Invocation& inv) {
    if (!inv.app.shell().automation()) return false;
    auto& failures = injected_failures();
    std::unique_lock lock(failures.mutex);
    auto it = failures.next.find(inv.command);
    if (it == failures.next.end()) return false;
    json error = std::move(it->second);
    failures.next.erase(it);
    // The error is moved out and its entry erased by now, so the lock need not be held while the
    // rejection is delivered.
    lock.unlock();
    inv.reply.reject(error);
    return true;
}

// The two automation commands are tested before the grant check and so need no grant; outside
// automation they fall through to that check like any other name. The slicing below relies on the
// "plugin:" prefix and the '|' that route_invocation has already tested for.
void serve_shell_command(Invocation& inv) {
    const std::string& cmd = inv.command;
    if (cmd == "plugin:automation|emit_from_thread" && inv.app.shell().automation()) {
        serve_automation_emit(inv);
        return;
    }
    if (cmd == "plugin:automation|fail_next" && inv.app.shell().automation()) {
        serve_automation_fail_next(inv);
        return;
    }
    if (!shell_command_granted(cmd)) {
        inv.reply.reject(command_not_allowed_error(cmd));
        return;
    }
    auto bar = cmd.find('|');
    // 7 is the length of "plugin:". In "plugin:dialog|open" the bar is at 13, so the service is
    // the 6 characters "dialog" and the action is "open".
    std::string_view service = std::string_view(cmd).substr(7, bar - 7);
    std::string_view action = std::string_view(cmd).substr(bar + 1);
    if (service == "event" && (action == "listen" || action == "unlisten" || action == "emit" || action == "emit_to")) {
        serve_event(inv, action);
    } else if (service == "dialog") {
        serve_dialog(inv, action);
    } else if (cmd == "plugin:opener|open_url") {
        auto url = string_arg(inv, "url", true);
        if (!url) return;
        auto opened = open_external(inv.app, *url);
        if (opened) {
            inv.reply.resolve(nullptr);
        } else {
            inv.reply.reject(opened.error());
        }
    } else if (cmd == "plugin:app|version") {
        inv.reply.resolve(std::string(app_version()));
    } else if (cmd == "plugin:app|name") {
        inv.reply.resolve(std::string(product_name));
    } else if (cmd == "plugin:app|identifier") {
        inv.reply.resolve(std::string(app_identifier));
    } else {
        inv.reply.reject("Command " + cmd + " is not available in this shell");
    }
}

}  // namespace

std::expected<void, std::string> open_external(const AppHandle& app, const std::string& url) {
    // Checked before the automation branch, so an address the rule refuses fails under automation
    // too.
    if (!opener_allows(url)) return std::unexpected("Not allowed to open url " + url);
    if (app.shell().automation()) {
        write_log_entry(make_message_entry(Severity::Info, "open_url " + url, "Opener"));
        return {};
    }
    return app.shell().open_url(url);
}

void route_invocation(Invocation invocation, const std::function<bool(Invocation&)>& command_handler) {
    if (invocation.command.starts_with("plugin:") && invocation.command.find('|') != std::string::npos) {
        serve_shell_command(invocation);
        return;
    }
    // Commands with both "plugin:" and '|' have returned above, so a failure prepared for one of
    // them is never taken.
    if (reject_injected_failure(invocation)) return;
    if (command_handler && command_handler(invocation)) return;
    // A handler may have replied and still returned false; this test keeps the call from being
    // answered twice. An empty command_handler leads here too.
    if (!invocation.reply.answered()) invocation.reply.reject(unknown_command_error(invocation.command));
}

}  // namespace velmora
