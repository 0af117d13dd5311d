/*
 * Builds the menu bar as a tree of entries and reacts to the ids its items report. app_menu_model
 * is a plain function of MenuInputs; build_app_menu fills those inputs from the registered state
 * and hands the tree to the shell. A change of language or of a view flag updates the shared state
 * first and then builds the whole menu again, so texts and check marks follow the state. Code that
 * needs both the project and the recent list locks the project first.
 */
#include "app/menu.hpp"

#include <filesystem>
#include <mutex>
#include <utility>

#include "project/history_menu.hpp"
#include "commands/command_frame.hpp"
#include "platform/json_writer.hpp"
#include "project/history.hpp"
#include "model/project.hpp"
#include "project/recent_projects.hpp"

namespace velmora {

namespace {

MenuEntry item(Locale locale, std::string_view key, std::string id, std::string accelerator = {}) {
    MenuEntry entry;
    entry.id = std::move(id);
    entry.text = translate(locale, key);
    entry.accelerator = std::move(accelerator);
    return entry;
}

MenuEntry check_item(std::string text, std::string id, bool checked, std::string accelerator = {}) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Check;
    entry.id = std::move(id);
    entry.text = std::move(text);
    entry.checked = checked;
    entry.accelerator = std::move(accelerator);
    return entry;
}

MenuEntry separator() {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Separator;
    return entry;
}

MenuEntry submenu(std::string text, std::vector<MenuEntry> children, std::string id = {}) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Submenu;
    entry.id = std::move(id);
    entry.text = std::move(text);
    entry.children = std::move(children);
    return entry;
}

