/*
 * Turns a project into a shopping list of tracks, locomotives and wagons, and writes that list as
 * JSON. compute_bill_of_materials() builds the three row lists independently, grouping equal
 * tracks and equal wagons while giving each locomotive its own row. Flexible track with a known
 * rail length also goes through cutting_plan(), which splits the laid sections into pieces, packs
 * them by first fit and lets ExactPacking look for a packing with fewer rails. The rows are sorted
 * explicitly, because the order of the project's tables cannot be relied on.
 */
#include "catalogue/bill_of_materials.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <variant>

#include "catalogue/catalogue.hpp"
#include "platform/unicode_case.hpp"

namespace velmora {
namespace {

// Every length comparison of the cutting plan allows this much.
constexpr double cut_tolerance = 1e-6;
// Counts the visits one search may make. When they run out, the best packing found so far stands,
// or the first-fit one if the search found nothing better.
constexpr std::uint64_t exact_search_budget = 200'000;
// Far beyond any layout (66 km of 660 mm rails); it keeps an absurd stored length from filling
// the memory with pieces.
constexpr std::size_t max_cut_pieces = 100'000;

// A count from a double: 0 below, the largest value above, 0 for NaN.
template <class Count>
Count saturating_count(double value) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends here.
    if (!(value > 0.0)) return 0;
    // For a 64-bit count the limit becomes 2^64 as a double, one more than the type can hold. The
    // >= therefore stops the first value for which the cast would be undefined.
    if (value >= static_cast<double>(std::numeric_limits<Count>::max())) return std::numeric_limits<Count>::max();
    return static_cast<Count>(value);
}

// The bounds are 2^63 and -2^63. The upper one is already too large for the type, while the lower
// one is exactly its minimum, so whatever passes both tests can be cast.
std::int64_t saturating_i64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// ---------------------------------------------------------------------------------------------
// Cutting plan

std::vector<CutPiece> cut_pieces(const std::vector<std::pair<TrackID, double>>& sections, double stock) {
    std::vector<CutPiece> pieces;
    for (const auto& [track, length] : sections) {
        // A section of no real length, negative ones included, gives no piece and uses no rail.
        if (length <= cut_tolerance) continue;
        // With 660 mm rails a section of 1500 mm gives 2.27, so 3 parts: 660, 660 and 180. Taking
        // the tolerance off the ratio keeps a length that rounding put just above a multiple of
        // the rail from gaining a sliver as an extra part.
        const double wanted = std::ceil(length / stock - cut_tolerance);
        // A very short section can have a ratio below the tolerance and round up to 0. The minimum
        // of one keeps it as a piece and keeps parts - 1 from wrapping round.
        const std::uint32_t parts = std::max<std::uint32_t>(1, saturating_count<std::uint32_t>(wanted));
        const double rest = length - static_cast<double>(parts - 1) * stock;
        for (std::uint32_t part = 1; part < parts && pieces.size() < max_cut_pieces; ++part) {
            pieces.push_back({track, stock, part, parts});
        }
        // Once the cap is reached, the last part of this section and all later sections are left
        // out of the plan.
        if (pieces.size() >= max_cut_pieces) break;
        pieces.push_back({track, rest, parts, parts});
    }
    return pieces;
}

// strong_order gives doubles a total order, as sorting requires even for unusual values. Equal
// lengths fall back to track and part, so the same sections lead to the same plan each time.
bool longer_first(const CutPiece& a, const CutPiece& b) {
    if (auto order = std::strong_order(b.length_mm, a.length_mm); order != 0) return order < 0;
    return std::tie(a.track_id, a.part) < std::tie(b.track_id, b.part);
}

// The bin of every piece, by first fit in the given order (longest first).
std::vector<std::size_t> first_fit(const std::vector<double>& lengths, double stock, std::size_t& bins) {
    // Expects the lengths in descending order. With 660 mm rails, 400 opens bin 0 and 300 opens
    // bin 1; 260 then fills bin 0 to exactly 660, and 250 goes to bin 1, which makes two bins.
    std::vector<std::size_t> assignment(lengths.size());
    std::vector<double> fills;
    // The leading bins that not even the shortest piece fits into any more are never tried
    // again: a long section cut into many full rails stays linear.
    const double shortest = lengths.empty() ? 0.0 : lengths.back();
    // Moving this start forward for good is sound because fills only grow: a bin too full for the
    // shortest piece stays too full.
    std::size_t open_from = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        while (open_from < fills.size() && !(fills[open_from] + shortest <= stock + cut_tolerance)) ++open_from;
        std::size_t bin = open_from;
        while (bin < fills.size() && !(fills[bin] + lengths[i] <= stock + cut_tolerance)) ++bin;
        // A new bin takes the piece without testing it against the stock length, so a piece longer
        // than the rail by a rounding error still gets a place.
        if (bin == fills.size()) {
            fills.push_back(lengths[i]);
        } else {
            fills[bin] += lengths[i];
        }
        assignment[i] = bin;
    }
    bins = fills.size();
    return assignment;
}

