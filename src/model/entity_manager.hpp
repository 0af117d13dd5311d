#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velmora {

// One table of entities of one kind. Ids are handed out from `next_id`, which never goes down,
// and an id already present is skipped, so a document whose `next_id` is not above its highest
// id can never make a new entity replace an old one.
template <class T>
struct EntityManager {
    std::uint32_t next_id = 0;
    std::unordered_map<std::uint32_t, T> entities;

    // Stores `entity` under a fresh id (assigned to `entity.id`) and returns that id.
    std::uint32_t add(T entity) {
        while (entities.contains(next_id)) ++next_id;
        const std::uint32_t id = next_id++;
        entity.id = id;
        entities.emplace(id, std::move(entity));
        return id;
    }

    T* find(std::uint32_t id) {
        auto it = entities.find(id);
        return it == entities.end() ? nullptr : &it->second;
    }
    const T* find(std::uint32_t id) const {
        auto it = entities.find(id);
        return it == entities.end() ? nullptr : &it->second;
    }
    bool remove(std::uint32_t id) { return entities.erase(id) > 0; }
    bool empty() const { return entities.empty(); }
    std::size_t size() const { return entities.size(); }

    std::vector<std::uint32_t> sorted_ids() const {
        std::vector<std::uint32_t> ids;
        ids.reserve(entities.size());
        for (const auto& [id, _] : entities) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    bool operator==(const EntityManager&) const = default;
};

}  // namespace velmora
