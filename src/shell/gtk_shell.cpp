/*
 * Runs the application in one GTK window, a menu bar above a WebKit view, and answers the page's
 * calls. run() builds the window, calls the set-up hook, loads the page and stays in the main loop
 * until exit() ends it. Widgets are touched on the main thread; work from other threads becomes
 * tasks in a queue that an idle callback drains. Events for the page are batched and sent through
 * the same queue. A page message passes the origin and token checks, becomes an Invocation for the
 * message handler, and its Reply comes back through answer().
 */
#include "shell/gtk_shell.hpp"

#include <cstdlib>
#include <gtk/gtk.h>
#include <sys/random.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "app/app_config.hpp"
#include "app/run.hpp"
#include "app/window_state.hpp"
#include "platform/data_directories.hpp"
#include "platform/accelerator.hpp"
#include "platform/embedded_files.hpp"
#include "platform/event_subscriptions.hpp"
#include "app/shell_services.hpp"

namespace velmora {

namespace {

// GLib takes every handler as a plain GCallback; going through void(*)() keeps the cast exact.
template <typename F>
GCallback callback(F* fn) {
    return reinterpret_cast<GCallback>(reinterpret_cast<void (*)()>(fn));
}

// GLib does not check the handler against the signal, so fn must have exactly the parameters and
// the return type that the signal defines. No destroy notifier is passed: data must outlive the
// instance, and here it is the shell or null.
template <typename F>
void connect(gpointer instance, const char* signal, F* fn, gpointer data) {
    g_signal_connect_data(instance, signal, callback(fn), data, nullptr, GConnectFlags(0));
}

// Memory from GLib goes back through g_free, not delete. unique_ptr skips a null pointer, so a
// null string may be wrapped and then tested.
struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFree>;

// The page's alert and confirm become the native dialogs of the dialog service: alert shows
// its message and returns at once, confirm answers a promise of the choice (OK true). The
// engine's own dialogs would block the page until they are closed.
constexpr const char* page_dialogs_script = R"js((() => {
  const handler = window.webkit.messageHandlers.velmora;
  const show = (message, buttons) =>
    handler.postMessage({ cmd: 'plugin:dialog|message', args: { message: message === undefined ? '' : String(message), buttons } });
  window.alert = (message) => { show(message, 'Ok'); };
  window.confirm = (message) => show(message, 'OkCancel').then((reply) => reply.ok && reply.value === true, () => false);
})();)js";

// The page runs only its own code: scripts, style sheets, fonts and requests from the
// application's origin alone. Inline styles stay allowed (the view's components set styles on
// their elements), and images may be data: or blob: addresses made by the page itself. No
// plug-ins, no base address of another origin, no form posted anywhere, no framing of the page.
constexpr const char* content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self'; worker-src 'self' blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// Every frame of the page sees the message handler, and the engine does not say which frame sent
// a message. So the main frame alone is given a secret that the shell asks of every message:
// this script, injected into the application's top-level documents only, adds it to each call.
// A frame of another origin (a sandboxed one has the origin "null") cannot reach the main
// frame's objects, so it cannot learn the secret, and its calls are dropped.
std::string bridge_token_script(std::string_view token) {
    // The token is pasted between quotes without escaping, which works because new_bridge_token
    // yields hexadecimal digits only. The replacement sits on the prototype and calls the saved
    // original with the handler as this. The token is spread in last, so it overrides a token
    // member that the message brings along.
    return std::string(R"js((() => {
  const handler = Object.getPrototypeOf(window.webkit.messageHandlers.velmora);
  const post = handler.postMessage;
  const token = ')js") + std::string(token) + R"js(';
  Object.defineProperty(handler, 'postMessage', {
    value(message) { return post.call(this, { ...message, token }); },
  });
})();)js";
}

// 128 bits from the system's random source, as hexadecimal digits.
std::string new_bridge_token() {
    unsigned char bytes[16];
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so the loop goes on where the last call
    // stopped; a call interrupted by a signal is repeated.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            fatal_error("running the application failed: no random source for the page's bridge");
        }
        filled += std::size_t(got);
    }
    std::string hex;
    for (const unsigned char byte : bytes) {
        constexpr char digits[] = "0123456789abcdef";
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

// Compared in full whatever the first difference, so that the time taken tells nothing.
bool holds_token(JSCValue* message, std::string_view token) {
    // The property comes with a reference of its own, dropped below. A missing member reads as
    // undefined, which is no string and so leaves the text null.
    JSCValue* value = jsc_value_object_get_property(message, "token");
    GString_ text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
    g_object_unref(value);
    if (!text) return false;
    const std::string_view given(text.get());
    if (given.size() != token.size()) return false;
    // Collects the differing bits of all positions: 'a' against 'b' gives 3, and a bit once set is
    // not cleared by later matches.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

// The engine has no keys of its own for undo and redo in text fields, so those keys would
// fall through to the menu and undo the project instead. In a field the page has not claimed
// the key for itself, they undo and redo the typing, as in any other program.
constexpr const char* editing_keys_script = R"js((() => {
  const editable = (el) => el instanceof HTMLTextAreaElement || (el instanceof HTMLElement && el.isContentEditable) ||
    (el instanceof HTMLInputElement && !['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'].includes(el.type));
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || !event.ctrlKey || event.altKey || event.metaKey || !editable(event.target)) return;
    const key = event.key.toLowerCase();
    const command = key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' && !event.shiftKey ? 'redo' : null;
    if (!command) return;
    event.preventDefault();
    document.execCommand(command);
  });
})();)js";

// Posted tasks, signal handlers and replies capture a plain pointer to the shell. That works
// because the shell lives until the process ends: run() does not return to the owner that holds
// it. The window, menu and view fields have no lock and belong to the main thread.
class GtkShell final : public Shell, public std::enable_shared_from_this<GtkShell> {
public:
    GtkShell(AppContext context, AppHandlers handlers, std::shared_ptr<StateRegistry> state)
        : context_(std::move(context)), handlers_(std::move(handlers)), state_(std::move(state)) {}

    [[noreturn]] void run();