// A depth-first search for an assignment to fewer bins than `best`, pruned by the free-space
// bound and by never trying two bins of the same fill, and cut off after a fixed number of
// steps. It keeps its own stack: the depth is the number of pieces, which may be large.
class ExactPacking {
public:
    // best is the bin count to beat and lower_bound the count at which searching further is
    // pointless. suffix_[i] becomes the total length of the pieces from i on, with 0 after the
    // last, so the bound in enter() need not add them up again.
    ExactPacking(const std::vector<double>& lengths, double stock, std::size_t best, std::size_t lower_bound)
        : lengths_(lengths), stock_(stock), best_(best), lower_bound_(lower_bound), assignment_(lengths.size()),
          suffix_(lengths.size() + 1, 0.0) {
        for (std::size_t i = lengths.size(); i-- > 0;) suffix_[i] = suffix_[i + 1] + lengths[i];
    }

    // A strictly better assignment, when one was found.
    std::optional<std::vector<std::size_t>> run() {
        // Each turn works on the top frame: a new one is entered once, then it places its piece
        // and a child goes on top. When the child leaves, the parent is on top again and continues
        // with its next candidate, until the root has none left.
        frames_.push_back(Frame(0));
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (!frame.entered && !enter(frame)) {
                leave();
                continue;
            }
            if (!descend(frames_.back())) leave();
        }
        return best_assignment_;
    }

