#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/state_registry.hpp"

namespace velmora {

struct EmbeddedFileTable;

// The core talks to the desktop only through this interface; shell/ implements it on GTK and
// WebKitGTK, and the tests use a recording fake. Operations marked "any thread" only enqueue
// and never wait for the main thread.

enum class MessageKind : std::uint8_t { Info, Warning, Error };

struct MessageDialog {
    MessageKind kind = MessageKind::Info;
    std::string title;
    std::string message;
    bool with_cancel = false;  // OK and Cancel instead of OK alone
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
    bool operator==(const FileFilter&) const = default;
};

struct FileDialog {
    std::string title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;   // open only
    bool directory = false;  // open only
    bool operator==(const FileDialog&) const = default;
};

// The paper the page laid itself out for: the print dialog starts from it.
struct PrintPageSetup {
    std::string paper;  // PWG media name
    double width_mm = 0.0;
    double height_mm = 0.0;
    bool landscape = false;
    double margin_mm = 0.0;
};

// One entry of the native menu bar.
struct MenuEntry {
    enum class Kind : std::uint8_t { Item, Check, Separator, Submenu };
    Kind kind = Kind::Item;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::string accelerator;  // such as "CmdOrCtrl+Shift+S"; empty for none
    std::vector<MenuEntry> children;
    bool operator==(const MenuEntry&) const = default;
};

struct LogicalSize {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const LogicalSize&) const = default;
};

struct PhysicalSize {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const PhysicalSize&) const = default;
};

// What the window system tells of the main window; each reading may be missing.
struct WindowMetrics {
    std::optional<double> scale_factor;
    std::optional<double> monitor_scale_factor;  // none when the window is on no monitor
    std::optional<PhysicalSize> inner_size;
    std::optional<PhysicalSize> outer_size;
};

class Shell {
public:
    virtual ~Shell() = default;

    // Any thread. Delivers a named event with a JSON payload to every web view, in the order
    // of the calls. The name must be a valid event name.
    virtual std::expected<void, std::string> emit(std::string_view event, std::string payload_json) = 0;

    // Any thread. Runs the closure on the main thread; fails once the main loop has ended.
    virtual std::expected<void, std::string> post_to_main(std::function<void()> task) = 0;

    // Event subscriptions of the page: the shell delivers only events that someone listens to.
    virtual std::uint64_t listen_event(std::string_view event) = 0;
    virtual bool unlisten_event(std::uint64_t id) = 0;

    // Window "main". Any thread; the change happens on the main thread.
    virtual void set_title(std::string title) = 0;
    virtual void set_size(LogicalSize size) = 0;
    virtual LogicalSize inner_size() const = 0;
    virtual int scale_factor() const = 0;
    // None until the main window exists.
    virtual std::optional<WindowMetrics> window_metrics() const = 0;
    // Asks the main window to close the way its close button does, so the close protocol
    // decides. Any thread.
    virtual void close_main_window() = 0;
    // Opens the print dialog for the page of the main window, set to the page's paper when it
    // gives one; fails once the main loop has ended. Any thread; the dialog runs on the main
    // thread.
    virtual std::expected<void, std::string> print_page(const std::optional<PrintPageSetup>& page) = 0;
    // Writes the size, place and state of the application's windows, so that the next start
    // restores them. Any thread; several at once are safe.
    virtual std::expected<void, std::string> save_window_state() = 0;

    // Native menu. Any thread.
    virtual void set_menu(std::vector<MenuEntry> menu) = 0;
    virtual void set_menu_item_text(std::string id, std::string text) = 0;
    virtual void set_menu_item_enabled(std::string id, bool enabled) = 0;
    virtual void set_menu_item_checked(std::string id, bool checked) = 0;
    virtual void set_menu_handler(std::function<void(std::string_view id)> handler) = 0;