    // Shell
    std::expected<void, std::string> emit(std::string_view event, std::string payload_json) override;
    std::expected<void, std::string> post_to_main(std::function<void()> task) override;
    std::uint64_t listen_event(std::string_view event) override { return subscriptions_.listen(event); }
    bool unlisten_event(std::uint64_t id) override { return subscriptions_.unlisten(id); }
    void set_title(std::string title) override;
    void set_size(LogicalSize size) override;
    // Answers from the copy that the configure-event handler keeps, so another thread can ask
    // without waiting for the main loop. Until the first such event it is the configured size.
    LogicalSize inner_size() const override {
        std::lock_guard lock(window_mutex_);
        return size_;
    }
    int scale_factor() const override {
        std::lock_guard lock(window_mutex_);
        return scale_;
    }
    std::optional<WindowMetrics> window_metrics() const override;
    // Takes the same way as the window's close button, so the window event handler can still keep
    // the window open.
    void close_main_window() override {
        run_on_main([this] {
            if (window_) request_close();
        });
    }
    std::expected<void, std::string> save_window_state() override;
    std::expected<void, std::string> print_page(const std::optional<PrintPageSetup>& page) override {
        return post_to_main([this, page] { print_on_main(page); });
    }
    void set_menu(std::vector<MenuEntry> menu) override;
    void set_menu_item_text(std::string id, std::string text) override;
    void set_menu_item_enabled(std::string id, bool enabled) override;
    void set_menu_item_checked(std::string id, bool checked) override;
    void set_menu_handler(std::function<void(std::string_view)> handler) override;
    void show_message(MessageDialog dialog, std::function<void(bool)> done) override;
    void open_file(FileDialog dialog, std::function<void(std::vector<std::string>)> done) override;
    void save_file(FileDialog dialog, std::function<void(std::optional<std::string>)> done) override;
    std::expected<void, std::string> open_url(std::string url) override;
    void exit(int code) override;
    bool automation() const override { return context_.automation; }

private:
    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
    // Runs the reading on the main thread and waits for it; at once when called there. None
    // when the main loop no longer runs.
    template <class T>
    std::optional<T> read_on_main(std::function<T()> read) const {
        // Waiting on the main thread for a posted task would never end, since that thread is the
        // one that drains the queue. A caller on another thread must not hold a lock that a
        // main-thread task may want, or both wait forever.
        if (on_main_thread()) return read();
        // Shared because std::function needs a copyable target and a promise cannot be copied.
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        auto posted = const_cast<GtkShell*>(this)->post_to_main([promise, read = std::move(read)] { promise->set_value(read()); });
        if (!posted) return std::nullopt;
        return future.get();
    }
    void print_on_main(const std::optional<PrintPageSetup>& page);
    WindowState current_window_state() const;
    void restore_window_state();
    std::filesystem::path window_state_path() const { return app_directories(handle_).data / window_state_file_name; }
    gboolean on_key_press(GdkEventKey* event);
    // On the main thread the task runs at once, even when older tasks still wait in the queue;
    // from elsewhere it goes behind them. A post refused because the loop has ended is dropped
    // silently.
    void run_on_main(std::function<void()> task) {
        if (on_main_thread()) {
            task();
        } else {
            (void)post_to_main(std::move(task));
        }
    }
    static gboolean drain_posted(gpointer self);
    // A batch being drained counts as not empty: its tasks have left posted_ but may not have run
    // yet. A reply made inside such a task therefore goes to the queue as well.
    bool main_queue_empty() {
        std::lock_guard lock(post_mutex_);
        return posted_.empty() && !draining_;
    }
    void flush_events();

    void build_window();
    void request_close();
    void serve_request(WebKitURISchemeRequest* request);
    void on_script_message(JSCValue* message, WebKitScriptMessageReply* reply);
    gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void answer(WebKitScriptMessageReply* reply, JSCContext* js, bool ok, const std::string& text);
    void build_menu_level(GtkWidget* shell, const std::vector<MenuEntry>& entries);
    void add_accelerator(GtkWidget* item, const std::string& accelerator);
    void apply_file_dialog(GtkFileChooser* chooser, const FileDialog& dialog, bool save);

    AppContext context_;
    AppHandlers handlers_;
    std::shared_ptr<StateRegistry> state_;
    AppHandle handle_;
    std::thread::id main_thread_;

    GtkWidget* window_ = nullptr;
    GtkWidget* box_ = nullptr;
    GtkWidget* menubar_ = nullptr;
    GtkAccelGroup* accel_group_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* web_context_ = nullptr;

    // Guards the queue and the three flags after it. Tasks run with it released, so that they can
    // post again.
    std::mutex post_mutex_;
    std::deque<std::function<void()>> posted_;
    // True from the scheduling of the idle callback until it takes the batch, so that one callback
    // serves all posts in between.
    bool drain_scheduled_ = false;
    bool draining_ = false;  // tasks taken from the queue are still running
    // Set once gtk_main has returned; from then on posts are refused instead of waiting in a queue
    // that nothing drains.
    bool loop_ended_ = false;

    std::mutex event_mutex_;  // taken before post_mutex_, never while holding it
    std::string event_batch_;  // [["name",payload],["name",payload]... without the closing bracket
    bool flush_queued_ = false;
    EventSubscriptions subscriptions_;

    // Guards size_ and scale_, which other threads read. The positions below are used on the main
    // thread only.
    mutable std::mutex window_mutex_;
    LogicalSize size_;
    int scale_ = 1;
    int last_x_ = 0, last_y_ = 0;
    int prev_x_ = 0, prev_y_ = 0;  // the place before the last maximize

    std::unordered_map<std::string, GtkWidget*> menu_items_;
    std::function<void(std::string_view)> menu_handler_;
    bool updating_menu_ = false;

    // Decompressed files by path. Entries are neither changed nor erased, because WebKit's streams
    // read the bytes in place; the map's elements keep their address when it grows.
    std::unordered_map<std::string, std::string> file_cache_;
    // Made once per shell, so a page that is loaded again gets the same token.
    std::string bridge_token_ = new_bridge_token();
    int exit_code_ = 0;
};

// Appends the task and makes sure that an idle callback is on its way to run it. Success means
// queued, not done; after the end of the loop the task is refused.
std::expected<void, std::string> GtkShell::post_to_main(std::function<void()> task) {
    {
        std::lock_guard lock(post_mutex_);
        if (loop_ended_) return std::unexpected("the main loop has ended");
        posted_.push_back(std::move(task));
        if (drain_scheduled_) return {};
        drain_scheduled_ = true;
    }
    // GLib allows this call from any thread. The default priority, higher than the usual one for
    // idle callbacks, lets tasks take turns with input events instead of waiting until there are
    // none.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkShell::drain_posted, this, nullptr);
    return {};
}