private:
    // The state of one piece's placement, enough to resume after a child has ended. The frame at
    // depth d decides the bin of piece d.
    struct Frame {
        explicit Frame(std::size_t at) : depth(at) {}
        std::size_t depth = 0;
        bool entered = false;
        std::size_t next_bin = 0;
        bool new_bin_tried = false;
        std::optional<std::size_t> placed;  // the bin this frame's piece is in while a child runs
        bool placed_new = false;
    };

    // Steps 1 to 3 of a visit: false when the visit ends at once.
    bool enter(Frame& frame) {
        frame.entered = true;
        // When either limit is reached, children of the frames still open end here at once, so the
        // stack drains quickly. Testing the budget before the decrement keeps it from wrapping.
        if (budget_ == 0 || best_ == lower_bound_) return false;
        --budget_;
        // All pieces are placed. The assignment is copied because the search goes on overwriting
        // assignment_.
        if (frame.depth == lengths_.size()) {
            if (fills_.size() < best_) {
                best_ = fills_.size();
                best_assignment_ = assignment_;
            }
            return false;
        }
        // The bound treats the remaining pieces as if they could be split freely, so it does not
        // overestimate the bins needed. With 660 mm rails, fills of 400 and 500 leave 420 free;
        // 1000 mm still to place then needs one more bin, three in all, and the branch ends if
        // best_ is 3. A surplus of free space gives a negative value, which counts as 0.
        double free_space = 0.0;
        for (double fill : fills_) free_space += stock_ - fill;
        const std::size_t needed =
            saturating_count<std::size_t>(std::ceil((suffix_[frame.depth] - free_space) / stock_ - cut_tolerance));
        return fills_.size() + needed < best_;
    }

    // Bins of equal fill are interchangeable for the pieces still to come, so trying the first of
    // them covers the others.
    bool same_fill_before(std::size_t bin) const {
        for (std::size_t j = 0; j < bin; ++j) {
            if (std::fabs(fills_[j] - fills_[bin]) <= cut_tolerance) return true;
        }
        return false;
    }

    // Places the frame's piece in its next candidate bin and starts the child; false when no
    // candidate is left.
    bool descend(Frame& frame) {
        const double length = lengths_[frame.depth];
        while (frame.next_bin < fills_.size()) {
            // The index advances before the tests, so a resumed frame goes on with the following
            // bin instead of repeating this one.
            const std::size_t bin = frame.next_bin++;
            if (length + fills_[bin] > stock_ + cut_tolerance || same_fill_before(bin)) continue;
            fills_[bin] += length;
            return start_child(frame, bin, false);
        }
        if (frame.new_bin_tried) return false;
        frame.new_bin_tried = true;
        // Sends a resumed frame past the loop above; with new_bin_tried set it then ends.
        frame.next_bin = std::numeric_limits<std::size_t>::max();
        // Opening a bin that brings the count up to best_ could not give a strictly better result.
        if (fills_.size() + 1 >= best_) return false;
        fills_.push_back(length);
        return start_child(frame, fills_.size() - 1, true);
    }

    bool start_child(Frame& frame, std::size_t bin, bool opened) {
        frame.placed = bin;
        frame.placed_new = opened;
        // Another try simply overwrites the slot. Slots of deeper pieces may hold old values, but
        // each is written again before the search reaches full depth.
        assignment_[frame.depth] = bin;
        const std::size_t depth = frame.depth + 1;
        // push_back may move the frames and leave the frame reference dangling, so everything
        // stored in the parent has to be written before this.
        frames_.push_back(Frame(depth));
        return true;
    }

    // Ends the top frame and takes its parent's piece out of the bin it was tried in.
    void leave() {
        frames_.pop_back();
        if (frames_.empty()) return;
        Frame& parent = frames_.back();
        if (!parent.placed) return;
        // Deeper frames have already undone their own changes, so a bin opened by the parent is
        // the last one and pop_back removes the right one. Otherwise the bin existed before and
        // just gives the length back.
        if (parent.placed_new) {
            fills_.pop_back();
        } else {
            fills_[*parent.placed] -= lengths_[parent.depth];
        }
        parent.placed.reset();
    }

    // A reference, so the caller's vector must outlive the search and keep its order.
    const std::vector<double>& lengths_;
    double stock_;
    std::size_t best_;
    std::size_t lower_bound_;
    std::uint64_t budget_ = exact_search_budget;
    std::vector<std::size_t> assignment_;
    std::vector<double> suffix_;
    std::vector<double> fills_;
    std::vector<Frame> frames_;
    std::optional<std::vector<std::size_t>> best_assignment_;
};

// ---------------------------------------------------------------------------------------------
// Track rows

const TrackDefinition* definition_of(const CatalogueTables& catalogue, const TrackInstance& track) {
    // The stored id counts only if vendor and reference agree with the track; otherwise the id
    // built from those two is tried, and then a scan of the whole catalogue. A null result means
    // the track is unknown to it.
    if (const TrackDefinition* stored = find_definition(catalogue, track.definition)) {
        if (stored->vendor == track.vendor && stored->reference == track.reference) return stored;
    }
    if (const TrackDefinition* keyed = find_definition(catalogue, definition_id(track.vendor, track.reference))) {
        return keyed;
    }
    for (const auto& [id, definition] : catalogue.definitions) {
        if (definition.vendor == track.vendor && definition.reference == track.reference) return &definition;
    }
    return nullptr;
}

// total and sections are filled for flexible track only; sections is the input of the cutting
// plan.
struct TrackGroup {
    BomTrackRow row;
    double total = 0.0;
    std::vector<std::pair<TrackID, double>> sections;
};

TrackGroup new_group(const CatalogueTables& catalogue, const TrackInstance& track, const TrackDefinition* definition) {
    TrackGroup group;
    BomTrackRow& row = group.row;
    row.vendor = track.vendor;
    row.reference = track.reference;
    // An unknown track still gets a row: the reference serves as its label, and the other members
    // keep their defaults.
    if (definition == nullptr) {
        row.label = track.reference;
        return group;
    }
    row.label = definition->label;
    row.track_type = definition->track_type;
    row.series = definition->series;
    row.scale = definition->scale;
    if (definition->track_type == TrackType::Flexible && !definition->paths.empty()) {
        const TrackPath* first = find_path(catalogue, definition->paths.front());
        // The length of the first path is taken as the length of a rail as sold. It must be
        // positive because the cutting plan divides by it.
        if (first != nullptr && first->length > 0.0) row.nominal_length_mm = first->length;
    }
    return group;
}