    // Native dialogs. Any thread; the answer comes on the main thread. A message answers true
    // for OK; a file dialog answers the chosen paths (none when cancelled).
    virtual void show_message(MessageDialog dialog, std::function<void(bool ok)> done) = 0;
    virtual void open_file(FileDialog dialog, std::function<void(std::vector<std::string>)> done) = 0;
    virtual void save_file(FileDialog dialog, std::function<void(std::optional<std::string>)> done) = 0;

    // Opens an address that the opener rule allows in the desktop's handler and says whether
    // the desktop could. Any thread; off the main thread it waits for the main thread.
    virtual std::expected<void, std::string> open_url(std::string url) = 0;

    // Ends the main loop; the process then exits with this code. Any thread.
    virtual void exit(int code) = 0;

    // True when the test harness drives the web view.
    virtual bool automation() const = 0;
};

// What commands and the log hold on to: the shell and the registry of shared state.
class AppHandle {
public:
    AppHandle() = default;
    AppHandle(std::shared_ptr<Shell> shell, std::shared_ptr<StateRegistry> state)
        : shell_(std::move(shell)), state_(std::move(state)) {}

    Shell& shell() const { return *shell_; }
    const std::shared_ptr<Shell>& shell_handle() const { return shell_; }
    StateRegistry& state() const { return *state_; }
    const std::shared_ptr<StateRegistry>& state_handle() const { return state_; }
    explicit operator bool() const { return shell_ != nullptr; }

    std::expected<void, std::string> emit(std::string_view event, std::string payload_json) const {
        return shell_->emit(event, std::move(payload_json));
    }

private:
    std::shared_ptr<Shell> shell_;
    std::shared_ptr<StateRegistry> state_;
};

// The one answer to a call from the page. It may be answered from any thread; one that is
// dropped unanswered rejects the call, so the page never waits forever.
class Reply {
public:
    // ok, then the value or the error as JSON text.
    using Sink = std::function<void(bool ok, std::string json_text)>;

    Reply() = default;
    explicit Reply(Sink sink) : sink_(std::move(sink)) {}
    Reply(Reply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
    Reply& operator=(Reply&& other) noexcept;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    void resolve(const nlohmann::json& value);
    void reject(const nlohmann::json& error);
    void resolve_text(std::string json_text);
    bool answered() const { return !sink_; }

private:
    void send(bool ok, std::string text);
    Sink sink_;
};

// One call from the page: the command name, its arguments and the reply.
struct Invocation {
    std::string command;
    nlohmann::json payload;  // an object of arguments, normally
    AppHandle app;
    Reply reply;
};

enum class WindowEventKind : std::uint8_t { CloseRequested, Resized, Moved, Focused, Destroyed };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::CloseRequested;
    std::string window = "main";
};

struct WindowConfig {
    std::string label = "main";
    std::string title;
    LogicalSize size;
    std::string url;  // the page loaded into the window
};

// The built-in configuration handed to the shell when the application starts.
struct AppContext {
    std::string product_name;
    std::string identifier;
    std::string version;
    WindowConfig window;
    std::string origin;  // scheme, "://" and host of the application's own pages
    std::string scheme;
    const EmbeddedFileTable* files = nullptr;
    std::span<const std::uint8_t> icon_rgba;  // icon_size x icon_size pixels, four bytes each
    int icon_size = 0;
    bool automation = false;
};

struct AppHandlers {
    std::function<void(Invocation)> message;  // every call from the page, on the main thread
    std::function<void(const AppHandle&)> setup;  // once, after the window exists, before any call
    // On the main thread; true holds a requested close back.
    std::function<bool(const AppHandle&, const WindowEvent&)> window_event;
};

// Builds the shell from the context and runs its main loop on the calling thread. The process
// ends when the loop ends, with the code of the exit request.
class ShellRuntime {
public:
    virtual ~ShellRuntime() = default;
    [[noreturn]] virtual void run(AppContext context, AppHandlers handlers, std::shared_ptr<StateRegistry> state) = 0;
};

}  // namespace velmora