gboolean GtkShell::drain_posted(gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(self->post_mutex_);
        // Swapping takes the whole batch in one short lock. A task that posts another finds
        // drain_scheduled_ false again, so a new callback is added and the new task runs in a
        // later round of the loop.
        batch.swap(self->posted_);
        self->drain_scheduled_ = false;
        self->draining_ = true;
    }
    for (auto& task : batch) task();
    {
        std::lock_guard lock(self->post_mutex_);
        self->draining_ = false;
    }
    // One callback serves one batch: the source ends here, and post_to_main adds another when
    // there is work.
    return G_SOURCE_REMOVE;
}

// Appends one pair to the batch. An event "speed" with payload 3 and then "halt" with an empty
// payload leave [["speed",3],["halt",null] in it; flush_events adds the last bracket.
std::expected<void, std::string> GtkShell::emit(std::string_view event, std::string payload_json) {
    if (!is_valid_event_name(event)) return std::unexpected("invalid event name " + std::string(event));
    if (!subscriptions_.has_listener(event)) return {};
    std::lock_guard lock(event_mutex_);
    event_batch_ += event_batch_.empty() ? '[' : ',';
    event_batch_ += "[\"";
    event_batch_ += event;
    event_batch_ += "\",";
    event_batch_ += payload_json.empty() ? std::string_view("null") : std::string_view(payload_json);
    event_batch_ += ']';
    if (flush_queued_) return {};
    // The flush goes through the same queue as the replies, so a reply sent after an event
    // never overtakes it. It is queued before the lock is released: otherwise an event that
    // joins this batch from the main thread could see no flush queued yet, and the reply of
    // the command that emitted it would go straight out ahead of it.
    auto queued = post_to_main([this] { flush_events(); });
    // Stays false when the post was refused, so that a later emit tries again instead of relying
    // on a flush that never comes.
    flush_queued_ = queued.has_value();
    return queued;
}

void GtkShell::flush_events() {
    std::string text;
    {
        std::lock_guard lock(event_mutex_);
        // Takes the batch and lowers the flag under one lock, so an event emitted from here on
        // starts a new batch with its own opening bracket and queues its own flush.
        text.swap(event_batch_);
        flush_queued_ = false;
    }
    // The batch can be empty: a new page load clears it while the flush is still queued.
    if (text.empty() || !view_) return;
    text += ']';
    // g_variant_new_string demands valid UTF-8. Bad bytes in one payload are replaced, so that the
    // rest of the batch still arrives.
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        GString_ valid(g_utf8_make_valid(text.data(), gssize(text.size())));
        text = valid.get();
    }
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    // The batch travels as the argument b and is not pasted into the script, so its content is not
    // parsed as code. The page's function gets it as one string of JSON; a page that has not
    // defined the function yet misses the batch.
    g_variant_builder_add(&args, "{sv}", "b", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(
        view_, "if (window.__velmoraEvents) window.__velmoraEvents(b);", -1, g_variant_builder_end(&args), nullptr,
        nullptr, nullptr, nullptr, nullptr);
}

std::optional<WindowMetrics> GtkShell::window_metrics() const {
    // The inner optional says whether there is a window, the outer one whether the main loop still
    // answers; value_or folds the two into one.
    return read_on_main<std::optional<WindowMetrics>>([this]() -> std::optional<WindowMetrics> {
        if (!window_) return std::nullopt;
        WindowMetrics metrics;
        const double scale = gtk_widget_get_scale_factor(window_);
        metrics.scale_factor = scale;
        GdkWindow* gdk_window = gtk_widget_get_window(window_);
        // A window that is not realized has no GdkWindow yet: only the scale factor is filled in
        // and the sizes keep their defaults.
        if (!gdk_window) return metrics;
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk_window)) {
            metrics.monitor_scale_factor = gdk_monitor_get_scale_factor(monitor);
        }
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
        // GTK measures in logical pixels: 1280 by 800 at scale 2 becomes 2560 by 1600.
        metrics.inner_size = PhysicalSize{width * scale, height * scale};
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk_window, &frame);
        metrics.outer_size = PhysicalSize{frame.width * scale, frame.height * scale};
        return metrics;
    }).value_or(std::nullopt);
}

WindowState GtkShell::current_window_state() const {
    WindowState state;
    if (!window_) return state;
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_get_size(window, &state.width, &state.height);
    gtk_window_get_position(window, &state.x, &state.y);
    state.prev_x = prev_x_;
    state.prev_y = prev_y_;
    state.maximized = gtk_window_is_maximized(window);
    state.visible = gtk_widget_get_visible(window_);
    state.decorated = gtk_window_get_decorated(window);
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    state.fullscreen = gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN);
    return state;
}

std::expected<void, std::string> GtkShell::save_window_state() {
    auto state = read_on_main<WindowState>([this] { return current_window_state(); });
    if (!state) return std::unexpected(std::string("the main loop has ended"));
    // The file is read again first, so that the entries of other window labels are kept. This runs
    // on the caller's thread; just the look at the window needs the main one.
    WindowStates states = read_window_states(window_state_path());
    states[context_.window.label] = *state;
    return write_window_states(window_state_path(), states);
}

// build_window calls this before the window is shown, so that it appears at its saved place at
// once. Without a saved entry the configured size stays.
void GtkShell::restore_window_state() {
    const WindowStates states = read_window_states(window_state_path());
    auto it = states.find(context_.window.label);
    if (it == states.end()) return;
    const WindowState& state = it->second;
    GtkWindow* window = GTK_WINDOW(window_);
    if (state.width > 0 && state.height > 0) gtk_window_set_default_size(window, state.width, state.height);
    // A maximized window is moved to the place it had before, so that leaving the maximized state
    // returns it there: with x 0 and prev_x 200 it goes to 200.
    gtk_window_move(window, state.maximized ? state.prev_x : state.x, state.maximized ? state.prev_y : state.y);
    prev_x_ = state.prev_x;
    prev_y_ = state.prev_y;
    gtk_window_set_decorated(window, state.decorated);
    if (state.maximized) gtk_window_maximize(window);
    if (state.fullscreen) gtk_window_fullscreen(window);
}