// A real length on the track wins over the drawn flexible length, which wins over the nominal one.
// With none of them the result is 0, which adds nothing to the total.
double laid_length(const TrackInstance& track, const BomTrackRow& row) {
    if (track.real_length) return *track.real_length;
    if (track.flexible_data) return track.flexible_data->length;
    return row.nominal_length_mm.value_or(0.0);
}

int type_rank(TrackType type) {
    switch (type) {
        case TrackType::Fixed: return 0;
        case TrackType::Turnout: return 1;
        case TrackType::Flexible: return 2;
    }
    return 0;
}

std::vector<BomTrackRow> track_rows(const Infrastructure& infra) {
    std::map<std::pair<TrackVendor, std::string>, TrackGroup> groups;
    for (const auto& [id, track] : infra.tracks.entities) {
        auto key = std::pair(track.vendor, track.reference);
        auto it = groups.find(key);
        // Looking up first means definition_of(), which may scan the catalogue, runs once per
        // group and not once per track.
        if (it == groups.end()) {
            it = groups.emplace(std::move(key), new_group(infra.catalogue, track, definition_of(infra.catalogue, track)))
                     .first;
        }
        TrackGroup& group = it->second;
        ++group.row.pieces;
        if (!track.port_offsets.empty()) ++group.row.cut_pieces;
        if (group.row.track_type == TrackType::Flexible) {
            const double length = laid_length(track, group.row);
            group.total += length;
            group.sections.emplace_back(id, length);
        }
    }
    std::vector<BomTrackRow> rows;
    rows.reserve(groups.size());
    for (auto& [key, group] : groups) {
        BomTrackRow& row = group.row;
        if (row.track_type == TrackType::Flexible) row.total_length_mm = group.total;
        if (row.track_type == TrackType::Flexible && row.nominal_length_mm) {
            // The sections in the order of their ids: the table's own order is not defined.
            std::ranges::sort(group.sections);
            row.cutting_plan = cutting_plan(group.sections, *row.nominal_length_mm);
            // One bin is one rail to buy. Three sections of 300 mm cut from 660 mm rails count as
            // 3 pieces but 2 rails, since two of them share one.
            row.quantity_to_buy = static_cast<std::uint32_t>(row.cutting_plan->size());
        } else {
            row.quantity_to_buy = row.pieces;
        }
        rows.push_back(std::move(row));
    }
    // The map already orders by vendor and reference; this sort puts the type between the two, so
    // fixed track, turnouts and flexible track of a vendor stay together.
    std::ranges::stable_sort(rows, [](const BomTrackRow& a, const BomTrackRow& b) {
        return std::tuple(a.vendor, type_rank(a.track_type), std::string_view(a.reference)) <
               std::tuple(b.vendor, type_rank(b.track_type), std::string_view(b.reference));
    });
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Locomotive and wagon rows

std::optional<std::string> model_of(const VehicleRepresentation& r) {
    // For other kinds the text is not a model; wagon_rows() uses it as the colour.
    return r.kind == VehicleRepresentation::Kind::Glb ? std::optional(r.text) : std::nullopt;
}

std::vector<BomLocomotiveRow> locomotive_rows(const EntityManager<Locomotive>& locomotives) {
    std::vector<std::pair<std::string, BomLocomotiveRow>> keyed;
    for (const auto& [id, loco] : locomotives.entities) {
        // The lower-case name is computed once per locomotive and kept beside the row, so the sort
        // need not convert it at each comparison. Equal names are ordered by id.
        keyed.emplace_back(unicode_lower(loco.name), BomLocomotiveRow{id, loco.name, loco.address, loco.scale,
                                                                      model_of(loco.representation), loco.length_mm});
    }
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.id) < std::tie(b.first, b.second.id);
    });
    std::vector<BomLocomotiveRow> rows;
    rows.reserve(keyed.size());
    for (auto& [key, row] : keyed) rows.push_back(std::move(row));
    return rows;
}

// The set drops repeated train names and keeps them sorted until they are copied into the row.
struct WagonGroup {
    BomWagonRow row;
    std::set<std::string> trains;
};

