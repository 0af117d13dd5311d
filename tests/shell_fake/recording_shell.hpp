/*
 * Stands in for the desktop shell so that tests can see what the core asks of it and decide what
 * it answers. Calls append to public lists or queues, mostly under one mutex, and the test reads
 * them afterwards. Posted closures run only when the test calls run_posted, while dialogs answer
 * at once from queues filled beforehand. Setting the failure fields or loop_ended makes the
 * matching calls return errors. make_recording_app wraps a new shell in an application handle, and
 * CapturedReply collects what a command answers.
 */
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/event_subscriptions.hpp"
#include "platform/shell.hpp"

namespace velmora::fake {

// A shell that records what the core asks of it. Posted closures wait until the test runs
// them; dialogs answer what the test queued (cancel when nothing is queued).
class RecordingShell : public Shell {
public:
    // Equality compares the payload as text, so the same JSON with other spacing or key order
    // counts as different.
    struct Emitted {
        std::string event;
        std::string payload;
        bool operator==(const Emitted&) const = default;
    };

    std::expected<void, std::string> emit(std::string_view event, std::string payload_json) override {
        // A refused name leaves no trace in `emitted`; the check needs no lock because it reads
        // only the argument.
        if (!is_valid_event_name(event)) return std::unexpected("invalid event name " + std::string(event));
        std::lock_guard lock(mutex);
        emitted.push_back({std::string(event), std::move(payload_json)});
        return {};
    }
    std::expected<void, std::string> post_to_main(std::function<void()> task) override {
        std::lock_guard lock(mutex);
        // Once the loop has ended nothing more is queued, but closures posted earlier stay and
        // run_posted still runs them.
        if (loop_ended) return std::unexpected("the main loop has ended");
        posted.push_back(std::move(task));
        return {};
    }
    std::uint64_t listen_event(std::string_view event) override { return subscriptions.listen(event); }
    bool unlisten_event(std::uint64_t id) override { return subscriptions.unlisten(id); }
    void set_title(std::string title) override {
        std::lock_guard lock(mutex);
        titles.push_back(std::move(title));
    }
    void set_size(LogicalSize size) override {
        std::lock_guard lock(mutex);
        sizes.push_back(size);
    }
    LogicalSize inner_size() const override { return {1600, 1000}; }
    int scale_factor() const override { return 1; }
    std::optional<WindowMetrics> window_metrics() const override {
        std::lock_guard lock(mutex);
        return metrics;
    }
    void close_main_window() override {
        std::lock_guard lock(mutex);
        ++close_requests;
    }
    std::expected<void, std::string> print_page(const std::optional<PrintPageSetup>& page) override {
        std::lock_guard lock(mutex);
        if (loop_ended) return std::unexpected("the main loop has ended");
        ++prints;
        // Each print overwrites the last setup, also with nullopt when no page setup was given;
        // only the count tells of earlier ones.
        last_print_page = page;
        return {};
    }
    std::expected<void, std::string> save_window_state() override {
        std::lock_guard lock(mutex);
        // Counted before the failure is looked at, so failed saves are in the number too.
        ++window_state_saves;
        if (window_state_failure) return std::unexpected(*window_state_failure);
        return {};
    }
    void set_menu(std::vector<MenuEntry> m) override {
        std::lock_guard lock(mutex);
        // Replaces the whole menu. Later item changes are only logged in menu_changes and do not
        // alter these entries.
        menu = std::move(m);
    }
    void set_menu_item_text(std::string id, std::string text) override {
        std::lock_guard lock(mutex);
        // Logged as one text: id "save" with text "Store" gives "save text Store". The enabled and
        // checked changes go to the same list, so their order can be compared.
        menu_changes.push_back(id + " text " + text);
    }
    void set_menu_item_enabled(std::string id, bool enabled) override {
        std::lock_guard lock(mutex);
        menu_changes.push_back(id + (enabled ? " enabled" : " disabled"));
    }
    void set_menu_item_checked(std::string id, bool checked) override {
        std::lock_guard lock(mutex);
        menu_changes.push_back(id + (checked ? " checked" : " unchecked"));
    }
    void set_menu_handler(std::function<void(std::string_view)> handler) override {
        std::lock_guard lock(mutex);
        menu_handler = std::move(handler);
    }
    void show_message(MessageDialog dialog, std::function<void(bool)> done) override {
        // False is the answer when nothing is queued. The lock covers only the inner block,
        // because `done` may call back into this shell and the mutex is not recursive: holding it
        // would deadlock.
        bool answer = false;
        {
            std::lock_guard lock(mutex);
            messages.push_back(dialog);
            // The dialog is recorded, but `done` is never called and no queued answer is used up.
            if (drop_message_dialogs) return;
            if (!message_answers.empty()) {
                answer = message_answers.front();
                message_answers.pop_front();
            }
        }
        done(answer);
    }
    void open_file(FileDialog dialog, std::function<void(std::vector<std::string>)> done) override {
        // An empty list means cancelled; as with messages, `done` runs without the lock, on the
        // caller's thread, before this returns.
        std::vector<std::string> answer;
        {
            std::lock_guard lock(mutex);
            file_dialogs.push_back(dialog);
            if (!open_answers.empty()) {
                answer = open_answers.front();
                open_answers.pop_front();
            }
        }
        done(std::move(answer));
    }
    void save_file(FileDialog dialog, std::function<void(std::optional<std::string>)> done) override {
        // Nullopt means cancelled. A test may also queue a nullopt to place a cancel between two
        // real answers.
        std::optional<std::string> answer;
        {
            std::lock_guard lock(mutex);
            file_dialogs.push_back(dialog);
            if (!save_answers.empty()) {
                answer = save_answers.front();
                save_answers.pop_front();
            }
        }
        done(std::move(answer));
    }
    std::expected<void, std::string> open_url(std::string url) override {
        std::lock_guard lock(mutex);
        // A refused address is not added to opened_urls.
        if (open_url_failure) return std::unexpected(*open_url_failure);
        opened_urls.push_back(std::move(url));
        return {};
    }
    void exit(int code) override {
        std::lock_guard lock(mutex);
        // Only the code is noted; the call returns and the test process goes on.
        exit_codes.push_back(code);
    }
    bool automation() const override { return automation_on; }