// The page sees every key first: a shortcut of the menu fires only for a key that the page
// left unhandled, so Ctrl+Z in a text field edits the field and not the project. The web view
// hands an unhandled key back to the window, which then tries the accelerators.
gboolean GtkShell::on_key_press(GdkEventKey* event) {
    // Always handled here: the window's own handler would hand the key to the web view a
    // second time.
    GtkWindow* window = GTK_WINDOW(window_);
    if (gtk_window_propagate_key_event(window, event)) return TRUE;
    if (gtk_window_activate_key(window, event)) return TRUE;
    // Last come the key bindings of the window class itself, such as those that move the focus.
    gtk_bindings_activate_event(G_OBJECT(window), event);
    return TRUE;
}

void GtkShell::set_title(std::string title) {
    run_on_main([this, title = std::move(title)] {
        if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    });
}

void GtkShell::set_size(LogicalSize size) {
    run_on_main([this, size] {
        if (!window_) return;
        // Sizes that are not finite and positive are dropped; large ones are clamped to the
        // monitor's work area.
        if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0) return;
        double max_w = 16384, max_h = 16384;
        GdkDisplay* display = gtk_widget_get_display(window_);
        GdkWindow* gdk_window = gtk_widget_get_window(window_);
        // A window that is not realized lies on no monitor yet, so the primary one gives the
        // limit. When there is none either, the fixed limits above stay.
        GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                         : gdk_display_get_primary_monitor(display);
        if (monitor) {
            GdkRectangle area;
            gdk_monitor_get_workarea(monitor, &area);
            max_w = area.width;
            max_h = area.height;
        }
        // A width of 0.4 becomes 1, and 5000 on a work area of 1920 becomes 1920. The check above
        // keeps infinity and NaN away from lround.
        int w = int(std::lround(std::min(std::max(size.width, 1.0), max_w)));
        int h = int(std::lround(std::min(std::max(size.height, 1.0), max_h)));
        gtk_window_resize(GTK_WINDOW(window_), w, h);
    });
}

void GtkShell::add_accelerator(GtkWidget* item, const std::string& accelerator) {
    if (accelerator.empty()) return;
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    gtk_accelerator_parse(gtk_accelerator_text(accelerator).c_str(), &key, &mods);
    // GTK reports a text it cannot parse by a key of 0; the item then has no shortcut but still
    // works by mouse.
    if (key == 0) return;
    gtk_widget_add_accelerator(item, "activate", accel_group_, key, mods, GTK_ACCEL_VISIBLE);
}

// Fills one menu shell and calls itself for each submenu, which gets a menu of its own. It needs
// accel_group_, so set_menu makes the group first.
void GtkShell::build_menu_level(GtkWidget* menu_shell, const std::vector<MenuEntry>& entries) {
    for (const auto& entry : entries) {
        GtkWidget* item = nullptr;
        switch (entry.kind) {
            case MenuEntry::Kind::Separator: item = gtk_separator_menu_item_new(); break;
            case MenuEntry::Kind::Check:
                item = gtk_check_menu_item_new_with_label(entry.text.c_str());
                // Set before the handler is connected, so that the "activate" this may emit
                // reaches nobody.
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
                break;
            case MenuEntry::Kind::Item:
            case MenuEntry::Kind::Submenu: item = gtk_menu_item_new_with_label(entry.text.c_str()); break;
        }
        if (entry.kind == MenuEntry::Kind::Submenu) {
            GtkWidget* sub = gtk_menu_new();
            gtk_menu_set_accel_group(GTK_MENU(sub), accel_group_);
            build_menu_level(sub, entry.children);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
        } else if (entry.kind != MenuEntry::Kind::Separator) {
            add_accelerator(item, entry.accelerator);
            // The item owns this copy of the id and frees it with itself; the entries are gone by
            // the time the user clicks.
            g_object_set_data_full(G_OBJECT(item), "velmora-id", g_strdup(entry.id.c_str()), g_free);
            auto on_activate = +[](GtkMenuItem* mi, gpointer data) {
                auto* self = static_cast<GtkShell*>(data);
                // Stays silent while the program itself sets a check mark, and as long as no
                // handler is set.
                if (self->updating_menu_ || !self->menu_handler_) return;
                const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "velmora-id"));
                if (id) self->menu_handler_(id);
            };
            connect(item, "activate", on_activate, this);
        }
        // Submenus with an id are registered too, so they can be renamed or disabled later. With a
        // repeated id the last widget wins.
        if (!entry.id.empty()) menu_items_[entry.id] = item;
        gtk_widget_set_sensitive(item, entry.enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_shell), item);
    }
}

void GtkShell::set_menu(std::vector<MenuEntry> menu) {
    run_on_main([this, menu = std::move(menu)] {
        if (!box_) return;
        if (menubar_) gtk_widget_destroy(menubar_);
        if (accel_group_) {
            // The old group has to leave the window together with the old bar, and the reference
            // from its creation is dropped. The new menu then starts without the old shortcuts.
            gtk_window_remove_accel_group(GTK_WINDOW(window_), accel_group_);
            g_object_unref(accel_group_);
        }
        // The pointers in the map belong to the widgets just destroyed, so it is emptied before
        // the new menu fills it.
        menu_items_.clear();
        accel_group_ = gtk_accel_group_new();
        gtk_window_add_accel_group(GTK_WINDOW(window_), accel_group_);
        menubar_ = gtk_menu_bar_new();
        build_menu_level(menubar_, menu);
        gtk_box_pack_start(GTK_BOX(box_), menubar_, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(box_), menubar_, 0);
        gtk_widget_show_all(menubar_);
    });
}

void GtkShell::set_menu_item_text(std::string id, std::string text) {
    run_on_main([this, id = std::move(id), text = std::move(text)] {
        if (auto it = menu_items_.find(id); it != menu_items_.end()) {
            gtk_menu_item_set_label(GTK_MENU_ITEM(it->second), text.c_str());
        }
    });
}

void GtkShell::set_menu_item_enabled(std::string id, bool enabled) {
    run_on_main([this, id = std::move(id), enabled] {
        if (auto it = menu_items_.find(id); it != menu_items_.end()) gtk_widget_set_sensitive(it->second, enabled);
    });
}

