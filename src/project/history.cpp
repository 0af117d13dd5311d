#include "project/history.hpp"

#include <utility>

#include "project/history_menu.hpp"

namespace velmora {

namespace {

// A step is about the size of the one before it. With that room and a little more, the text is
// neither copied while its buffer grows nor left in a buffer twice its size.
std::size_t snapshot_room(const Project& project) {
    if (project.undo_stack.empty()) return 128;
    const std::size_t last = project.undo_stack.back().snapshot.size();
    return last + last / 16 + 128;
}

}  // namespace

void record_history(const AppHandle& app, Project& project, std::string_view label) {
    project.actuator_edit.reset();
    std::string snapshot;
    snapshot.reserve(snapshot_room(project));
    if (project.write_json(snapshot) && !snapshot.empty()) {
        // The first step, or one much larger than the last, may have doubled its buffer near
        // the end; fifty such steps would hold nearly twice their text.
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
