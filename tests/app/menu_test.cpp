/*
 * Checks the application menu in two halves: the model built from plain inputs, and what happens
 * when an entry is chosen. The model tests turn the tree into indented text with dump() and
 * compare it whole, so order, ids, flags and accelerators are covered together. The event tests
 * pass an id to on_menu_event and read the effect from the recording shell and from the shared
 * settings and locale. View and language entries also rebuild the menu, so these tests look at the
 * new tree as well.
 */
#include "app/menu.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_frame.hpp"
#include "fixtures/temp_dir.hpp"
#include "model/project.hpp"
#include "platform/data_directories.hpp"
#include "project/history.hpp"
#include "project/recent_projects.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;

namespace {

// One line per entry, indented by depth: kind, id, text, flags and accelerator.
void dump(const std::vector<MenuEntry>& entries, int depth, std::string& out) {
    for (const auto& e : entries) {
        out.append(std::size_t(depth) * 2, ' ');
        switch (e.kind) {
            // The continue belongs to the loop, so a separator skips the text, flags and children
            // below.
            case MenuEntry::Kind::Separator: out += "---\n"; continue;
            case MenuEntry::Kind::Submenu: out += "> "; break;
            case MenuEntry::Kind::Check: out += e.checked ? "[x] " : "[ ] "; break;
            case MenuEntry::Kind::Item: out += "- "; break;
        }
        out += e.text;
        // The id is printed only when there is one, so the dump tells a submenu with an id, such
        // as Edit, from one without, such as File.
        if (!e.id.empty()) out += " #" + e.id;
        if (!e.accelerator.empty()) out += " (" + e.accelerator + ")";
        if (!e.enabled) out += " disabled";
        out += '\n';
        // Children come right after their parent with one more level, which is two more spaces.
        dump(e.children, depth + 1, out);
    }
}

std::string dump(const std::vector<MenuEntry>& menu) {
    std::string out;
    dump(menu, 0, out);
    return out;
}

// The top level is File, Edit, View and Help at 0 to 3. at() throws on a wrong index, so a missing
// menu fails the test instead of reading past the end.
const MenuEntry& top(const std::vector<MenuEntry>& menu, std::size_t index) { return menu.at(index); }

// In the menu the scale becomes the group, the vendor the text of the item, and the id the part
// after "example:".
ExampleFile example(std::string id, std::string scale, std::string vendor) {
    return ExampleFile{std::move(id), std::move(scale), std::move(vendor), {}};
}

}  // namespace

TEST(AppMenu, FreshStartInEnglish) {
    // With default inputs there are no recent paths and no examples, so neither section appears
    // and File has nine entries. Undo and Redo are present but disabled, as there is no label for
    // them.
    EXPECT_EQ(dump(app_menu_model({})),
              "> File\n"
              "  - New #new (CmdOrCtrl+N)\n"
              "  - Open... #open (CmdOrCtrl+O)\n"
              "  - Save #save (CmdOrCtrl+S)\n"
              "  - Save As... #save_as (CmdOrCtrl+Shift+S)\n"
              "  ---\n"
              "  - Bill of Materials... #bill_of_materials\n"
              "  - Print Layout... #print_layout (CmdOrCtrl+P)\n"
              "  ---\n"
              "  - Exit #quit (Alt+F4)\n"
              "> Edit #edit_menu\n"
              "  - Undo #undo (CmdOrCtrl+Z) disabled\n"
              "  - Redo #redo (CmdOrCtrl+Shift+Z) disabled\n"
              "  ---\n"
              "  - Check Connectivity... #fix_connectivity\n"
              "> View\n"
              "  [x] Console #toggle_console (CmdOrCtrl+J)\n"
              "  [ ] Level Picker #toggle_level_picker\n"
              "  [x] Scenery #toggle_scenery\n"
              "  ---\n"
              "  > Language\n"
              "    [x] English #lang_en\n"
              "    [ ] Français #lang_fr\n"
              "> Help\n"
              "  - Report a Problem or an Idea... #feedback\n"
              "  - Check for Updates... #check_update\n"
              "  ---\n"
              "  - About... #about\n");
}

