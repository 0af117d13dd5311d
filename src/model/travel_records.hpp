/*
 * Value records passed around while trains travel: a TravelRequest asks for a locomotive to reach
 * a block, and a Travel holds the routes between two block ends together with its progress. The
 * ids are all plain 32-bit integers, so the compiler does not notice when one kind is passed for
 * another.
 */
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/i18n_message.hpp"

namespace velmora {

using TravelRequestID = std::uint32_t;
using TravelID = std::uint32_t;

// Wall-clock instants of travels are kept to the nanosecond in UTC.
using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

enum class BlockSide : std::uint8_t { Start, End };

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 2> block_side_names{"Start", "End"};

// Any value other than Start reads as "End", so no array index can go out of range.
constexpr std::string_view block_side_name(BlockSide side) { return side == BlockSide::Start ? "Start" : "End"; }

struct BlockEnd {
    std::uint32_t block_id = 0;
    BlockSide side = BlockSide::Start;
    bool operator==(const BlockEnd&) const = default;
};

struct TravelRequest {
    std::optional<I18nMessage> status;
    TravelRequestID id = 0;
    std::uint32_t locomotive_id = 0;
    std::uint32_t target_block_id = 0;
    std::optional<UtcTime> submitted_at;
    std::optional<BlockSide> exit_side;
    std::optional<BlockSide> target_side;
    bool operator==(const TravelRequest&) const = default;
};

struct Travel {
    std::vector<std::uint32_t> routes;
    // Held by value, so the travel keeps its request after other copies are gone.
    std::optional<TravelRequest> original_request;
    BlockEnd from;
    BlockEnd to;
    // Counts from 0, so an empty `routes` has no element for it even at its default.
    std::uint64_t current_route_index = 0;
    TravelID id = 0;
    std::optional<UtcTime> start_time;
    std::optional<UtcTime> end_time;
    bool paused = false;
    bool operator==(const Travel&) const = default;
};

struct PendingReversal {
    std::uint64_t route_index = 0;
    std::uint32_t block_id = 0;
    BlockSide side = BlockSide::Start;
    bool operator==(const PendingReversal&) const = default;
};

enum class SpeedLimitKind : std::uint8_t { Track, Block, Diverging, DivergingTrack };

struct SpeedLimitRecord {
    SpeedLimitKind kind = SpeedLimitKind::Track;
    // To be read together with `kind`: the same number under another kind makes a different
    // record.
    std::uint32_t source_id = 0;
    double speed = 0.0;
    bool ahead = false;
    bool operator==(const SpeedLimitRecord&) const = default;
};

}  // namespace velmora
