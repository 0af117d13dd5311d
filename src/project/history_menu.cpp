/*
 * Builds the Undo and Redo item texts in the current language and hands them, with their enabled
 * state, to the shell.
 */
#include "project/history_menu.hpp"

namespace velmora {

std::string history_item_text(Locale locale, std::string_view item_key, const std::optional<std::string>& label) {
    std::string text = translate(locale, item_key);
    if (label) {
        text += ' ';
        // The label is a translation key, so a step recorded under one language shows in whichever
        // is current at the next refresh.
        text += translate(locale, *label);
    }
    return text;
}

void refresh_edit_menu(const AppHandle& app, const std::optional<std::string>& undo_label,
                       const std::optional<std::string>& redo_label) {
    if (!app) return;
    const auto shared_locale = app.state().get<SharedLocale>();
    // English stands in when no shared locale is registered.
    const Locale locale = shared_locale ? shared_locale->get() : Locale::English;
    Shell& shell = app.shell();
    shell.set_menu_item_text(std::string(undo_menu_item), history_item_text(locale, "menu.undo", undo_label));
    shell.set_menu_item_enabled(std::string(undo_menu_item), undo_label.has_value());
    shell.set_menu_item_text(std::string(redo_menu_item), history_item_text(locale, "menu.redo", redo_label));
    shell.set_menu_item_enabled(std::string(redo_menu_item), redo_label.has_value());
}

}  // namespace velmora