TEST(AppMenu, HistoryItemsFollowTheLabelsInBothLanguages) {
    struct Case {
        Locale locale;
        std::optional<std::string> undo, redo;
        std::string expected;
    };
    // A label is a translation key. One that has no translation is shown as it stands, which the
    // last row checks, so an unknown step still gives a usable entry.
    const std::vector<Case> cases = {
        {Locale::English, "history.add_track", std::nullopt,
         "- Undo Add Track #undo (CmdOrCtrl+Z)\n- Redo #redo (CmdOrCtrl+Shift+Z) disabled\n"},
        {Locale::English, std::nullopt, "history.add_track",
         "- Undo #undo (CmdOrCtrl+Z) disabled\n- Redo Add Track #redo (CmdOrCtrl+Shift+Z)\n"},
        {Locale::French, "history.add_track", std::nullopt,
         "- Annuler l'ajout de la voie #undo (CmdOrCtrl+Z)\n- Rétablir #redo (CmdOrCtrl+Shift+Z) disabled\n"},
        {Locale::English, "history.no_such_step", std::nullopt,
         "- Undo history.no_such_step #undo (CmdOrCtrl+Z)\n- Redo #redo (CmdOrCtrl+Shift+Z) disabled\n"},
    };
    for (const auto& c : cases) {
        MenuInputs in;
        in.locale = c.locale;
        in.undo_label = c.undo;
        in.redo_label = c.redo;
        const auto menu = app_menu_model(in);
        // Undo and Redo are the first two entries of Edit; only these are copied, to keep the rest
        // of the menu out of the comparison.
        std::vector<MenuEntry> history(top(menu, 1).children.begin(), top(menu, 1).children.begin() + 2);
        EXPECT_EQ(dump(history), c.expected);
    }
}

TEST(AppMenu, FiveRecentPathsNewestFirstByFileName) {
    MenuInputs in;
    // Two files share the name yard.vlm, so only the full path in the id tells their entries
    // apart. "/srv/" ends in a separator and has no file name, so the whole path serves as the
    // text.
    in.recent_paths = {"/home/a/yard.vlm", "/home/b/yard.vlm", "/tmp/loop.vlm", "relative.vlm", "/srv/"};
    const auto menu = app_menu_model(in);
    // The block starts at index 7, after Print Layout. It holds a separator, five paths, another
    // separator and Clear Recents, eight entries in all, so it ends before index 15.
    std::vector<MenuEntry> recent(top(menu, 0).children.begin() + 7, top(menu, 0).children.begin() + 15);
    EXPECT_EQ(dump(recent),
              "---\n"
              "- yard.vlm #recent:/home/a/yard.vlm\n"
              "- yard.vlm #recent:/home/b/yard.vlm\n"
              "- loop.vlm #recent:/tmp/loop.vlm\n"
              "- relative.vlm #recent:relative.vlm\n"
              "- /srv/ #recent:/srv/\n"
              "---\n"
              "- Clear Recents #clear_recents\n");
    EXPECT_EQ(top(menu, 0).children.size(), 9u + 8u);
}

TEST(AppMenu, ExamplesAreGroupedByRunsOfTheSameScale) {
    MenuInputs in;
    // Only neighbours with the same scale share a group. In the second project HO, N, HO gives
    // three groups and HO appears twice, because the order of the files is kept and not sorted. A
    // project without files still gets its submenu.
    in.examples = {
        ExampleProject{"1. Oval", {example("1-oval/HO-a", "HO", "A"), example("1-oval/HO-b", "HO", "B"),
                                   example("1-oval/N-c", "N", "C")}},
        ExampleProject{"2. Yard", {example("2-yard/HO-a", "HO", "A"), example("2-yard/N-b", "N", "B"),
                                   example("2-yard/HO-c", "HO", "C")}},
        ExampleProject{"3. Empty", {}},
    };
    const auto menu = app_menu_model(in);
    // The examples go right after Open, which moves Save from index 2 to 3.
    const MenuEntry& examples = top(menu, 0).children.at(2);
    EXPECT_EQ(dump({examples}),
              "> Examples\n"
              "  > 1. Oval\n"
              "    > HO\n"
              "      - A #example:1-oval/HO-a\n"
              "      - B #example:1-oval/HO-b\n"
              "    > N\n"
              "      - C #example:1-oval/N-c\n"
              "  > 2. Yard\n"
              "    > HO\n"
              "      - A #example:2-yard/HO-a\n"
              "    > N\n"
              "      - B #example:2-yard/N-b\n"
              "    > HO\n"
              "      - C #example:2-yard/HO-c\n"
              "  > 3. Empty\n");
    EXPECT_EQ(top(menu, 0).children.at(3).id, "save");
}