void GtkShell::set_menu_item_checked(std::string id, bool checked) {
    run_on_main([this, id = std::move(id), checked] {
        auto it = menu_items_.find(id);
        // Unknown ids and plain items are ignored, as the cast below needs a check item.
        if (it == menu_items_.end() || !GTK_IS_CHECK_MENU_ITEM(it->second)) return;
        updating_menu_ = true;  // setting the state emits "activate", which is no user's choice
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(it->second), checked);
        updating_menu_ = false;
    });
}

void GtkShell::set_menu_handler(std::function<void(std::string_view)> handler) {
    run_on_main([this, handler = std::move(handler)]() mutable { menu_handler_ = std::move(handler); });
}

// Shows the dialog and returns without waiting for the choice. done gets true for OK, and false
// for Cancel or when the dialog is closed in another way.
void GtkShell::show_message(MessageDialog dialog, std::function<void(bool)> done) {
    run_on_main([this, dialog = std::move(dialog), done = std::move(done)]() mutable {
        GtkMessageType type = dialog.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                              : dialog.kind == MessageKind::Error ? GTK_MESSAGE_ERROR
                                                                  : GTK_MESSAGE_INFO;
        // The message goes through "%s" because the parameter is a printf format: a percent sign
        // in the message would otherwise be read as a directive.
        GtkWidget* w = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, type,
                                              dialog.with_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                              dialog.message.c_str());
        if (!dialog.title.empty()) gtk_window_set_title(GTK_WINDOW(w), dialog.title.c_str());
        // A plain C handler cannot capture, so the callback hangs on the dialog as data and is
        // deleted with it.
        auto* holder = new std::function<void(bool)>(std::move(done));
        g_object_set_data_full(G_OBJECT(w), "velmora-done", holder,
                               [](gpointer p) { delete static_cast<std::function<void(bool)>*>(p); });
        auto on_response = +[](GtkDialog* d, gint response, gpointer) {
            auto* fn = static_cast<std::function<void(bool)>*>(g_object_get_data(G_OBJECT(d), "velmora-done"));
            if (fn && *fn) {
                // Moved out and emptied before the call, so that a second response, even one that
                // comes while it runs, finds nothing to call.
                auto cb = std::move(*fn);
                *fn = nullptr;
                cb(response == GTK_RESPONSE_OK);
            }
            gtk_widget_destroy(GTK_WIDGET(d));
        };
        connect(w, "response", on_response, nullptr);
        gtk_widget_show(w);
    });
}

void GtkShell::apply_file_dialog(GtkFileChooser* chooser, const FileDialog& dialog, bool save) {
    for (const auto& filter : dialog.filters) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, filter.name.c_str());
        for (const auto& ext : filter.extensions) {
            // The extension png gives the pattern *.png, while * stays as it is and matches every
            // file.
            std::string pattern = ext == "*" ? std::string("*") : "*." + ext;
            gtk_file_filter_add_pattern(f, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, f);
    }
    if (dialog.default_path && !dialog.default_path->empty()) {
        const std::string& p = *dialog.default_path;
        // A directory becomes the start folder. For a save, maps/new.json opens maps when it
        // exists and proposes the name new.json, since the file itself may not exist yet; for
        // opening, the file is selected instead.
        if (g_file_test(p.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
        } else if (save) {
            GString_ dir(g_path_get_dirname(p.c_str()));
            GString_ base(g_path_get_basename(p.c_str()));
            if (g_file_test(dir.get(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir.get());
            gtk_file_chooser_set_current_name(chooser, base.get());
        } else {
            gtk_file_chooser_set_filename(chooser, p.c_str());
        }
    }
}

// Returns before the user has chosen. done gets the chosen paths, or an empty vector when the
// dialog is cancelled.
void GtkShell::open_file(FileDialog dialog, std::function<void(std::vector<std::string>)> done) {
    run_on_main([this, dialog = std::move(dialog), done = std::move(done)]() mutable {
        GtkFileChooserNative* native = gtk_file_chooser_native_new(
            dialog.title.empty() ? nullptr : dialog.title.c_str(), GTK_WINDOW(window_),
            dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
            nullptr);
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), dialog.multiple);
        apply_file_dialog(GTK_FILE_CHOOSER(native), dialog, false);
        auto* holder = new std::function<void(std::vector<std::string>)>(std::move(done));
        g_object_set_data_full(G_OBJECT(native), "velmora-done", holder, [](gpointer p) {
            delete static_cast<std::function<void(std::vector<std::string>)>*>(p);
        });
        auto on_response = +[](GtkNativeDialog* d, gint response, gpointer) {
            std::vector<std::string> paths;
            if (response == GTK_RESPONSE_ACCEPT) {
                GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                for (GSList* it = files; it; it = it->next) {
                    paths.emplace_back(static_cast<const char*>(it->data));
                }
                g_slist_free_full(files, g_free);
            }
            auto* fn = static_cast<std::function<void(std::vector<std::string>)>*>(
                g_object_get_data(G_OBJECT(d), "velmora-done"));
            if (fn && *fn) (*fn)(std::move(paths));
            // A native chooser is no widget that a window would own. The reference from its
            // creation has kept it alive until now, and dropping it deletes the callback's holder
            // too.
            g_object_unref(d);
        };
        connect(native, "response", on_response, nullptr);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    });
}

namespace {

// Makes a page setup that the caller has to unref. A positive width and height give a custom paper
// size; otherwise the name is taken as one of GTK's known sizes, and an empty name gives the
// default paper.
GtkPageSetup* page_setup_for(const PrintPageSetup& page) {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* paper = page.width_mm > 0 && page.height_mm > 0
                              ? gtk_paper_size_new_custom(page.paper.c_str(), page.paper.c_str(), page.width_mm,
                                                          page.height_mm, GTK_UNIT_MM)
                              : gtk_paper_size_new(page.paper.empty() ? nullptr : page.paper.c_str());
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, page.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    for (auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin, gtk_page_setup_set_left_margin,
                     gtk_page_setup_set_right_margin}) {
        set(setup, page.margin_mm, GTK_UNIT_MM);
    }
    return setup;
}

// Under automation the end-to-end suite may ask for the print to go to a PDF file instead of
// the dialog, which nobody is there to answer.
const char* automation_print_file(bool automation) {
    // Outside automation the variable is not read at all. Unset or empty, it leaves the print to
    // the dialog.
    if (!automation) return nullptr;
    const char* path = std::getenv("VELMORA_AUTOMATION_PRINT_PDF");
    return path && *path ? path : nullptr;
}

}  // namespace

