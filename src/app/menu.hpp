#pragma once

// The native menu bar: built whole from the language, the recent list, the example listing,
// the last undo and redo labels and the view flags; its items only report their ids, which
// on_menu_event turns into events for the page or changes of shared state.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/translations.hpp"
#include "platform/shell.hpp"
#include "project/example_projects.hpp"
#include "services/app_services.hpp"
#include "services/app_settings.hpp"

namespace velmora {

inline constexpr std::string_view edit_menu_id = "edit_menu";
inline constexpr std::string_view recent_item_prefix = "recent:";
inline constexpr std::string_view example_item_prefix = "example:";

// Everything the menu shows.
struct MenuInputs {
    Locale locale = Locale::English;
    std::vector<std::string> recent_paths;  // newest first
    std::vector<ExampleProject> examples;   // one category per example, in display order
    std::optional<std::string> undo_label;
    std::optional<std::string> redo_label;
    ViewFlags flags;
};

// The menu bar as the shell builds it: File, Edit, View and Help.
std::vector<MenuEntry> app_menu_model(const MenuInputs& inputs);

// An event with a null payload, or with a text, to every view.
std::expected<void, std::string> emit_menu_event(const AppHandle& app, std::string_view event);
std::expected<void, std::string> emit_menu_event_with(const AppHandle& app, std::string_view event,
                                                      std::string_view text);

// What an activated item does. Runs on the main thread; never changes the project.
void on_menu_event(const AppHandle& app, std::string_view id);

}  // namespace velmora