TEST(AppMenu, FlagsOffAndFrenchInTheViewMenu) {
    MenuInputs in;
    in.locale = Locale::French;
    in.flags = {false, false, false};
    // The menu is a temporary that lives until the end of this statement. The braces copy the
    // entry out of it, so the reference from top() is not used after its owner is gone. Each
    // language is listed under its own name, whatever the locale.
    EXPECT_EQ(dump({top(app_menu_model(in), 2)}),
              "> Affichage\n"
              "  [ ] Console #toggle_console (CmdOrCtrl+J)\n"
              "  [ ] Sélecteur de niveaux #toggle_level_picker\n"
              "  [ ] Décor #toggle_scenery\n"
              "  ---\n"
              "  > Langue\n"
              "    [ ] English #lang_en\n"
              "    [x] Français #lang_fr\n");
}

namespace {

// Gives on_menu_event the services it looks up in the application state, and keeps a pointer to
// each so that a test can prepare them and check them afterwards.
struct MenuHarness {
    // Declared first and so destroyed last: the folder outlives the members that may still refer
    // to it.
    fixtures::TempDir home;
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    ProjectHandle project = make_shared_project(Project::make_new());
    std::shared_ptr<RecentProjects> recent = std::make_shared<RecentProjects>();
    std::shared_ptr<SharedLocale> locale = std::make_shared<SharedLocale>();
    std::shared_ptr<SharedAppSettings> settings = std::make_shared<SharedAppSettings>();

    MenuHarness() {
        std::tie(shell, app) = fake::make_recording_app();
        // The data directory lies in the temporary folder, so whatever the settings store there
        // stays away from the user's own files.
        app.state().manage(std::make_shared<AppDirectories>(AppDirectories{home / "data", std::nullopt}));
        app.state().manage(project);
        app.state().manage(recent);
        app.state().manage(locale);
        app.state().manage(settings);
    }
    std::vector<fake::RecordingShell::Emitted> events() { return shell->emitted_snapshot(); }
};

}  // namespace

TEST(MenuEvents, IdsBecomeTheirEvents) {
    struct Case {
        std::string id;
        std::vector<fake::RecordingShell::Emitted> events;
    };
    // Payloads are JSON text: "null" where there is nothing to pass, a quoted string otherwise.
    // Only the first "recent:" is cut off, so a path may contain the word again, and quotes and
    // backslashes in it are escaped. Ids must match exactly, so "Save" and "save " do nothing.
    const std::vector<Case> cases = {
        {"new", {{"menu-new", "null"}}},
        {"open", {{"menu-open", "null"}}},
        {"save", {{"menu-save", "null"}}},
        {"save_as", {{"menu-save-as", "null"}}},
        {"bill_of_materials", {{"menu-bill-of-materials", "null"}}},
        {"print_layout", {{"menu-print-layout", "null"}}},
        {"clear_recents", {{"menu-clear-recents", "null"}}},
        {"undo", {{"menu-undo", "null"}}},
        {"redo", {{"menu-redo", "null"}}},
        {"fix_connectivity", {{"request-fix-connectivity", "null"}}},
        {"feedback", {{"menu-feedback", "null"}}},
        {"check_update", {{"menu-check-update", "null"}}},
        {"about", {{"menu-about", "null"}}},
        {"recent:/home/a/recent:b.vlm", {{"menu-open-path", "\"/home/a/recent:b.vlm\""}}},
        {"recent:", {{"menu-open-path", "\"\""}}},
        {"recent:C:\\x \"y\".vlm", {{"menu-open-path", "\"C:\\\\x \\\"y\\\".vlm\""}}},
        {"example:1-oval/HO-a", {{"menu-open-example", "\"1-oval/HO-a\""}}},
        {"example:", {{"menu-open-example", "\"\""}}},
        {"Save", {}},
        {"save ", {}},
        {"", {}},
        {"quit", {}},
    };
    for (const auto& c : cases) {
        // A new harness for each id, so that the recorded events belong to this case alone.
        MenuHarness h;
        on_menu_event(h.app, c.id);
        EXPECT_EQ(h.events(), c.events) << c.id;
        EXPECT_TRUE(h.shell->menu.empty()) << c.id;
    }
}

