/*
 * Checks how a project's placed tracks, locomotives and wagons become a shopping list, and how
 * that list is written as JSON. The cutting tests call cutting_plan directly with (track id,
 * length) pairs and a stock length, so the packing is judged without a project. The bill tests
 * fill a Project, mostly through NetworkBuilder, and read the rows that compute_bill_of_materials
 * returns. Flexible rail joins the two halves: its row carries a cutting plan, and the size of
 * that plan is the number of rails to buy.
 */
#include <gtest/gtest.h>

#include "catalogue/bill_of_materials.hpp"
#include "fixtures/network_fixtures.hpp"
#include "platform/unicode_case.hpp"

namespace velmora {
namespace {

using namespace fixture;

// Hand-picked ids for the one piece that builder() adds; they must stay clear of the ids the
// fixture gives its own pieces.
constexpr DefinitionID flex_def = 900;
constexpr PortID flex_a = 901, flex_b = 902;
constexpr PathID flex_path = 903;

// Reduces a plan to the waste of each rail, in plan order, so one comparison covers both the
// number of rails and how full they are.
std::vector<double> offcuts(const std::vector<CuttingBin>& plan) {
    std::vector<double> values;
    for (const CuttingBin& bin : plan) values.push_back(bin.offcut_mm);
    return values;
}

TEST(CuttingPlan, FirstFitAndTheExactSearch) {
    {
        SCOPED_TRACE("no two sections fit together: first fit already meets what can be done");
        // Even the shortest pair, 400 + 300 = 700, exceeds 660, so three rails is the least
        // possible and the offcuts are 660 minus each section.
        const auto plan = cutting_plan({{1, 400}, {2, 400}, {3, 300}}, 660);
        EXPECT_EQ(offcuts(plan), (std::vector<double>{260, 260, 360}));
    }
    {
        SCOPED_TRACE("the exact search saves a rail");
        // The lengths add up to 2000, exactly two rails. Taking the longest first and filling
        // greedily gives 600+300 and 500+200+200, with the last 200 on a third rail; the search
        // has to pair 600 with 200+200 and 500 with 300+200.
        const auto plan = cutting_plan({{11, 600}, {12, 500}, {13, 300}, {14, 200}, {15, 200}, {16, 200}}, 1000);
        ASSERT_EQ(plan.size(), 2u);
        EXPECT_EQ(plan[0].cuts, (std::vector<CutPiece>{{11, 600, 1, 1}, {14, 200, 1, 1}, {15, 200, 1, 1}}));
        EXPECT_EQ(plan[1].cuts, (std::vector<CutPiece>{{12, 500, 1, 1}, {13, 300, 1, 1}, {16, 200, 1, 1}}));
        EXPECT_EQ(offcuts(plan), (std::vector<double>{0, 0}));
    }
    {
        SCOPED_TRACE("a section longer than the stock is cut into parts");
        // 1500 splits into 660 + 660 + 180. The 180 remainder shares a rail with the 400 section,
        // 580 in total, which leaves 80. The longer cut is listed first there, although it comes
        // from the later section.
        const auto plan = cutting_plan({{7, 1500}, {8, 400}}, 660);
        ASSERT_EQ(plan.size(), 3u);
        EXPECT_EQ(plan[0].cuts, (std::vector<CutPiece>{{7, 660, 1, 3}}));
        EXPECT_EQ(plan[1].cuts, (std::vector<CutPiece>{{7, 660, 2, 3}}));
        EXPECT_EQ(plan[2].cuts, (std::vector<CutPiece>{{8, 400, 1, 1}, {7, 180, 3, 3}}));
        EXPECT_EQ(plan[2].offcut_mm, 80.0);
    }
    // An exact fit leaves an offcut of 0 and must not open a second rail.
    EXPECT_EQ(cutting_plan({{1, 660}}, 660), (std::vector<CuttingBin>{{{{1, 660, 1, 1}}, 0}}));
    EXPECT_EQ(cutting_plan({{1, 660.0005}}, 660).size(), 1u);  // within the tolerance: one piece
    // 1320 is exactly two stock lengths, so there must be no third part of length zero.
    EXPECT_EQ(cutting_plan({{1, 1320}}, 660),
              (std::vector<CuttingBin>{{{{1, 660, 1, 2}}, 0}, {{{1, 660, 2, 2}}, 0}}));
    // Lengths of zero or next to zero need no rail, so the plan is empty instead of holding rails
    // with nothing cut from them.
    EXPECT_TRUE(cutting_plan({{1, 0}, {2, 1e-7}}, 660).empty());
}

TEST(CuttingPlan, TheSearchOnAGreaterSetNeverDoesWorseThanFirstFit) {
    // Ten times the example above: first fit needs 22 rails for what fits into 20.
    std::vector<std::pair<TrackID, double>> sections;
    TrackID id = 0;
    for (int copy = 0; copy < 10; ++copy) {
        for (double length : {600.0, 500.0, 300.0, 200.0, 200.0, 200.0}) sections.emplace_back(id++, length);
    }
    // The sections add up to 20,000 mm, so no plan can use fewer than 20 rails of 1000. The test
    // accepts a range because it does not demand the optimum at this size.
    const auto plan = cutting_plan(sections, 1000);
    std::size_t cuts = 0;
    for (const CuttingBin& bin : plan) cuts += bin.cuts.size();
    // The count of cuts catches a section that was lost or placed twice; no section exceeds the
    // stock, so each gives exactly one cut.
    EXPECT_EQ(cuts, sections.size());
    EXPECT_LE(plan.size(), 22u);
    EXPECT_GE(plan.size(), 20u);
}

TEST(CuttingPlan, AnAbsurdStoredLengthStopsAtAFixedNumberOfPieces) {
    // A length from a hand-edited file would otherwise ask for four billion rails.
    const auto plan = cutting_plan({{1, 1e15}, {2, 100}}, 660);
    // 1e15 / 660 is about 1.5e12 parts, more than 32 bits can hold. The part count therefore stays
    // at the largest 32-bit value while the plan itself ends at 100,000 rails.
    EXPECT_EQ(plan.size(), 100'000u);
    EXPECT_EQ(plan.front().cuts, (std::vector<CutPiece>{{1, 660, 1, 4294967295u}}));
}

// A catalogue with the fixture's pieces and one flexible rail of 914 mm.
NetworkBuilder builder() {
    NetworkBuilder b;
    b.define(flex_def, "FLEX", TrackType::Flexible, {flex_a, flex_b}, {{flex_path, flex_a, flex_b, 914.0, {}}});
    return b;
}

TEST(BillOfMaterials, AnEmptyProject) {
    std::string text;
    JsonWriter w(text);
    write_json(w, compute_bill_of_materials(Project::make_new()));
    // Empty lists are still written as arrays, so a reader finds the same three members for a
    // project with nothing in it.
    EXPECT_EQ(text, R"({"tracks":[],"locomotives":[],"wagons":[]})");
}

TEST(BillOfMaterials, TrackRows) {
    NetworkBuilder b = builder();
    for (int i = 0; i < 3; ++i) b.straight();
    // One port offset on one of the three straights makes it a cut piece, yet it still has to be
    // bought whole.
    b.infra.tracks.find(1)->port_offsets[straight_a] = 5.0;
    const TrackID long_flex = b.place(flex_def, flex_path);
    const TrackID short_flex = b.place(flex_def, flex_path);
    b.infra.tracks.find(long_flex)->real_length = 1200.0;
    b.infra.tracks.find(long_flex)->flexible_data = FlexibleData{{}, 50.0};  // the real length counts
    b.infra.tracks.find(short_flex)->flexible_data = FlexibleData{{}, 400.0};
    const TrackID unknown = b.straight();
    // The reference and definition are changed on the placed track itself. As 12345 is not
    // defined, the row has to get by with what the track stores.
    b.infra.tracks.find(unknown)->reference = "ZZ";
    b.infra.tracks.find(unknown)->definition = 12345;
    const TrackID other_vendor = b.straight();
    b.infra.tracks.find(other_vendor)->vendor = TrackVendor::Peco;
    b.turnout();

    Project project = Project::make_new();
    // The network is moved out of the builder, so every edit through b.infra has to come before
    // this line.
    project.infra = std::move(b.infra);
    const auto rows = compute_bill_of_materials(project).tracks;
    ASSERT_EQ(rows.size(), 5u);
    // Peco first; then Generic: fixed (by reference), the turnout, the flexible rail.
    EXPECT_EQ(rows[0].vendor, TrackVendor::Peco);
    EXPECT_EQ(rows[1].reference, "S100");
    EXPECT_EQ(rows[2].reference, "ZZ");
    EXPECT_EQ(rows[3].track_type, TrackType::Turnout);
    EXPECT_EQ(rows[4].track_type, TrackType::Flexible);

    const BomTrackRow& fixed = rows[1];
    EXPECT_EQ(fixed.pieces, 3u);
    EXPECT_EQ(fixed.cut_pieces, 1u);
    EXPECT_EQ(fixed.quantity_to_buy, 3u);
    // These fields are optional and must be absent for fixed track. A stored 0.0 would count as
    // present and fail here.
    EXPECT_FALSE(fixed.total_length_mm || fixed.nominal_length_mm || fixed.cutting_plan);

    // With no definition to look up, the label falls back to the reference and the type to Fixed.
    EXPECT_EQ(rows[2].label, "ZZ");
    EXPECT_EQ(rows[2].track_type, TrackType::Fixed);
    EXPECT_EQ(rows[2].quantity_to_buy, 1u);

    const BomTrackRow& flex = rows[4];
    EXPECT_EQ(flex.total_length_mm, 1600.0);
    EXPECT_EQ(flex.nominal_length_mm, 914.0);
    ASSERT_TRUE(flex.cutting_plan);
    // 1200 is cut into 914 + 286, and the 286 joins the 400 section on the second rail: 914 - 686
    // = 228 is left.
    EXPECT_EQ(offcuts(*flex.cutting_plan), (std::vector<double>{0, 228}));
    EXPECT_EQ((*flex.cutting_plan)[1].cuts,
              (std::vector<CutPiece>{{short_flex, 400, 1, 1}, {long_flex, 286, 2, 2}}));
    EXPECT_EQ(flex.quantity_to_buy, 2u);
}

TEST(BillOfMaterials, AFlexibleRailOfRealLengthZeroAndSectionsOfNoLength) {
    NetworkBuilder b = builder();
    const TrackID t = b.place(flex_def, flex_path);
    // A real length of zero is still a set value, so it overrides the 700 of the flexible data
    // instead of being read as missing.
    b.infra.tracks.find(t)->real_length = 0.0;
    b.infra.tracks.find(t)->flexible_data = FlexibleData{{}, 700.0};
    Project project = Project::make_new();
    project.infra = std::move(b.infra);
    const auto row = compute_bill_of_materials(project).tracks.at(0);
    EXPECT_EQ(row.total_length_mm, 0.0);
    // The plan is present but empty, which differs from the absent plan of fixed track. Hence one
    // piece is laid and none is bought.
    EXPECT_EQ(row.cutting_plan, std::vector<CuttingBin>{});
    EXPECT_EQ(row.quantity_to_buy, 0u);
    EXPECT_EQ(row.pieces, 1u);
}

Wagon wagon(VehicleRepresentation r, double length, bool triggers = true) { return Wagon{std::move(r), length, triggers}; }

TEST(BillOfMaterials, LocomotiveAndWagonRows) {
    Project project = Project::make_new();
    LocomotiveID next = 1;
    // Names are ordered without regard to case: "A" (2) and "a" (3) come before "b" (1). All three
    // are listed, though only locomotive 1 runs in a train.
    for (const char* name : {"b", "A", "a"}) {
        Locomotive loco;
        loco.id = next++;
        loco.name = name;
        project.locomotives.entities.emplace(loco.id, loco);
    }
    project.locomotives.find(2)->representation = VehicleRepresentation::with_model("BR 01");

    Train goods;
    goods.name = "Goods";
    // Colours match whatever their case, and lengths match to a tenth of a millimetre: 50.04 and
    // 49.96 both round to 50.0, while 50.06 rounds to 50.1 and gets its own row.
    goods.composition = {LocomotiveVehicle{1, false}, wagon(VehicleRepresentation::with_color("#AABBCC"), 50.04),
                         wagon(VehicleRepresentation::with_color("#aabbcc"), 49.96),
                         wagon(VehicleRepresentation::with_color("#aabbcc"), 50.06)};
    Train unnamed;
    // Model names do respect case, so "Box" and "box" stay apart. This train has no name: its
    // wagons are counted, but it adds nothing to a row's train list.
    unnamed.composition = {wagon(VehicleRepresentation::with_model("Box"), 120.04),
                           wagon(VehicleRepresentation::with_model("box"), 120.04),
                           wagon(VehicleRepresentation::with_model("Box"), 120.06, false)};
    Train three;
    three.name = "Three";
    three.composition = {wagon(VehicleRepresentation::with_model("Box"), 120.04),
                         wagon(VehicleRepresentation::with_model("Box"), 120.04),
                         wagon(VehicleRepresentation::with_model("Box"), 120.01)};
    project.trains.add(goods);
    project.trains.add(unnamed);
    project.trains.add(three);

    const BillOfMaterials bill = compute_bill_of_materials(project);
    ASSERT_EQ(bill.locomotives.size(), 3u);
    EXPECT_EQ(bill.locomotives[0].id, 2u);
    EXPECT_EQ(bill.locomotives[0].model, "BR 01");
    EXPECT_EQ(bill.locomotives[1].id, 3u);
    EXPECT_EQ(bill.locomotives[2].id, 1u);

    // Rows without a model come first. The "Box" row counts one wagon of the unnamed train and
    // three of "Three", whose name appears once. The length shown is 50.04 or 120.04, not the
    // rounded value used for matching.
    const std::vector<BomWagonRow> expected = {
        {std::nullopt, "#aabbcc", 50.04, true, 2, {"Goods"}},
        {std::nullopt, "#aabbcc", 50.06, true, 1, {"Goods"}},
        {"Box", std::nullopt, 120.04, true, 4, {"Three"}},
        {"Box", std::nullopt, 120.06, false, 1, {}},
        {"box", std::nullopt, 120.04, true, 1, {}},
    };
    EXPECT_EQ(bill.wagons, expected);
}

TEST(BillOfMaterials, TheJsonMembersInTheirOrder) {
    BillOfMaterials bill;
    // The rows are filled by position, so a field added or moved in the row types shifts these
    // values. The quantity of 1 is written as given: the writer does not recompute it from the
    // length or the plan.
    bill.tracks.push_back({TrackVendor::Peco, "SL-100", "Flexible track", TrackType::Flexible, "Code 100", Scale::HO, 2,
                           1, 1200.5, 914.0, std::vector<CuttingBin>{{{{4, 914.0, 1, 2}}, 0.0}}, 1});
    bill.tracks.push_back({TrackVendor::Generic, "ZZ", "ZZ", TrackType::Fixed, std::nullopt, std::nullopt, 1, 0,
                           std::nullopt, std::nullopt, std::nullopt, 1});
    bill.locomotives.push_back({7, "BR 01", 3, Scale::N, std::nullopt, 120.5});
    bill.wagons.push_back({"Box", std::nullopt, 50.25, false, 2, {"Goods", "Mixed"}});
    std::string text;
    JsonWriter w(text);
    write_json(w, bill);
    // The comparison is on the whole text, so member order, null for absent values and the ".0" of
    // whole doubles are all fixed by it.
    EXPECT_EQ(text,
              R"({"tracks":[{"vendor":"Peco","reference":"SL-100","label":"Flexible track","track_type":"Flexible",)"
              R"("series":"Code 100","scale":"HO","pieces":2,"cut_pieces":1,"total_length_mm":1200.5,)"
              R"("nominal_length_mm":914.0,"cutting_plan":[{"cuts":[{"track_id":4,"length_mm":914.0,"part":1,)"
              R"("parts":2}],"offcut_mm":0.0}],"quantity_to_buy":1},)"
              R"({"vendor":"Generic","reference":"ZZ","label":"ZZ","track_type":"Fixed","series":null,"scale":null,)"
              R"("pieces":1,"cut_pieces":0,"total_length_mm":null,"nominal_length_mm":null,"cutting_plan":null,)"
              R"("quantity_to_buy":1}],)"
              R"("locomotives":[{"id":7,"name":"BR 01","address":3,"scale":"N","model":null,"length_mm":120.5}],)"
              R"("wagons":[{"model":"Box","color":null,"length_mm":50.25,"triggers_sensors":false,"quantity":2,)"
              R"("trains":["Goods","Mixed"]}]})");
}

TEST(UnicodeLower, FullCaseMapping) {
    EXPECT_EQ(unicode_lower("ÀÉÎ Straße ẞ Ωμέγα"), "àéî straße ß ωμέγα");
    // A lone FF byte is not valid UTF-8 and has to pass through unchanged, without an error or a
    // replacement character.
    EXPECT_EQ(unicode_lower("\xff"), "\xff");
}

}  // namespace
}  // namespace velmora
