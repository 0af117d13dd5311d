#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "model/entity_manager.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// {"next_id": N, "entities": {"<id>": entity, ...}} with the ids ascending, whatever order the
// table keeps them in. write_entity(JsonWriter&, const T&) writes one entity.
template <class T, class WriteEntity>
void write_entity_table(JsonWriter& w, const EntityManager<T>& table, WriteEntity&& write_entity) {
    w.begin_object();
    w.key("next_id");
    w.u64(table.next_id);
    w.key("entities");
    w.id_map(table.entities, std::forward<WriteEntity>(write_entity));
    w.end_object();
}

// A member holding an optional 32-bit id: null when unset.
inline void write_optional_id_field(JsonWriter& w, MemberName name, const std::optional<std::uint32_t>& value) {
    w.key(name);
    if (value) {
        w.u64(*value);
    } else {
        w.null();
    }
}

}  // namespace velmora
