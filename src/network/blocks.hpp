#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

// Accepts or rejects a placed track for a path search. An empty filter accepts every track.
using TrackFilter = std::function<bool(TrackID)>;

// A breadth-first search gives up when more than this many items wait in its queue.
inline constexpr std::size_t search_queue_limit = 10'000;

// Where a search may end: only by leaving the track of `to` through that port, or also on
// reaching it from the next track (a block boundary may name the port facing it).
enum class PortGoal : std::uint8_t { LeavingOrFacing, LeavingOnly };

// The chain of track paths from the port `from` (entered on its track) to `to`, which is
// the port through which the last track is left or, unless the goal says otherwise, the port of
// the next track facing it. The first chain found in breadth-first order: fewest steps, then
// the earliest path in the pieces' path order. Errors are plain English texts.
std::expected<std::vector<PathStep>, std::string> find_port_path(const Infrastructure& infra, PortReference from,
                                                                 PortReference to, const TrackFilter& filter = {},
                                                                 PortGoal goal = PortGoal::LeavingOrFacing);

// Each track of a block once, in the order its path first reaches it, followed by the track of
// its `to` boundary. Fails on a block that runs through a turnout.
std::expected<std::vector<TrackID>, std::string> block_tracks(const Infrastructure& infra, BlockID block);

// The catalogue piece of every placed track, gathered in one pass for the walks of a rebuild:
// each step of a walk finds it by track id in one flat table, instead of in a node of the track
// table and then of the piece table, which a large layout no longer holds in the caches.
class TrackPieces {
public:
    explicit TrackPieces(const Infrastructure& infra);
    struct Found {
        bool placed = false;                          // a placed track has the id
        const TrackDefinition* definition = nullptr;  // its piece, when the catalogue has it
    };
    Found find(TrackID id) const;

private:
    const Infrastructure& infra_;
    bool dense_ = false;
    // dense ids: per id, the piece, `no_piece()` for a track without one, null for no track
    std::vector<const TrackDefinition*> by_id_;
    static const TrackDefinition* no_piece();
};

using BlockTrackList = std::expected<std::vector<TrackID>, std::string>;
// The track list of every block by ascending block id, searched once for the steps of a rebuild
// that all read them.
using BlockTrackLists = std::vector<std::pair<BlockID, BlockTrackList>>;
BlockTrackLists all_block_tracks(const Infrastructure& infra);
BlockTrackLists all_block_tracks(const Infrastructure& infra, const TrackPieces& pieces);
// The list of `block`, or null when the lists hold none.
const BlockTrackList* find_block_tracks(const BlockTrackLists& lists, BlockID block);

// The stretches a block covers, with their direction and length factor.
std::optional<std::vector<BlockSpan>> block_spans(const Infrastructure& infra, BlockID block);

// Walks `steps` from the port `entry` and lays a span on each, following the port links between
// them. The walk ends early at a missing link, and what was laid until then is the result.
// Nothing when a path of a step is unknown or has no usable extent.
std::optional<std::vector<BlockSpan>> spans_along_steps(const Infrastructure& infra, PortReference entry,
                                                        const std::vector<PathStep>& steps);

// +1.0 when the block runs along `path` of `track` from the path's from port, -1.0 against it;
// nothing when the block does not run through that track path.
std::optional<double> direction_in_block(const Infrastructure& infra, BlockID block, TrackID track, PathID path);

// A block whose track list holds the track; which one when several do is not defined.
std::optional<BlockID> block_of_track(const Infrastructure& infra, TrackID track);

// The same question answered from the track-to-block map of the last rebuild: one hash lookup,
// for the callers that ask it for every span of every train.
std::optional<BlockID> mapped_block_of_track(const Infrastructure& infra, TrackID track);

}  // namespace velmora
