#include "project/history.hpp"

#include <utility>

#include "app/edit_menu.hpp"

namespace velmora {

void record_history(const AppHandle& app, Project& project, std::string_view label) {
    std::string snapshot;
    snapshot.reserve(128);
    if (project.write_json(snapshot) && !snapshot.empty()) {
        // The buffer may have doubled near the end of a large document; fifty steps would then
        // hold nearly twice their text. One copy now is cheaper than that memory.
        if (snapshot.capacity() - snapshot.size() > snapshot.size() / 8) snapshot.shrink_to_fit();
        project.undo_stack.push_back(HistoryEntry{std::move(snapshot), std::string(label)});
        if (project.undo_stack.size() > history_capacity) project.undo_stack.erase(project.undo_stack.begin());
        project.redo_stack.clear();
    }
    refresh_edit_menu_for(app, project);
}

std::optional<std::string> last_history_label(const std::vector<HistoryEntry>& stack) {
    if (stack.empty()) return std::nullopt;
    return stack.back().label;
}

void refresh_edit_menu_for(const AppHandle& app, const Project& project) {
    refresh_edit_menu(app, last_history_label(project.undo_stack), last_history_label(project.redo_stack));
}

}  // namespace velmora
