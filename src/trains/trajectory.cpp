/*
 * Moves a train along the track graph in three steps that hand track spans to one another. The
 * sensor-mode cut walks ahead without changing the train and gives the distance that may be
 * travelled; the front then follows that distance over port links, recording the pieces it sweeps;
 * the extent update uses these pieces to shift the stretch the train covers. Abscissas are in the
 * units of each path, while distances and lengths are in real millimetres, so each crossing
 * converts by the length factors. The extent update expects the front to have moved already.
 */
#include "trains/trajectory.hpp"

#include <algorithm>
#include <cmath>

#include "model/track_definition.hpp"
#include "network/blocks.hpp"
#include "network/geometry_queries.hpp"
#include "network/sensors.hpp"
#include "network/tracks.hpp"
#include "platform/decimal_text.hpp"
#include "trains/train_motion.hpp"

namespace velmora {
namespace {

// Abscissas on one path closer than this count as the same point, so that rounding between moves
// does not split one span into several.
constexpr double merge_tolerance_mm = 1e-6;

bool touches(const TrackPath& path, PortID port) { return path.from_port == port || path.to_port == port; }

std::string port_id_text(PortID id) { return "PortID(" + decimal_text(id) + ")"; }

// Zero gives 0, so a span or piece without length has no direction of its own.
double sign_of(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// The path a front takes on the track it enters through `port`, or why it cannot.
std::expected<const TrackPath*, std::string> entered_path(const Infrastructure& infra, TrackID track_id,
                                                          PortID port) {
    // A turnout offers only its active path: coming in by a port that path does not touch is an
    // error, even when another path of the piece would fit. Any other piece gives the first path,
    // in definition order, that touches the port.
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return std::unexpected("Invalid track ID: " + track_id_text(track_id));
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::unexpected("Missing track definition");
    if (definition->track_type == TrackType::Turnout) {
        const TrackPath* active = find_path(infra.catalogue, track->active_path_id);
        if (active == nullptr) return std::unexpected("Active path not found");
        if (!touches(*active, port)) return std::unexpected("Turnout misaligned");
        return active;
    }
    for (PathID id : definition->paths) {
        // A piece path missing from the path table is skipped, as if the piece lacked it.
        const TrackPath* path = find_path(infra.catalogue, id);
        if (path != nullptr && touches(*path, port)) return path;
    }
    return std::unexpected("Matching path not found for port " + port_id_text(port));
}

// `from` may be larger than `to`, which means travel towards smaller abscissas. Pieces without
// length are dropped, so a front resting exactly on a path's end adds nothing for that path when
// it moves on.
void add_piece(std::vector<TrackSpan>& pieces, const Infrastructure& infra, TrackID track, PathID path, double from,
               double to) {
    if (from == to) return;
    pieces.push_back(TrackSpan{track, path, from, to, real_length_factor(infra, track, path)});
}

}  // namespace

// The sign of train.speed must agree with that of `distance`: the distance decides which way the
// walk goes, the speed decides how the train faces after a link. A failed walk still returns the
// pieces swept before the failure.
Trajectory follow_trajectory(Train& train, const Infrastructure& infra, double distance) {
    Trajectory result;
    const NetworkPosition start_front = train.position;
    const bool backwards = train.speed < 0.0;

    TrackID track = train.position.track_id;
    PathID path_id = train.position.path_id;
    double f = real_length_factor(infra, track, path_id);
    // `t` is the abscissa the front would reach if this path had no end. The distance is divided
    // by the factor because `f` is real millimetres per unit of abscissa.
    double t = train.position.abscissa + (train.forward_direction ? distance : -distance) / f;
    double entry = train.position.abscissa;
    bool direction = train.forward_direction;

    // The train's facing is left alone here; the unconnected end sets position and facing itself
    // before it calls this and keeps them.
    auto derail = [&](std::string reason, bool keep_new_front) {
        if (!keep_new_front) train.position = start_front;
        result.derailment = std::move(reason);
    };

    for (std::size_t paths = 1;; ++paths) {
        if (infra.tracks.find(track) == nullptr) {
            derail("Invalid track ID: " + track_id_text(track), false);
            return result;
        }
        const TrackPath* path = find_path(infra.catalogue, path_id);
        const auto extent = path != nullptr ? path_extent(infra, track, path_id) : std::nullopt;
        if (!extent) {
            derail("Invalid path ID: " + path_id_text(path_id), false);
            return result;
        }
        const auto [start, end] = *extent;
        // A front landing exactly on an end stays on this path; the link is crossed only by going
        // beyond it.
        if ((start <= t && t <= end) || paths >= trajectory_path_limit) {
            // At the walk's bound the front stops on the end of the path it has reached.
            const double stop = std::clamp(t, std::min(start, end), std::max(start, end));
            add_piece(result.swept, infra, track, path_id, entry, stop);
            train.position = NetworkPosition{track, path_id, stop};
            train.forward_direction = direction;
            return result;
        }
        const bool leaves_at_to = t > end;
        const double exit = leaves_at_to ? end : start;
        const double overshoot = leaves_at_to ? t - end : start - t;
        add_piece(result.swept, infra, track, path_id, entry, exit);

        // The exit port follows from the side on which `t` left the path, not from the train's
        // facing, so reversing trains take the same route through here.
        const PortReference exit_port{track, leaves_at_to ? path->to_port : path->from_port};
        auto link = infra.network.port_links.find(exit_port);
        if (link == infra.network.port_links.end()) {
            train.position = NetworkPosition{track, path_id, exit};
            train.forward_direction = direction;
            derail("End of track (no connection)", true);
            return result;
        }
        const PortReference next = link->second;
        auto next_path = entered_path(infra, next.track, next.port);
        if (!next_path) {
            derail(std::move(next_path.error()), false);
            return result;
        }
        const TrackPath& entered = **next_path;
        const auto next_extent = path_extent(infra, next.track, entered.id);
        if (!next_extent) {
            derail("Invalid path ID: " + path_id_text(entered.id), false);
            return result;
        }
        const double next_f = real_length_factor(infra, next.track, entered.id);
        // The overshoot goes through real length because the two paths may have different factors.
        // With a path ending at 100, f = 1 and t = 120, the overshoot is 20; with next_f = 2 it
        // becomes 10 units. Entering at the from port of a path spanning 0 to 50 gives t = 10,
        // entering at its to port gives t = 40.
        const double carried = overshoot * f / next_f;
        const bool at_from = next.port == entered.from_port;
        t = at_from ? next_extent->first + carried : next_extent->second - carried;
        entry = at_from ? next_extent->first : next_extent->second;
        // Entering at the from port means moving towards larger abscissas. A train going forwards
        // then faces that way too, while a reversing one faces the opposite way.
        direction = at_from != backwards;
        track = next.track;
        path_id = entered.id;
        f = next_f;
    }
}

// Walks from the end that leads, adding up real length until the distance is used up or a closed
// block boundary is met. With 30 mm left before such a boundary, 50 becomes 30 and -50 becomes
// -30. If the track ends or a lookup fails first, the distance comes back uncut, and
// follow_trajectory deals with the obstacle.
double sensor_mode_distance(const Train& train, const Infrastructure& infra, double distance) {
    const double limit = std::abs(distance);
    TrackID track = train.position.track_id;
    PathID path_id = train.position.path_id;
    double abscissa = train.position.abscissa;
    bool increasing = train.forward_direction == (distance > 0.0);
    // When reversing, the tail leads. The last span's `from` is the tail's end, and the way out of
    // the train runs from `to` towards `from`. Without a usable last span the walk starts at the
    // front instead.
    if (distance < 0.0 && !train.extent.empty()) {
        const TrackSpan& rear = train.extent.back();
        if (rear.to != rear.from) {
            track = rear.track_id;
            path_id = rear.path_id;
            abscissa = rear.from;
            increasing = rear.from > rear.to;
        }
    }

    double accumulated = 0.0;
    for (std::size_t paths = 0; paths < trajectory_path_limit; ++paths) {
        const auto extent = path_extent(infra, track, path_id);
        if (!extent) break;
        const double ahead = std::max(increasing ? extent->second - abscissa : abscissa - extent->first, 0.0);
        accumulated += ahead * real_length_factor(infra, track, path_id);
        if (accumulated >= limit) break;

        const TrackPath* path = find_path(infra.catalogue, path_id);
        if (path == nullptr) break;
        auto link = infra.network.port_links.find(PortReference{track, increasing ? path->to_port : path->from_port});
        if (link == infra.network.port_links.end()) break;
        const PortReference next = link->second;

        const auto next_block = mapped_block_of_track(infra, next.track);
        // Only a change into another block is checked. Tracks without a block are passed freely,
        // and coming from such a track into a block counts as entering it.
        if (next_block && mapped_block_of_track(infra, track) != next_block) {
            const Block* block = infra.blocks.find(*next_block);
            const auto occupancy = infra.network.sensor_occupancy.find(*next_block);
            const bool reported = occupancy != infra.network.sensor_occupancy.end() && occupancy->second;
            // An absent occupancy entry counts as not reported. A block that is both reserved for
            // this train and reported does not end the walk, so blocks further on are checked as
            // well.
            if (block == nullptr || block->reserved_by != train.id || !reported) {
                return sign_of(distance) * accumulated;
            }
        }

        const TrackPath* next_path = path_at_port(infra, next.port, next.track);
        if (next_path == nullptr) break;
        const auto next_extent = path_extent(infra, next.track, next_path->id);
        if (!next_extent) break;
        track = next.track;
        path_id = next_path->id;
        increasing = next.port == next_path->from_port;
        abscissa = increasing ? next_extent->first : next_extent->second;
    }
    return sign_of(distance) * limit;
}

// The extent lists spans from the front of the train to its tail, each running from its tail end
// (`from`) to its front end (`to`). Both branches lengthen it at the leading end first and then
// slice it back to the train's length.
ExtentMove update_extent_after_move(Train& train, const Infrastructure& infra, const std::vector<TrackSpan>& pieces,
                                    const std::vector<VehicleLength>& lengths) {
    ExtentMove move;
    if (pieces.empty()) return move;
    const double length = total_length(lengths);
    const bool any_triggers = std::any_of(lengths.begin(), lengths.end(), [](const VehicleLength& v) {
        return v.triggers_sensors;
    });
    std::vector<TrackSpan>& extent = train.extent;

    // A train without length keeps a single point at its front, and sweep_sign stays 0.
    if (length <= 0.0) {
        const NetworkPosition& front = train.position;
        extent = {TrackSpan{front.track_id, front.path_id, front.abscissa, front.abscissa, 1.0}};
        if (any_triggers) move.swept = pieces;
        return move;
    }

    const TrackSpan& first_piece = pieces.front();
    // Pieces that continue the first span in its own direction show that the front leads, even if
    // the speed is negative.
    const bool leads_along_extent = !extent.empty() && extent.front().to != extent.front().from &&
                                    extent.front().track_id == first_piece.track_id &&
                                    extent.front().path_id == first_piece.path_id &&
                                    sign_of(extent.front().to - extent.front().from) ==
                                        sign_of(first_piece.to - first_piece.from);
    if (leads_along_extent || train.speed >= 0.0) {
        for (const TrackSpan& piece : pieces) {
            if (!extent.empty() && extent.front().track_id == piece.track_id &&
                extent.front().path_id == piece.path_id &&
                std::abs(extent.front().to - piece.from) < merge_tolerance_mm) {
                extent.front().to = piece.to;
            } else {
                // Pieces come in order of travel, so inserting each at the beginning leaves the
                // newest one first.
                extent.insert(extent.begin(), piece);
            }
        }
        extent = slice_extent(extent, 0.0, length);
        move.sweep_sign = 1.0;
        if (lengths.front().triggers_sensors) move.swept = pieces;
        return move;
    }

    // The pieces describe the front's path, which is not where the tail goes, so the tail is
    // walked separately over the same real length.
    const double moved = covered_length(pieces);
    std::vector<TrackSpan> rear_walk;
    if (!extent.empty() && extent.back().to != extent.back().from) {
        const TrackSpan& rear = extent.back();
        rear_walk = trace_spans(infra, NetworkPosition{rear.track_id, rear.path_id, rear.from}, rear.from > rear.to,
                                moved);
        for (const TrackSpan& step : rear_walk) {
            TrackSpan& last = extent.back();
            if (last.track_id == step.track_id && last.path_id == step.path_id &&
                std::abs(last.from - step.from) < merge_tolerance_mm) {
                last.from = step.to;
            } else {
                // The step runs away from the train; its ends are swapped so that `from` is again
                // the tail end.
                extent.push_back(TrackSpan{step.track_id, step.path_id, step.to, step.from, step.length_factor});
            }
        }
    }
    // With a length of 100 and a move of 30, the extent has grown to 130; keeping 30 to 130 drops
    // what the front has left.
    extent = slice_extent(extent, moved, moved + length);
    move.sweep_sign = -1.0;
    if (lengths.back().triggers_sensors) move.swept = rear_walk;
    return move;
}

}  // namespace velmora