// A recent item shows the file name; a path without one shows whole.
std::string recent_item_text(const std::string& path) {
    // "/home/a/yard.json" shows as "yard.json"; "/home/a/" has an empty file name and shows whole.
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

// Consecutive files of the same scale share a submenu; a scale that comes back after another
// opens a new one.
MenuEntry example_category(const ExampleProject& category) {
    std::vector<MenuEntry> runs;
    for (const ExampleFile& file : category.files) {
        // The submenu's text doubles as the key of the current run, compared with the last run
        // only. Scales H0, H0, N, H0 give three submenus holding 2, 1 and 1 files.
        if (runs.empty() || runs.back().text != file.scale) runs.push_back(submenu(file.scale, {}));
        MenuEntry entry;
        // The prefix keeps example ids apart from the fixed item ids; on_menu_event strips it
        // again to recover file.id.
        entry.id = std::string(example_item_prefix) + file.id;
        entry.text = file.vendor;
        runs.back().children.push_back(std::move(entry));
    }
    return submenu(category.label, std::move(runs));
}

MenuEntry file_menu(const MenuInputs& in) {
    const Locale l = in.locale;
    std::vector<MenuEntry> file{item(l, "menu.new", "new", "CmdOrCtrl+N"), item(l, "menu.open", "open", "CmdOrCtrl+O")};
    // With no examples the submenu is left out altogether, so it is never shown empty.
    if (!in.examples.empty()) {
        std::vector<MenuEntry> categories;
        for (const auto& category : in.examples) categories.push_back(example_category(category));
        file.push_back(submenu(translate(l, "menu.examples"), std::move(categories)));
    }
    file.push_back(item(l, "menu.save", "save", "CmdOrCtrl+S"));
    file.push_back(item(l, "menu.save_as", "save_as", "CmdOrCtrl+Shift+S"));
    file.push_back(separator());
    file.push_back(item(l, "menu.bill_of_materials", "bill_of_materials"));
    file.push_back(item(l, "menu.print_layout", "print_layout", "CmdOrCtrl+P"));
    // The recent files, their separators and the "clear_recents" item come and go together: with
    // an empty list there is nothing to clear, and a single separator stands before Exit.
    if (!in.recent_paths.empty()) {
        file.push_back(separator());
        for (const auto& path : in.recent_paths) {
            MenuEntry entry;
            // The id carries the full path, since the visible text is usually just the file name
            // and two entries can show the same one.
            entry.id = std::string(recent_item_prefix) + path;
            entry.text = recent_item_text(path);
            file.push_back(std::move(entry));
        }
        file.push_back(separator());
        file.push_back(item(l, "menu.clear_recents", "clear_recents"));
    }
    file.push_back(separator());
    file.push_back(item(l, "menu.exit", "quit", "Alt+F4"));
    return submenu(translate(l, "menu.file"), std::move(file));
}

MenuEntry edit_menu(const MenuInputs& in) {
    const Locale l = in.locale;
    MenuEntry undo = item(l, "menu.undo", std::string(undo_menu_item), "CmdOrCtrl+Z");
    // Replaces the plain text set by item() with one made from the last history label. A missing
    // label means there is nothing to undo, so the entry is disabled too; redo works the same way.
    undo.text = history_item_text(l, "menu.undo", in.undo_label);
    undo.enabled = in.undo_label.has_value();
    MenuEntry redo = item(l, "menu.redo", std::string(redo_menu_item), "CmdOrCtrl+Shift+Z");
    redo.text = history_item_text(l, "menu.redo", in.redo_label);
    redo.enabled = in.redo_label.has_value();
    // This is the one submenu given an id here; the others are built with an empty one.
    return submenu(translate(l, "menu.edit"),
                   {std::move(undo), std::move(redo), separator(), item(l, "menu.fix_connectivity", "fix_connectivity")},
                   std::string(edit_menu_id));
}

MenuEntry view_menu(const MenuInputs& in) {
    const Locale l = in.locale;
    // The language names are fixed texts, not translations, so they read the same in either
    // locale. The check marks come from comparing the locale, so one of the two at most is set.
    MenuEntry language = submenu(translate(l, "menu.language"),
                                 {check_item("English", "lang_en", l == Locale::English),
                                  check_item("Français", "lang_fr", l == Locale::French)});
    return submenu(translate(l, "menu.view"),
                   {check_item(translate(l, "menu.console"), "toggle_console", in.flags.console_visible, "CmdOrCtrl+J"),
                    check_item(translate(l, "menu.level_picker"), "toggle_level_picker", in.flags.level_picker_visible),
                    check_item(translate(l, "menu.scenery"), "toggle_scenery", in.flags.scenery_visible), separator(),
                    std::move(language)});
}

MenuEntry help_menu(Locale l) {
    return submenu(translate(l, "menu.help"), {item(l, "menu.feedback", "feedback"),
                                               item(l, "menu.check_update", "check_update"), separator(),
                                               item(l, "menu.about", "about")});
}

// Falls back to English while no SharedLocale is registered, so a menu can be built without one.
Locale current_locale(const AppHandle& app) {
    auto shared = app.state().get<SharedLocale>();
    return shared ? shared->get() : Locale::English;
}

// Picks the French or the other directory by locale, which is why a language switch also changes
// the listing. Without a directory the list is empty and file_menu drops the submenu.
std::vector<ExampleProject> examples_for(const AppHandle& app, Locale locale) {
    auto dir = example_projects_dir(app, locale == Locale::French);
    if (!dir) return {};
    return list_example_projects(*dir);
}

void switch_language(const AppHandle& app, Locale locale, std::string_view tag) {
    auto shared = app.state().get<SharedProject>();
    auto recent = app.state().get<RecentProjects>();
    auto shared_locale = app.state().get<SharedLocale>();
    // All three states are needed; when one is absent nothing changes, not even the locale.
    if (!shared || !recent || !shared_locale) return;
    // Same lock order as in rebuild_menu, project before recent list; taking them the other way
    // round in one place could deadlock the two. Since both are held here, build_app_menu is
    // called directly and not through rebuild_menu, which would lock them again.
    std::lock_guard project_lock(shared->mutex);
    std::lock_guard recent_lock(recent->mutex);
    // Must come before the build, because build_app_menu reads the locale back from the shared
    // state.
    shared_locale->set(locale);
    const Project& project = shared->project;
    build_app_menu(app, recent->paths, last_history_label(project.undo_stack), last_history_label(project.redo_stack));
    refresh_window_title(app, project.file_path, project.dirty);
    (void)emit_menu_event_with(app, "language-changed", tag);
}

// The member pointer chooses which flag to flip, so the three view items share this code. The new
// value is stored before the rebuild, which reads the flags again to set the check marks.
void toggle_view_flag(const AppHandle& app, bool ViewFlags::*flag, std::string_view event) {
    auto settings = app.state().get<SharedAppSettings>();
    if (!settings) return;
    bool now = false;
    {
        // Held just for the flip, so that reading and writing the flag are one step. It is
        // released before the event goes out and before rebuild_menu takes the project and recent
        // locks.
        std::lock_guard lock(settings->mutex);
        now = !(settings->flags.*flag);
        settings->flags.*flag = now;
    }
    (void)app.emit(event, now ? "true" : "false");
    rebuild_menu(app);
}

}  // namespace