std::vector<BomWagonRow> wagon_rows(const EntityManager<Train>& trains) {
    using Key = std::tuple<std::optional<std::string>, std::optional<std::string>, std::int64_t, bool>;
    std::map<Key, WagonGroup> groups;
    for (const auto& [id, train] : trains.entities) {
        for (const Vehicle& vehicle : train.composition) {
            const Wagon* wagon = std::get_if<Wagon>(&vehicle);
            if (wagon == nullptr) continue;
            std::optional<std::string> model = model_of(wagon->representation);
            std::optional<std::string> color;
            // The colour distinguishes wagons only when there is no model. In lower case, Red and
            // red fall into one group.
            if (!model) color = unicode_lower(wagon->representation.text);
            // Lengths are grouped by tenths of a millimetre: 119.96 and 120.04 both give 1200 and
            // share a row, while 120.06 gives 1201. An integer also avoids comparing doubles in
            // the map key.
            Key key{model, color, saturating_i64(std::round(wagon->length_mm * 10.0)), wagon->triggers_sensors};
            auto [it, created] = groups.try_emplace(std::move(key));
            WagonGroup& group = it->second;
            // The first wagon met supplies the row's exact length. The key holds its own copies of
            // model and colour, so both can be moved into the row here.
            if (created) {
                group.row.model = std::move(model);
                group.row.color = std::move(color);
                group.row.length_mm = wagon->length_mm;
                group.row.triggers_sensors = wagon->triggers_sensors;
            }
            ++group.row.quantity;
            // Wagons of an unnamed train are counted, but add no name to the list.
            if (!train.name.empty()) group.trains.insert(train.name);
        }
    }
    std::vector<BomWagonRow> rows;
    rows.reserve(groups.size());
    for (auto& [key, group] : groups) {
        group.row.trains.assign(group.trains.begin(), group.trains.end());
        rows.push_back(std::move(group.row));
    }
    std::ranges::stable_sort(rows, [](const BomWagonRow& a, const BomWagonRow& b) {
        if (a.model != b.model) return a.model < b.model;  // none first
        if (auto order = std::strong_order(a.length_mm, b.length_mm); order != 0) return order < 0;
        // Of wagons alike in model and length, those that trigger sensors come first.
        if (a.triggers_sensors != b.triggers_sensors) return a.triggers_sensors;
        return a.color < b.color;
    });
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Writing

void write_optional_text(JsonWriter& w, const std::optional<std::string>& text) {
    // An absent value is written as null and not left out, so the member is there in each row.
    if (text) {
        w.string(*text);
    } else {
        w.null();
    }
}

void write_optional_number(JsonWriter& w, const std::optional<double>& value) {
    if (value) {
        w.f64(*value);
    } else {
        w.null();
    }
}

void write_json(JsonWriter& w, const CuttingBin& bin) {
    w.begin_object();
    w.key("cuts");
    w.begin_array();
    for (const CutPiece& cut : bin.cuts) {
        w.begin_object();
        w.key("track_id");
        w.u64(cut.track_id);
        w.key("length_mm");
        w.f64(cut.length_mm);
        w.key("part");
        w.u64(cut.part);
        w.key("parts");
        w.u64(cut.parts);
        w.end_object();
    }
    w.end_array();
    w.key("offcut_mm");
    w.f64(bin.offcut_mm);
    w.end_object();
}

void write_json(JsonWriter& w, const BomTrackRow& row) {
    w.begin_object();
    w.key("vendor");
    w.string(vendor_name(row.vendor));
    w.key("reference");
    w.string(row.reference);
    w.key("label");
    w.string(row.label);
    w.key("track_type");
    w.string(track_type_name(row.track_type));
    w.key("series");
    write_optional_text(w, row.series);
    w.key("scale");
    if (row.scale) {
        w.string(scale_name(*row.scale));
    } else {
        w.null();
    }
    w.key("pieces");
    w.u64(row.pieces);
    w.key("cut_pieces");
    w.u64(row.cut_pieces);
    w.key("total_length_mm");
    write_optional_number(w, row.total_length_mm);
    w.key("nominal_length_mm");
    write_optional_number(w, row.nominal_length_mm);
    w.key("cutting_plan");
    // Null means that no plan was made; an empty array means that one was made but no section was
    // long enough to need a rail.
    if (row.cutting_plan) {
        w.begin_array();
        for (const CuttingBin& bin : *row.cutting_plan) write_json(w, bin);
        w.end_array();
    } else {
        w.null();
    }
    w.key("quantity_to_buy");
    w.u64(row.quantity_to_buy);
    w.end_object();
}

void write_json(JsonWriter& w, const BomLocomotiveRow& row) {
    w.begin_object();
    w.key("id");
    w.u64(row.id);
    w.key("name");
    w.string(row.name);
    w.key("address");
    w.u64(row.address);
    w.key("scale");
    w.string(scale_name(row.scale));
    w.key("model");
    write_optional_text(w, row.model);
    w.key("length_mm");
    w.f64(row.length_mm);
    w.end_object();
}

void write_json(JsonWriter& w, const BomWagonRow& row) {
    w.begin_object();
    w.key("model");
    write_optional_text(w, row.model);
    w.key("color");
    write_optional_text(w, row.color);
    w.key("length_mm");
    w.f64(row.length_mm);
    w.key("triggers_sensors");
    w.boolean(row.triggers_sensors);
    w.key("quantity");
    w.u64(row.quantity);
    w.key("trains");
    w.begin_array();
    for (const std::string& name : row.trains) w.string(name);
    w.end_array();
    w.end_object();
}

// A write_json overload for a new row type must stand above this template. Those overloads are in
// the unnamed namespace, where argument-dependent lookup from the row's own namespace would not
// find them later.
template <class Row>
void write_rows(JsonWriter& w, MemberName name, const std::vector<Row>& rows) {
    w.key(name);
    w.begin_array();
    for (const Row& row : rows) write_json(w, row);
    w.end_array();
}

}  // namespace