    // Runs the posted closures, in order, including those they post.
    void run_posted() {
        // Takes one closure at a time and runs it outside the lock, so that it can post more. A
        // closure that keeps posting itself would keep this loop going.
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex);
                if (posted.empty()) return;
                task = std::move(posted.front());
                posted.pop_front();
            }
            task();
        }
    }

    std::vector<Emitted> emitted_snapshot() {
        // Returns a copy made under the lock, for tests in which other threads may still be
        // emitting.
        std::lock_guard lock(mutex);
        return emitted;
    }

    // Mutable so that the const window_metrics can lock it.
    mutable std::mutex mutex;
    bool automation_on = false;
    std::optional<WindowMetrics> metrics = WindowMetrics{1.0, 1.0, PhysicalSize{1600, 1000}, PhysicalSize{1600, 1000}};
    int close_requests = 0;
    int prints = 0;
    std::optional<PrintPageSetup> last_print_page;
    int window_state_saves = 0;
    std::optional<std::string> window_state_failure;
    bool loop_ended = false;
    EventSubscriptions subscriptions;
    std::vector<Emitted> emitted;
    std::deque<std::function<void()>> posted;
    std::vector<std::string> titles;
    std::vector<LogicalSize> sizes;
    std::vector<MenuEntry> menu;
    std::vector<std::string> menu_changes;
    std::function<void(std::string_view)> menu_handler;
    std::vector<MessageDialog> messages;
    std::deque<bool> message_answers;
    bool drop_message_dialogs = false;  // dialogs go away without answering
    std::vector<FileDialog> file_dialogs;
    std::deque<std::vector<std::string>> open_answers;
    std::deque<std::optional<std::string>> save_answers;
    std::vector<std::string> opened_urls;
    std::optional<std::string> open_url_failure;  // what the desktop answers instead of opening
    std::vector<int> exit_codes;
};

// An application handle on a fresh recording shell.
inline std::pair<std::shared_ptr<RecordingShell>, AppHandle> make_recording_app() {
    auto shell = std::make_shared<RecordingShell>();
    return {shell, AppHandle(shell, std::make_shared<StateRegistry>())};
}

// A reply whose answer the test reads back.
struct CapturedReply {
    struct Answer {
        bool ok = false;
        std::string text;
    };
    // Shared with the replies made below, which may therefore outlive this struct; copies of the
    // struct read the same list.
    std::shared_ptr<std::vector<Answer>> answers = std::make_shared<std::vector<Answer>>();
    Reply make() {
        auto sink = answers;
        // Each answer is appended, so a command that answers twice shows up as two entries.
        return Reply([sink](bool ok, std::string text) { sink->push_back({ok, std::move(text)}); });
    }
};

}  // namespace velmora::fake