std::vector<MenuEntry> app_menu_model(const MenuInputs& inputs) {
    return {file_menu(inputs), edit_menu(inputs), view_menu(inputs), help_menu(inputs.locale)};
}

// Takes neither the project lock nor the recent lock itself. A caller that passes the shared list
// by reference, as rebuild_menu does, has to hold the recent lock during the call; the paths are
// copied into the inputs. An empty handle does nothing, and without registered settings the flags
// keep their defaults.
void build_app_menu(const AppHandle& app, const std::vector<std::string>& recent_paths,
                    std::optional<std::string> undo_label, std::optional<std::string> redo_label) {
    if (!app) return;
    MenuInputs inputs;
    inputs.locale = current_locale(app);
    inputs.recent_paths = recent_paths;
    inputs.examples = examples_for(app, inputs.locale);
    inputs.undo_label = std::move(undo_label);
    inputs.redo_label = std::move(redo_label);
    if (auto settings = app.state().get<SharedAppSettings>()) inputs.flags = settings->get();
    app.shell().set_menu(app_menu_model(inputs));
}

// Must be called with neither the project nor the recent lock held by this thread, as it takes
// both. It does nothing until both states are registered.
void rebuild_menu(const AppHandle& app) {
    auto shared = app.state().get<SharedProject>();
    auto recent = app.state().get<RecentProjects>();
    if (!shared || !recent) return;
    std::lock_guard project_lock(shared->mutex);
    std::lock_guard recent_lock(recent->mutex);
    const Project& project = shared->project;
    build_app_menu(app, recent->paths, last_history_label(project.undo_stack), last_history_label(project.redo_stack));
}

std::expected<void, std::string> emit_menu_event(const AppHandle& app, std::string_view event) {
    // The payload is JSON text, so this is the JSON value null and not a string.
    return app.emit(event, "null");
}

std::expected<void, std::string> emit_menu_event_with(const AppHandle& app, std::string_view event,
                                                      std::string_view text) {
    std::string payload;
    // Written as a JSON string, since emit takes JSON text: the tag fr goes out as "fr" with its
    // quotes.
    JsonWriter(payload).string(text);
    return app.emit(event, std::move(payload));
}

void on_menu_event(const AppHandle& app, std::string_view id) {
    // The prefixed ids are tested first because the rest of them is free text: "recent:/a/new"
    // sends "/a/new" with "menu-open-path". After these, ids are compared whole.
    if (id.starts_with(recent_item_prefix)) {
        (void)emit_menu_event_with(app, "menu-open-path", id.substr(recent_item_prefix.size()));
        return;
    }
    if (id.starts_with(example_item_prefix)) {
        (void)emit_menu_event_with(app, "menu-open-example", id.substr(example_item_prefix.size()));
        return;
    }
    struct Forwarded {
        std::string_view id;
        std::string_view event;
    };
    // Items that need no change of state here. The ids have to match those given in the menu
    // builders; an id found neither here nor below is ignored without a message.
    static constexpr Forwarded forwarded[] = {
        {"new", "menu-new"},
        {"open", "menu-open"},
        {"save", "menu-save"},
        {"save_as", "menu-save-as"},
        {"bill_of_materials", "menu-bill-of-materials"},
        {"print_layout", "menu-print-layout"},
        {"clear_recents", "menu-clear-recents"},
        {"undo", "menu-undo"},
        {"redo", "menu-redo"},
        {"fix_connectivity", "request-fix-connectivity"},
        {"feedback", "menu-feedback"},
        {"check_update", "menu-check-update"},
        {"about", "menu-about"},
    };
    for (const auto& entry : forwarded) {
        if (id == entry.id) {
            (void)emit_menu_event(app, entry.event);
            return;
        }
    }
    if (id == "toggle_console") return toggle_view_flag(app, &ViewFlags::console_visible, "toggle-console");
    if (id == "toggle_level_picker") {
        return toggle_view_flag(app, &ViewFlags::level_picker_visible, "toggle-level-picker");
    }
    if (id == "toggle_scenery") return toggle_view_flag(app, &ViewFlags::scenery_visible, "toggle-scenery");
    if (id == "lang_en") return switch_language(app, Locale::English, "en");
    if (id == "lang_fr") return switch_language(app, Locale::French, "fr");
    // Quit asks the shell to close the main window and does not exit from here.
    if (id == "quit") app.shell().close_main_window();
}

}  // namespace velmora