// stock must be positive, since lengths are divided by it. After the sort, pieces, lengths and
// assignment share one index: assignment[i] is the rail that pieces[i] is cut from.
std::vector<CuttingBin> cutting_plan(const std::vector<std::pair<TrackID, double>>& sections, double stock) {
    std::vector<CutPiece> pieces = cut_pieces(sections, stock);
    // Leaving here also protects the max_element call below, whose result could not be
    // dereferenced for an empty assignment.
    if (pieces.empty()) return {};
    std::ranges::sort(pieces, longer_first);
    std::vector<double> lengths;
    lengths.reserve(pieces.size());
    double total = 0.0;
    for (const CutPiece& piece : pieces) {
        lengths.push_back(piece.length_mm);
        total += piece.length_mm;
    }
    std::size_t bins = 0;
    std::vector<std::size_t> assignment = first_fit(lengths, stock, bins);
    // No packing can use fewer rails than the total length fills: 1500 mm on 660 mm rails needs at
    // least 3.
    const std::size_t lower_bound =
        std::max<std::size_t>(1, saturating_count<std::uint64_t>(std::ceil(total / stock - cut_tolerance)));
    // First fit can miss the best result. With stock 10 and pieces 4, 4, 3, 3, 3, 3 it uses three
    // bins, 4+4, 3+3+3 and 3, while the lower bound is 2 and 4+3+3 twice reaches it. If first fit
    // already meets the bound, no search is needed.
    if (bins > lower_bound) {
        if (auto better = ExactPacking(lengths, stock, bins, lower_bound).run()) assignment = std::move(*better);
    }

    // Bins are numbered from 0 without gaps, so the highest number plus one is their count. It is
    // taken from the assignment because bins may be out of date after the search.
    std::vector<CuttingBin> plan(*std::ranges::max_element(assignment) + 1);
    std::vector<double> remaining(plan.size(), stock);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        plan[assignment[i]].cuts.push_back(pieces[i]);
        remaining[assignment[i]] -= pieces[i].length_mm;
    }
    // A rail filled to the tolerance can end slightly below zero, which is reported as no offcut.
    for (std::size_t b = 0; b < plan.size(); ++b) plan[b].offcut_mm = std::max(0.0, remaining[b]);
    return plan;
}

BillOfMaterials compute_bill_of_materials(const Project& project) {
    return BillOfMaterials{track_rows(project.infra), locomotive_rows(project.locomotives), wagon_rows(project.trains)};
}

void write_json(JsonWriter& w, const BillOfMaterials& bill) {
    w.begin_object();
    write_rows(w, "tracks", bill.tracks);
    write_rows(w, "locomotives", bill.locomotives);
    write_rows(w, "wagons", bill.wagons);
    w.end_object();
}

}  // namespace velmora
