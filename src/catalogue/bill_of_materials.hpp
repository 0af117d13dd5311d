#pragma once

// What has to be bought to build the layout: a row per catalogue reference of the placed tracks
// (with a cutting plan for flexible track), a row per locomotive, a row per kind of wagon.
// Computed afresh from the project on every call; nothing is stored.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/project.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

// One section to cut from a stock rail: part `part` of the `parts` sections of a placed track.
struct CutPiece {
    TrackID track_id = 0;
    double length_mm = 0.0;
    std::uint32_t part = 1;
    std::uint32_t parts = 1;
    bool operator==(const CutPiece&) const = default;
};

// One stock rail: its cuts in packing order and what is left of it.
struct CuttingBin {
    std::vector<CutPiece> cuts;
    double offcut_mm = 0.0;
    bool operator==(const CuttingBin&) const = default;
};

struct BomTrackRow {
    TrackVendor vendor = TrackVendor::Generic;
    std::string reference;
    std::string label;
    TrackType track_type = TrackType::Fixed;
    std::optional<std::string> series;
    std::optional<Scale> scale;
    std::uint32_t pieces = 0;
    std::uint32_t cut_pieces = 0;
    std::optional<double> total_length_mm;
    std::optional<double> nominal_length_mm;
    std::optional<std::vector<CuttingBin>> cutting_plan;
    std::uint32_t quantity_to_buy = 0;
    bool operator==(const BomTrackRow&) const = default;
};

struct BomLocomotiveRow {
    LocomotiveID id = 0;
    std::string name;
    std::uint16_t address = 0;
    Scale scale = Scale::HO;
    std::optional<std::string> model;
    double length_mm = 0.0;
    bool operator==(const BomLocomotiveRow&) const = default;
};

struct BomWagonRow {
    std::optional<std::string> model;
    std::optional<std::string> color;
    double length_mm = 0.0;
    bool triggers_sensors = false;
    std::uint32_t quantity = 0;
    std::vector<std::string> trains;
    bool operator==(const BomWagonRow&) const = default;
};

struct BillOfMaterials {
    std::vector<BomTrackRow> tracks;
    std::vector<BomLocomotiveRow> locomotives;
    std::vector<BomWagonRow> wagons;
    bool operator==(const BillOfMaterials&) const = default;
};

// The caller holds the project lock. It cannot fail.
BillOfMaterials compute_bill_of_materials(const Project& project);

// The stock rails that the sections (track id, laid length) of one flexible reference are cut
// from, `stock` mm each: first fit decreasing, then a bounded exact search when first fit uses
// more rails than the lower bound.
std::vector<CuttingBin> cutting_plan(const std::vector<std::pair<TrackID, double>>& sections, double stock);

// {"tracks", "locomotives", "wagons"}, each row's members in their declared order.
void write_json(JsonWriter& w, const BillOfMaterials& bill);

}  // namespace velmora