TEST(MenuEvents, QuitAsksTheWindowToCloseLikeItsButton) {
    MenuHarness h;
    on_menu_event(h.app, "quit");
    // Quit sends no event of its own and does not exit. It takes the same way as the window's
    // button, so a project with unsaved changes is still handled there.
    EXPECT_EQ(h.shell->close_requests, 1);
    EXPECT_TRUE(h.shell->exit_codes.empty()) << "the close protocol decides";
}

TEST(MenuEvents, AViewItemFlipsItsFlagAnnouncesItAndRebuildsTheMenu) {
    MenuHarness h;
    on_menu_event(h.app, "toggle_console");
    // The console starts visible, so the first choice hides it and the second brings it back.
    EXPECT_FALSE(h.settings->get().console_visible);
    ASSERT_FALSE(h.shell->menu.empty());
    // Index 2 is View and its first child is Console. The check mark has to come from the changed
    // setting, not from the one before the click.
    EXPECT_FALSE(h.shell->menu.at(2).children.at(0).checked);
    on_menu_event(h.app, "toggle_console");
    EXPECT_TRUE(h.settings->get().console_visible);
    EXPECT_TRUE(h.shell->menu.at(2).children.at(0).checked);
    on_menu_event(h.app, "toggle_level_picker");
    on_menu_event(h.app, "toggle_scenery");
    // The console was flipped twice and is back on, the level picker went from off to on, and the
    // scenery from on to off.
    EXPECT_EQ(h.settings->get(), (ViewFlags{true, true, false}));
    // The payload carries the new value of the flag, so the page need not keep count of clicks.
    EXPECT_EQ(h.events(), (std::vector<fake::RecordingShell::Emitted>{{"toggle-console", "false"},
                                                                       {"toggle-console", "true"},
                                                                       {"toggle-level-picker", "true"},
                                                                       {"toggle-scenery", "false"}}));
}

TEST(MenuEvents, ALanguageSwitchRunsInFullEvenWhenUnchanged) {
    MenuHarness h;
    // A dirty project, an undo step and a recent path are set up so that the rebuilt title and
    // menu have something to show from each source.
    h.project->project.dirty = true;
    h.project->project.undo_stack.push_back({"{}", "history.add_track"});
    h.recent->paths = {"/tmp/yard.vlm"};

    on_menu_event(h.app, "lang_fr");
    EXPECT_EQ(h.locale->get(), Locale::French);
    EXPECT_EQ(h.shell->menu.at(0).text, "Fichier");
    EXPECT_EQ(h.shell->menu.at(1).children.at(0).text, "Annuler l'ajout de la voie");
    // The recent block starts with a separator at index 7, so the first path is at 8.
    EXPECT_EQ(h.shell->menu.at(0).children.at(8).id, "recent:/tmp/yard.vlm");
    ASSERT_EQ(h.shell->titles.size(), 1u);
    EXPECT_EQ(h.shell->titles.back(), window_title_text(Locale::French, std::nullopt, true));

    // Emptied so that the next check can only pass if the same language builds the menu again. The
    // second title and the repeated "fr" event confirm that the step is not skipped.
    h.shell->menu.clear();
    on_menu_event(h.app, "lang_fr");
    EXPECT_EQ(h.shell->menu.at(0).text, "Fichier");
    EXPECT_EQ(h.shell->titles.size(), 2u);

    on_menu_event(h.app, "lang_en");
    EXPECT_EQ(h.locale->get(), Locale::English);
    EXPECT_EQ(h.shell->menu.at(0).text, "File");
    EXPECT_EQ(h.events(), (std::vector<fake::RecordingShell::Emitted>{{"language-changed", "\"fr\""},
                                                                       {"language-changed", "\"fr\""},
                                                                       {"language-changed", "\"en\""}}));
}
