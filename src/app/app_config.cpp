/*
 * Answers the shell's questions about what the page may do and builds the context the application
 * starts from. Commands are checked against a fixed list, addresses for the opener by their
 * scheme, and page addresses by their origin. The build's choice of development server affects
 * both the page that is loaded and the origins accepted, so the two stay in step. The window icon
 * is drawn in code once and shared from then on.
 */
#include "app/app_config.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/version.hpp"

namespace velmora {

namespace {

// Matching is by exact text, so a command missing here is refused. The size must equal the number
// of entries: one too many does not compile, and one too few leaves an empty name at the end,
// which would grant an empty command.
constexpr std::array<std::string_view, 100> granted_commands{
    // app
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|supports_multiple_windows", "plugin:app|version",
    "plugin:app|shell_version",
    // event
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // dialog
    "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
    // opener
    "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
    // window-state
    "plugin:window-state|filename", "plugin:window-state|restore_state", "plugin:window-state|save_window_state",
    // path
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // image
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba", "plugin:image|size",
    // menu
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup",
    "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    // tray
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window: queries only
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled", "plugin:window|is_focused",
    "plugin:window|is_fullscreen", "plugin:window|is_maximizable", "plugin:window|is_maximized",
    "plugin:window|is_minimizable", "plugin:window|is_minimized", "plugin:window|is_resizable",
    "plugin:window|is_visible", "plugin:window|monitor_from_point", "plugin:window|outer_position",
    "plugin:window|outer_size", "plugin:window|primary_monitor", "plugin:window|scale_factor",
    "plugin:window|scene_identifier", "plugin:window|theme", "plugin:window|title",
};

// The array starts as zeros, so pixels that are not drawn keep alpha 0 and the corners are
// transparent.
std::array<std::uint8_t, window_icon_size * window_icon_size * 4> make_icon() {
    // A rounded dark-green tile with two rails over three sleepers.
    std::array<std::uint8_t, window_icon_size * window_icon_size * 4> px{};
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        // Rows run from the top, four bytes a pixel: x = 3, y = 1 begins at byte (32 + 3) * 4 =
        // 140.
        auto* p = &px[std::size_t((y * window_icon_size + x) * 4)];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    for (int y = 0; y < window_icon_size; ++y) {
        for (int x = 0; x < window_icon_size; ++x) {
            // The distance past the inner square 5..26, and 0 within it. Only in the corners are
            // dx and dy both above 0, which rounds them with radius 5: pixel (1, 2) gives 16 + 9 =
            // 25 and is drawn, pixel (1, 1) gives 32 and is left out.
            int dx = std::max({0, 5 - x, x - 26});
            int dy = std::max({0, 5 - y, y - 26});
            bool inside = dx * dx + dy * dy <= 25;
            if (!inside) continue;
            put(x, y, 0x1f, 0x5f, 0x4a, 0xff);
            bool sleeper = (x >= 7 && x <= 24) && ((y >= 8 && y <= 10) || (y >= 15 && y <= 17) || (y >= 22 && y <= 24));
            // Later calls overwrite earlier ones, so the order is tile, sleeper, rail. Drawn the
            // other way round, the sleepers would cut the rails.
            if (sleeper) put(x, y, 0x9a, 0x6b, 0x3c, 0xff);
            bool rail = (x >= 10 && x <= 11) || (x >= 20 && x <= 21);
            if (rail && y >= 5 && y <= 26) put(x, y, 0xe8, 0xe8, 0xe8, 0xff);
        }
    }
    return px;
}

}  // namespace

std::span<const std::uint8_t> window_icon_rgba() {
    // The returned span points into this static array, which is why it stays valid after the call.
    // The drawing runs at the first call only.
    static const auto icon = make_icon();
    return icon;
}

bool shell_command_granted(std::string_view command) {
    return std::find(granted_commands.begin(), granted_commands.end(), command) != granted_commands.end();
}

bool opener_allows(std::string_view url) {
    // Only the start of the text is compared, and case counts: a scheme in capitals, a file:
    // address or a plain path is refused.
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.starts_with(prefix)) return true;
    }
    return false;
}

// Fixed when the program is compiled: VELMORA_DEV_SERVER must be defined for this source file, and
// nothing at run time changes the answer.
bool uses_dev_server() {
#ifdef VELMORA_DEV_SERVER
    return true;
#else
    return false;
#endif
}

namespace {
bool has_origin(std::string_view url, std::string_view origin) {
    if (!url.starts_with(origin)) return false;
    auto rest = url.substr(origin.size());
    // The origin must end where the address ends or a path begins. A prefix test alone would take
    // port 14200 for port 1420, or a longer host name that starts with localhost for localhost
    // itself. A query directly after the origin, without a slash, is refused too.
    return rest.empty() || rest.front() == '/';
}
}  // namespace

bool is_app_origin_url(std::string_view url) {
    // The development origin counts only in a build made for it. In other builds the same address
    // is foreign.
    return has_origin(url, app_origin) || (uses_dev_server() && has_origin(url, dev_server_origin));
}

AppContext build_app_context(const EmbeddedFileTable& files, bool automation) {
    AppContext context;
    context.product_name = std::string(product_name);
    context.identifier = std::string(app_identifier);
    context.version = std::string(app_version());
    context.window.label = std::string(main_window_label);
    context.window.title = std::string(product_name);
    context.window.size = {1600.0, 1000.0};
    // The added slash makes this the root page, an address that is_app_origin_url accepts in
    // either build.
    context.window.url = std::string(uses_dev_server() ? dev_server_origin : app_origin) + "/";
    // This remains the application's own origin even when the window loads its page from the
    // development server.
    context.origin = std::string(app_origin);
    context.scheme = std::string(app_scheme);
    // Only the address is stored, so the caller's table must outlive the context.
    context.files = &files;
    context.icon_rgba = window_icon_rgba();
    context.icon_size = window_icon_size;
    context.automation = automation;
    return context;
}

}  // namespace velmora