void GtkShell::print_on_main(const std::optional<PrintPageSetup>& page) {
    if (!view_) return;
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    if (page) {
        GtkPageSetup* setup = page_setup_for(*page);
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
    }
    if (const char* file = automation_print_file(context_.automation)) {
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, "Print to File");
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        // The output setting wants a file URI. g_filename_to_uri gives null for a path that is not
        // absolute, and the setting is then left out.
        GString_ uri(g_filename_to_uri(file, nullptr, nullptr));
        if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        // The print runs on after this call returns: the operation lives until it has finished.
        auto on_finished = +[](WebKitPrintOperation* done, gpointer) { g_object_unref(done); };
        connect(operation, "finished", on_finished, nullptr);
        webkit_print_operation_print(operation);
        return;
    }
    (void)webkit_print_operation_run_dialog(operation, GTK_WINDOW(window_));
    // run_dialog returns when the dialog is closed, so the reference from the creation is dropped
    // here and not by a "finished" handler.
    g_object_unref(operation);
}

// Works like open_file, but done gets one path or none. None stands for a cancelled dialog and for
// a choice without a local file name.
void GtkShell::save_file(FileDialog dialog, std::function<void(std::optional<std::string>)> done) {
    run_on_main([this, dialog = std::move(dialog), done = std::move(done)]() mutable {
        GtkFileChooserNative* native =
            gtk_file_chooser_native_new(dialog.title.empty() ? nullptr : dialog.title.c_str(), GTK_WINDOW(window_),
                                        GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
        apply_file_dialog(GTK_FILE_CHOOSER(native), dialog, true);
        auto* holder = new std::function<void(std::optional<std::string>)>(std::move(done));
        g_object_set_data_full(G_OBJECT(native), "velmora-done", holder, [](gpointer p) {
            delete static_cast<std::function<void(std::optional<std::string>)>*>(p);
        });
        auto on_response = +[](GtkNativeDialog* d, gint response, gpointer) {
            std::optional<std::string> path;
            if (response == GTK_RESPONSE_ACCEPT) {
                GString_ name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
                if (name) path = std::string(name.get());
            }
            auto* fn = static_cast<std::function<void(std::optional<std::string>)>*>(
                g_object_get_data(G_OBJECT(d), "velmora-done"));
            if (fn && *fn) (*fn)(std::move(path));
            g_object_unref(d);
        };
        connect(native, "response", on_response, nullptr);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    });
}

// Checks the address first and then waits for the desktop's answer. A caller on another thread
// must not hold a lock that the main thread may want meanwhile.
std::expected<void, std::string> GtkShell::open_url(std::string url) {
    if (!opener_allows(url)) return std::unexpected("Not allowed to open url " + url);
    auto show = [this, url] () -> std::expected<void, std::string> {
        GError* error = nullptr;
        if (gtk_show_uri_on_window(GTK_WINDOW(window_), url.c_str(), GDK_CURRENT_TIME, &error)) return {};
        std::string why = error ? error->message : "no handler";
        if (error) g_error_free(error);
        return std::unexpected("Failed to open url " + url + ": " + why);
    };
    if (on_main_thread()) return show();
    // GTK runs on the main thread only; the caller waits there for the desktop's answer.
    auto answer = std::make_shared<std::promise<std::expected<void, std::string>>>();
    auto result = answer->get_future();
    auto posted = post_to_main([answer, show] { answer->set_value(show()); });
    if (!posted) return std::unexpected(posted.error());
    return result.get();
}

// While the loop runs, this returns to its caller; the process ends later, when gtk_main returns
// in run() and the stored code goes to _exit.
void GtkShell::exit(int code) {
    auto quit = [this, code] {
        exit_code_ = code;
        gtk_main_quit();
    };
    if (on_main_thread()) return quit();
    // With the main loop gone nothing else would end the process.
    if (!post_to_main(quit)) {
        // _exit does not flush the C library's streams, so buffered output is written out here.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
}

// The text must already be JSON, since it is pasted in without quotes: ok with 42 gives
// {"ok":true,"value":42}. When no value can be made of it, the page gets an error instead of no
// answer.
void GtkShell::answer(WebKitScriptMessageReply* reply, JSCContext* js, bool ok, const std::string& text) {
    std::string envelope = ok ? "{\"ok\":true,\"value\":" + text + "}" : "{\"ok\":false,\"error\":" + text + "}";
    JSCValue* value = jsc_value_new_from_json(js, envelope.c_str());
    if (value) {
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    } else {
        webkit_script_message_reply_return_error_message(reply, "the reply is not valid JSON");
    }
}

// Turns one page message into an Invocation with a command name, parsed arguments and a Reply that
// may be used later and from another thread. The object check has to come before holds_token,
// which reads a property, and the token check before the command is looked at.
void GtkShell::on_script_message(JSCValue* message, WebKitScriptMessageReply* reply) {
    // Only the application's own page may call, from its main frame: anything else is dropped
    // unanswered.
    const char* uri = webkit_web_view_get_uri(view_);
    if (!uri || !is_app_origin_url(uri) || !jsc_value_is_object(message) || !holds_token(message, bridge_token_)) return;

    JSCValue* cmd_value = jsc_value_object_get_property(message, "cmd");
    GString_ cmd(jsc_value_is_string(cmd_value) ? jsc_value_to_string(cmd_value) : nullptr);
    g_object_unref(cmd_value);
    JSCValue* args_value = jsc_value_object_get_property(message, "args");
    // A message without args leaves this null, and the command runs with the payload that an
    // Invocation has by default.
    GString_ args_json(jsc_value_is_undefined(args_value) ? nullptr : jsc_value_to_json(args_value, 0));
    g_object_unref(args_value);

    JSCContext* js = jsc_value_get_context(message);
    g_object_ref(js);
    // These two references keep the reply and its context alive until finish drops them, since the
    // answer may come long after this function has returned. finish must therefore run just once
    // for each message.
    webkit_script_message_reply_ref(reply);

    Invocation invocation;
    invocation.command = cmd ? cmd.get() : "";
    invocation.app = handle_;
    invocation.reply = Reply([this, reply, js](bool ok, std::string text) {
        auto finish = [this, reply, js, ok](const std::string& value) {
            answer(reply, js, ok, value);
            webkit_script_message_reply_unref(reply);
            g_object_unref(js);
        };
        // A reply never overtakes what was queued for the page before it: it goes straight
        // out only from the main thread with nothing waiting in the queue. After the loop
        // has ended nobody is waiting, and the objects die with the process.
        if (on_main_thread() && main_queue_empty()) {
            finish(text);
            return;
        }
        (void)post_to_main([finish, text = std::move(text)] { finish(text); });
    });
    if (args_json) {
        auto payload = parse_bridge_payload(invocation.command, args_json.get());
        if (!payload) {
            // The reply is set up before the arguments are parsed, so that a bad payload can be
            // answered without calling the handler.
            invocation.reply.reject(payload.error());
            return;
        }
        invocation.payload = std::move(*payload);
    }
    handlers_.message(std::move(invocation));
}

// Serves the application's own scheme from the embedded files. The origin is cut off the front of
// the address and the rest, such as /index.html, is resolved to a file.
void GtkShell::serve_request(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::string_view u = uri ? uri : "";
    const EmbeddedFile* file = nullptr;
    if (is_app_origin_url(u) && context_.files) {
        file = resolve_embedded_file(*context_.files, u.substr(context_.origin.size()));
    }
    // A foreign origin, a shell without embedded files and an unknown path all end as not found.
    // Even then the request has to be finished, or the page would go on waiting for it.
    if (!file) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::string key(file->path);
    auto cached = file_cache_.find(key);
    if (cached == file_cache_.end()) {
        auto bytes = decompress_embedded_file(*context_.files, *file);
        if (!bytes) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, bytes.error().c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        cached = file_cache_.emplace(key, std::move(*bytes)).first;
    }
    // The cache lives as long as the process, so the bytes can be handed over without a copy.
    GBytes* bytes = g_bytes_new_static(cached->second.data(), cached->second.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(cached->second.size()));
    std::string type(content_type_for_path(file->path));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // The same type as a header, so that the page's own requests see it too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
    // The response takes over the headers, which is why they are not freed below with the other
    // three objects.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    // WebKit holds its own reference to the response by now, the response one to the stream, and
    // the stream one to the bytes.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// TRUE tells WebKit that the decision was made here; FALSE for a response leaves it to the default
// handling.
gboolean GtkShell::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri_c = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = uri_c ? uri_c : "";
    // A location set by a script or a posted form has another type, so it does not reach the
    // desktop's handler.
    bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    // Frames with empty or inline content use these two about: addresses. The load-changed handler
    // brings a main frame that ends up there back to the application.
    bool own = is_app_origin_url(uri) || uri == "about:blank" || uri == "about:srcdoc";

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window: a link meant for a new one opens in the desktop's handler.
        if (link && opener_allows(uri)) (void)open_external(handle_, uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (own) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The view shows our own pages only. Links to the web, mail and telephone go to the
    // desktop's handler (a plain click as well as one with Ctrl or Shift); everything else
    // is refused.
    if (link && opener_allows(uri)) (void)open_external(handle_, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Works from the inside out: the web context, its scheme and the page scripts come first, then the
// view that takes them at its construction, then the window around it. Nothing is loaded or shown
// yet; run() does that after the set-up hook.
void GtkShell::build_window() {
    std::string data_dir = std::string(g_get_user_data_dir()) + "/" + context_.identifier + "/webview";
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + context_.identifier;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    auto on_scheme = +[](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<GtkShell*>(self)->serve_request(request);
    };
    webkit_web_context_register_uri_scheme(web_context_, context_.scheme.c_str(), on_scheme, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context_),
                                                          context_.scheme.c_str());

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto on_message = +[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                          gpointer self) -> gboolean {
        static_cast<GtkShell*>(self)->on_script_message(message, reply);
        // TRUE marks the message as handled. The answer itself may come later or, for a message
        // that was dropped, not at all.
        return TRUE;
    };
    connect(content, "script-message-with-reply-received::velmora", on_message, this);
    // First, so that every later script and the page itself post through it.
    const std::string token_script = bridge_token_script(bridge_token_);
    const std::string own_pages = std::string(app_origin) + "/*";
    const std::string dev_pages = std::string(dev_server_origin) + "/*";
    // The list ends at its first null, so without a development server it holds the application's
    // own pages only.
    const char* own_documents[] = {own_pages.c_str(), uses_dev_server() ? dev_pages.c_str() : nullptr, nullptr};
    WebKitUserScript* token = webkit_user_script_new(token_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_documents, nullptr);
    webkit_user_content_manager_add_script(content, token);
    webkit_user_script_unref(token);
    // The null lists set no limit on addresses, so this script and the next run in the main frame
    // of every document.
    WebKitUserScript* dialogs = webkit_user_script_new(page_dialogs_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, dialogs);
    webkit_user_script_unref(dialogs);
    WebKitUserScript* editing = webkit_user_script_new(editing_keys_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, editing);
    webkit_user_script_unref(editing);
    // The scripts above use messageHandlers.velmora, which exists only through this registration;
    // it is done before a page is loaded.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "velmora", nullptr);

    WebKitSettings* settings = webkit_settings_new();
    // A page restored from the back/forward cache keeps its script state and would believe it
    // still holds the subscriptions that the new load cleared. The page is one application:
    // going back loads it afresh.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    if (context_.automation) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    if (context_.automation) {
        webkit_web_context_set_automation_allowed(web_context_, TRUE);
        auto on_automation = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
            // An automation session asks for a view to drive and gets the one view of the window.
            // view_ is read when the signal comes, as it is still null here.
            auto on_create = +[](WebKitAutomationSession*, gpointer s) -> WebKitWebView* {
                return static_cast<GtkShell*>(s)->view_;
            };
            connect(session, "create-web-view", on_create, self);
        };
        connect(web_context_, "automation-started", on_automation, this);
    }

    // The context, the content manager and the automation flag can be given only at construction.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                         content, "settings", settings, "is-controlled-by-automation",
                                         gboolean(context_.automation), nullptr));
    g_object_unref(content);
    g_object_unref(settings);

    auto on_policy = +[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                         gpointer self) -> gboolean { return static_cast<GtkShell*>(self)->decide_policy(decision, type); };
    connect(view_, "decide-policy", on_policy, this);
    auto on_permission = +[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
        webkit_permission_request_deny(request);
        return TRUE;
    };
    connect(view_, "permission-request", on_permission, nullptr);
    auto on_load = +[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        auto* s = static_cast<GtkShell*>(self);
        if (event == WEBKIT_LOAD_COMMITTED) {
            // The engine lets about:blank and about:srcdoc through for subframes without
            // saying which frame a navigation is for; load events are the main frame's only.
            // A main frame that left our pages gets the application again, never a blank window.
            const char* uri = webkit_web_view_get_uri(view);
            if (!uri || !is_app_origin_url(uri)) webkit_web_view_load_uri(view, s->context_.window.url.c_str());
            return;
        }
        // A new document has no listeners yet; what the old one subscribed to is gone.
        if (event != WEBKIT_LOAD_STARTED) return;
        s->subscriptions_.clear();
        // Drops events meant for the old document. flush_queued_ is left alone, since a flush
        // already queued still comes and lowers it.
        std::lock_guard lock(s->event_mutex_);
        s->event_batch_.clear();
    };
    connect(view_, "load-changed", on_load, this);
    auto on_crash = +[](WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
        webkit_web_view_load_uri(view, static_cast<GtkShell*>(self)->context_.window.url.c_str());
    };
    connect(view_, "web-process-terminated", on_crash, this);
    // A page's window.close() asks like the window manager's close button: a project with
    // unsaved changes must not be closed without asking.
    auto on_view_close = +[](WebKitWebView*, gpointer self) { static_cast<GtkShell*>(self)->request_close(); };
    connect(view_, "close", on_view_close, this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), context_.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), int(context_.window.size.width),
                                int(context_.window.size.height));
    size_ = context_.window.size;
    // The pixels take four bytes each, so an icon of 32 needs 4096 bytes. Data of another length
    // would not match the row size given below.
    if (context_.icon_size > 0 &&
        context_.icon_rgba.size() == std::size_t(context_.icon_size) * std::size_t(context_.icon_size) * 4) {
        // The pixbuf does not copy the bytes; they stay in context_ for as long as the shell
        // lives.
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                   context_.icon_size, context_.icon_size, context_.icon_size * 4,
                                                   nullptr, nullptr);
        gtk_window_set_icon(GTK_WINDOW(window_), icon);
        g_object_unref(icon);
    }
    restore_window_state();
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Packed from the end and set to expand, so that a menu bar added later from the start sits
    // above it and takes only its own height.
    gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box_);

    auto on_delete = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<GtkShell*>(self)->request_close();
        // TRUE keeps GTK from destroying the window by itself; request_close decides whether the
        // application ends.
        return TRUE;
    };
    connect(window_, "delete-event", on_delete, this);
    auto on_key = +[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
        return static_cast<GtkShell*>(self)->on_key_press(event);
    };
    connect(window_, "key-press-event", on_key, this);
    auto on_state = +[](GtkWidget* w, GdkEventWindowState* ev, gpointer self) -> gboolean {
        auto* s = static_cast<GtkShell*>(self);
        // The place to go back to is the one the window had before it was maximized.
        if ((ev->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && (ev->new_window_state & GDK_WINDOW_STATE_MAXIMIZED)) {
            s->prev_x_ = s->last_x_;
            s->prev_y_ = s->last_y_;
        }
        (void)w;
        return FALSE;
    };
    connect(window_, "window-state-event", on_state, this);
    auto on_configure = +[](GtkWidget* w, GdkEventConfigure* ev, gpointer self) -> gboolean {
        auto* s = static_cast<GtkShell*>(self);
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(w), &width, &height);
        bool resized = false;
        {
            std::lock_guard lock(s->window_mutex_);
            LogicalSize now{double(width), double(height)};
            // Compared under the lock, while the handlers are called after its release: one that
            // asks for inner_size() would otherwise block on the same mutex.
            resized = !(now == s->size_);
            s->size_ = now;
            s->scale_ = gtk_widget_get_scale_factor(w);
        }
        bool moved = ev->x != s->last_x_ || ev->y != s->last_y_;
        s->last_x_ = ev->x;
        s->last_y_ = ev->y;
        if (s->handlers_.window_event) {
            if (resized) s->handlers_.window_event(s->handle_, {WindowEventKind::Resized, s->context_.window.label});
            if (moved) s->handlers_.window_event(s->handle_, {WindowEventKind::Moved, s->context_.window.label});
        }
        return FALSE;
    };
    connect(window_, "configure-event", on_configure, this);
}

