#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/translations.hpp"
#include "platform/shell.hpp"

namespace velmora {

// Ids of the Edit menu's history items.
inline constexpr std::string_view undo_menu_item = "undo";
inline constexpr std::string_view redo_menu_item = "redo";

// "Undo" alone, or "Undo" and the translated label of the step ("Undo Add Track").
// `item_key` is "menu.undo" or "menu.redo".
std::string history_item_text(Locale locale, std::string_view item_key, const std::optional<std::string>& label);

// Sets the texts of the Undo and Redo items in place, each enabled only when its list has a
// step. Reaches the menu through the shell; does nothing without one.
void refresh_edit_menu(const AppHandle& app, const std::optional<std::string>& undo_label,
                       const std::optional<std::string>& redo_label);

}  // namespace velmora
