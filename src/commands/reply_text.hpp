#pragma once

// Replies written straight with the program's JSON writers, so that a getter answers a value in
// the very form the project document or a change event gives it.

#include <string>
#include <utility>
#include <vector>

#include "commands/command_frame.hpp"
#include "model/entity_manager.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

template <class Write>
CommandValue written_reply(Write&& write) {
    std::string text;
    JsonWriter writer(text);
    write(writer);
    return CommandValue::from_text(std::move(text));
}

// Copies of a table's entities, ascending by id.
template <class T>
std::vector<T> sorted_copies(const EntityManager<T>& table) {
    std::vector<T> copies;
    copies.reserve(table.size());
    for (std::uint32_t id : table.sorted_ids()) copies.push_back(*table.find(id));
    return copies;
}

// A JSON array of the copies, each written by the document's own writer.
template <class T, class WriteOne>
CommandValue array_reply(const std::vector<T>& items, WriteOne&& write_one) {
    return written_reply([&](JsonWriter& w) {
        w.begin_array();
        for (const T& item : items) write_one(w, item);
        w.end_array();
    });
}

}  // namespace velmora