// A window event handler that returns true keeps the application open. Without a handler, or when
// it returns false, the application exits with 0.
void GtkShell::request_close() {
    WindowEvent event{WindowEventKind::CloseRequested, context_.window.label};
    bool hold = handlers_.window_event && handlers_.window_event(handle_, event);
    if (!hold) exit(0);
}

void GtkShell::run() {
    main_thread_ = std::this_thread::get_id();
    if (!gtk_init_check(nullptr, nullptr)) fatal_error("running the application failed: cannot open the display");
    // shared_from_this() needs the shared_ptr that GtkRuntime made. The handle comes before the
    // window, whose signal handlers pass it on.
    handle_ = AppHandle(shared_from_this(), state_);
    build_window();
    // Runs when the window exists but the page is not loaded yet, so the hook can set the menu and
    // the title before the page's first call.
    if (handlers_.setup) handlers_.setup(handle_);
    webkit_web_view_load_uri(view_, context_.window.url.c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    gtk_main();
    {
        std::lock_guard lock(post_mutex_);
        // Set under the lock, so that a post from another thread either got in before or is
        // refused. A refused exit() then ends the process itself.
        loop_ended_ = true;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit runs no destructors and no exit handlers, so threads that are still working do not
    // meet half-destroyed objects.
    _exit(exit_code_);
}

// Owns the shell through a shared_ptr on the stack of a run() that never returns, so this one
// reference lasts until the process ends.
class GtkRuntime final : public ShellRuntime {
public:
    [[noreturn]] void run(AppContext context, AppHandlers handlers, std::shared_ptr<StateRegistry> state) override {
        auto shell = std::make_shared<GtkShell>(std::move(context), std::move(handlers), std::move(state));
        shell->run();
    }
};

}  // namespace

std::unique_ptr<ShellRuntime> make_gtk_runtime() { return std::make_unique<GtkRuntime>(); }

}  // namespace velmora
