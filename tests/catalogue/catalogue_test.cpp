/*
 * Checks that catalogue ids are stable hashes of text keys, that inserting under a known key
 * replaces the record, and that the built catalogue holds the expected pieces. The id tests come
 * first because the rest relies on them: a definition, port or path is found again by rebuilding
 * its key from vendor, reference and label or index. The insert tests work on small tables filled
 * by hand. The census tests build the real tables afresh through built() or a range's own
 * function, then compare counts and the links between definitions, ports and paths.
 */
#include "catalogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// ---- id scheme -------------------------------------------------------------------------------

TEST(CatalogueId, KnownKeyTexts) {
    // The expected ids are literal numbers, not results of a second hash in the test, so any
    // change to the hash, the reduction or the key layout shows up here.
    struct Case {
        std::string_view text;
        std::uint64_t id;
    };
    // "é" is hashed as its two UTF-8 bytes C3 A9.
    const Case cases[] = {
        {"Peco:SL-E391F", 3577477850757266ULL},
        {"Peco:SL-E391F:port:D\xC3\xA9vi\xC3\xA9", 719529958850265ULL},
        {"Peco:SL-E391F:path:1", 98769980448906ULL},
        {"", 5239054864099716ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(catalogue_id(c.text), c.id) << c.text;
}

// A definition key is "vendor:reference"; ports append ":port:" and the label, paths ":path:" and
// the index. The helpers must give the same id as hashing that text whole.
TEST(CatalogueId, KeyHelpersHashTheConcatenatedKeys) {
    EXPECT_EQ(definition_id(TrackVendor::Peco, "SL-E391F"), 3577477850757266ULL);
    EXPECT_EQ(port_id(TrackVendor::Peco, "SL-E391F", "Dévié"), 719529958850265ULL);
    EXPECT_EQ(path_id(TrackVendor::Peco, "SL-E391F", 1), 98769980448906ULL);
    // An index of two digits is written as plain decimal, without padding.
    EXPECT_EQ(path_id(TrackVendor::Maerklin, "24630", 12), catalogue_id("Maerklin:24630:path:12"));
    EXPECT_EQ(port_id(TrackVendor::Generic, "020", "Pointe"), catalogue_id("Generic:020:port:Pointe"));
}

// The id is the hash modulo 2^53 - 1, so results run from 0 to 2^53 - 2. A mask would agree for
// small hashes and differ from m upwards, which is why the cases sit around multiples of m.
TEST(CatalogueId, ReductionIsATrueRemainderNotAMask) {
    constexpr std::uint64_t m = catalogue_id_modulus;
    static_assert(m == (std::uint64_t{1} << 53) - 1);
    struct Case {
        std::uint64_t hash;
        std::uint64_t id;
    };
    // 2048 x m is 2^64 - 2048, so the largest 64-bit hash, 2^64 - 1, leaves 2047.
    const Case cases[] = {
        {m, 0},
        {m + 1, 1},
        {2 * m, 0},
        {2 * m + 1, 1},
        {2048 * m, 0},  // the largest multiple below 2^64
        {2048 * m + 1, 1},
        {std::uint64_t{1} << 53, 1},  // a mask of the low 53 bits would give 0
        {UINT64_MAX, 2047},
        {m - 1, m - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(reduce_catalogue_hash(c.hash), c.id) << c.hash;
}

// ---- insert rules ----------------------------------------------------------------------------

TEST(CatalogueInsert, SameVendorAndReferenceReplacesTheDefinitionAndDropsItsSeries) {
    // The port and path ids given here exist in no table; add_definition stores the lists as they
    // are and does not look them up.
    CatalogueTables t;
    const DefinitionID first = add_definition(t, TrackVendor::Peco, "X-1", "Old", TrackType::Fixed, {1, 2}, {3},
                                              Scale::N);
    const DefinitionID ids[] = {first};
    set_series(t, ids, "Code 55");
    ASSERT_EQ(t.definitions.at(first).series, "Code 55");

    // The id depends on vendor and reference alone, so a new label, type and scale still land on
    // the same record.
    const DefinitionID second =
        add_definition(t, TrackVendor::Peco, "X-1", "New", TrackType::Turnout, {4}, {}, Scale::HO);
    EXPECT_EQ(second, first);
    ASSERT_EQ(t.definitions.size(), 1u);
    const TrackDefinition& d = t.definitions.at(first);
    EXPECT_EQ(d.label, "New");
    EXPECT_EQ(d.track_type, TrackType::Turnout);
    EXPECT_EQ(d.ports, std::vector<PortID>{4});
    EXPECT_TRUE(d.paths.empty());
    EXPECT_EQ(d.scale, Scale::HO);
    // The series is set in a separate step after insertion, so replacing a definition loses it and
    // set_series has to run again afterwards.
    EXPECT_EQ(d.series, std::nullopt);

    // Same reference, other vendor: another piece.
    add_definition(t, TrackVendor::Rokuhan, "X-1", "Other", TrackType::Fixed, {}, {}, std::nullopt);
    EXPECT_EQ(t.definitions.size(), 2u);
}

TEST(CatalogueInsert, PortsAndPathsReplaceRecordsUnderTheSameKey) {
    CatalogueTables t;
    const PortID a = add_port(t, TrackVendor::Generic, "9", "A", 1.0, 2.0, 3.0);
    EXPECT_EQ(add_port(t, TrackVendor::Generic, "9", "A", 4.0, 5.0, 6.0), a);
    ASSERT_EQ(t.ports.size(), 1u);
    // The new coordinates replace the old ones while the id stays, so definitions that list this
    // port remain valid.
    EXPECT_EQ(t.ports.at(a), (TrackPort{a, "A", Point{4.0, 5.0}, 6.0}));

    // The key holds the index but neither the end ports nor the settings. The second call
    // therefore overwrites this record, and its empty settings replace the "Motor" entry instead
    // of being merged with it.
    const PathID p = add_path(t, TrackVendor::Generic, "9", 0, a, a, {{"Motor", "Thrown"}}, 10.0);
    EXPECT_EQ(add_path(t, TrackVendor::Generic, "9", 0, 7, 8, {}, 11.0), p);
    ASSERT_EQ(t.paths.size(), 1u);
    EXPECT_EQ(t.paths.at(p), (TrackPath{p, 7, 8, 11.0, {}}));
}

TEST(CatalogueSeries, UnknownIdsAndAnEmptyTableAreIgnored) {
    CatalogueTables empty;
    const DefinitionID some[] = {1, 2, 3};
    set_series(empty, some, "C Track");
    EXPECT_TRUE(empty.definitions.empty());

    CatalogueTables t;
    const DefinitionID known = add_definition(t, TrackVendor::Maerklin, "1", "One", TrackType::Fixed, {}, {}, Scale::Z);
    const DefinitionID other = add_definition(t, TrackVendor::Maerklin, "2", "Two", TrackType::Fixed, {}, {}, Scale::Z);
    // The unknown id stands before the known one, so a loop that stopped at the first miss would
    // leave the known piece without its series.
    const DefinitionID ids[] = {definition_id(TrackVendor::Maerklin, "3"), known};
    set_series(t, ids, "mini-club");
    // Still two definitions: looking up the unknown id must not create an empty record, as
    // operator[] on a map would.
    EXPECT_EQ(t.definitions.size(), 2u);
    EXPECT_EQ(t.definitions.at(known).series, "mini-club");
    EXPECT_EQ(t.definitions.at(other).series, std::nullopt);
}

// ---- census of the whole catalogue -----------------------------------------------------------

CatalogueTables built() {
    // Each call starts from empty tables, so a test may alter its copy without affecting another.
    CatalogueTables t;
    build_track_catalogue(t);
    return t;
}

TEST(CatalogueCensus, TotalsAndNoSharedIds) {
    const CatalogueTables t = built();
    // Two keys with the same id would overwrite each other and lower one of these totals. The
    // numbers have to be updated whenever a piece is added or removed.
    EXPECT_EQ(t.definitions.size(), 325u);
    EXPECT_EQ(t.ports.size(), 852u);
    EXPECT_EQ(t.paths.size(), 520u);
    // Ids come from keys, not from counters, so a build leaves the counters at zero.
    EXPECT_EQ(t.ports_next_id, 0u);
    EXPECT_EQ(t.paths_next_id, 0u);
    EXPECT_EQ(t.definitions_next_id, 0u);

    // Every port and path is listed by exactly one definition, so no key collided with another.
    std::multiset<PortID> listed_ports;
    // Multisets keep duplicates. Their size is compared with the tables here and with plain sets
    // further down, so a port or path listed by two definitions, or by none, is noticed.
    std::multiset<PathID> listed_paths;
    std::set<std::pair<TrackVendor, std::string>> pairs;
    for (const auto& [id, d] : t.definitions) {
        EXPECT_EQ(d.id, id);
        EXPECT_EQ(id, definition_id(d.vendor, d.reference));
        EXPECT_NE(d.vendor, TrackVendor::Jouef);
        pairs.emplace(d.vendor, d.reference);
        listed_ports.insert(d.ports.begin(), d.ports.end());
        listed_paths.insert(d.paths.begin(), d.paths.end());
        // A path's place in the definition's list is the index in its key, so reordering the paths
        // of a piece changes which id means which road.
        for (std::size_t i = 0; i < d.paths.size(); ++i) EXPECT_EQ(d.paths[i], path_id(d.vendor, d.reference, i));
        for (const PortID p : d.ports) {
            ASSERT_TRUE(t.ports.contains(p)) << d.reference;
            EXPECT_EQ(p, port_id(d.vendor, d.reference, t.ports.at(p).label));
        }
        for (const PathID p : d.paths) {
            ASSERT_TRUE(t.paths.contains(p)) << d.reference;
            const TrackPath& path = t.paths.at(p);
            // A path may only join ports of its own piece.
            EXPECT_NE(std::find(d.ports.begin(), d.ports.end(), path.from_port), d.ports.end()) << d.reference;
            EXPECT_NE(std::find(d.ports.begin(), d.ports.end(), path.to_port), d.ports.end()) << d.reference;
            EXPECT_GT(path.length, 0.0) << d.reference;
        }
    }
    EXPECT_EQ(pairs.size(), 325u);
    EXPECT_EQ(listed_ports.size(), 852u);
    EXPECT_EQ(listed_paths.size(), 520u);
    EXPECT_EQ(std::set<PortID>(listed_ports.begin(), listed_ports.end()).size(), 852u);
    EXPECT_EQ(std::set<PathID>(listed_paths.begin(), listed_paths.end()).size(), 520u);
    for (const auto& [id, p] : t.ports) EXPECT_EQ(p.id, id);
    for (const auto& [id, p] : t.paths) EXPECT_EQ(p.id, id);
}

// Values below 2^53 are held exactly by a double, so these ids survive a format that stores
// numbers that way.
TEST(CatalogueCensus, EveryIdIsBelowTheModulus) {
    const CatalogueTables t = built();
    for (const auto& [id, d] : t.definitions) EXPECT_LT(id, catalogue_id_modulus);
    for (const auto& [id, p] : t.ports) EXPECT_LT(id, catalogue_id_modulus);
    for (const auto& [id, p] : t.paths) EXPECT_LT(id, catalogue_id_modulus);
}

TEST(CatalogueCensus, FirstPortLeavesBackwardsAndSitsAtTheOriginUnlessCentred) {
    const CatalogueTables t = built();
    for (const auto& [id, d] : t.definitions) {
        // This has to be a fatal check, because front() on an empty list is undefined.
        ASSERT_GE(d.ports.size(), 2u);
        const TrackPort& first = t.ports.at(d.ports.front());
        // A heading of 180 points out of the piece, away from its body, which extends towards
        // positive x.
        EXPECT_EQ(first.rotation, 180.0) << d.reference;
        // Crossings, slips and crossovers are centred on the middle of the piece.
        if (first.label != "A1") {
            EXPECT_EQ(first.position, (Point{0.0, 0.0})) << d.reference;
        }
    }
}

struct RangeCase {
    const char* name;
    void (*build)(CatalogueTables&);
    TrackVendor vendor;
    std::optional<Scale> scale;
    // A key without a value counts the pieces that belong to no series.
    std::map<std::optional<std::string>, std::size_t> pieces_per_series;
    // A type the range lacks must be left out, not entered as 0: the counted map gains a key only
    // when a piece of that type turns up, and the two maps are compared whole.
    std::map<TrackType, std::size_t> pieces_per_type;
};

TEST(CatalogueCensus, EachRangeOnItsOwn) {
    using S = std::optional<std::string>;
    constexpr TrackType fixed = TrackType::Fixed, flexible = TrackType::Flexible, turnout = TrackType::Turnout;
    const RangeCase cases[] = {
        {"fleischmann", add_fleischmann_pieces, TrackVendor::Fleischmann, Scale::N, {{S{}, 40}},
         {{fixed, 24}, {flexible, 2}, {turnout, 14}}},
        {"code55", add_peco_code55_pieces, TrackVendor::Peco, Scale::N, {{"Code 55", 33}},
         {{fixed, 6}, {flexible, 2}, {turnout, 25}}},
        {"code80", add_peco_code80_pieces, TrackVendor::Peco, Scale::N, {{"Code 80", 40}},
         {{fixed, 18}, {flexible, 2}, {turnout, 20}}},
        {"code100", add_peco_code100_pieces, TrackVendor::Peco, Scale::HO, {{"Code 100", 56}},
         {{fixed, 19}, {flexible, 3}, {turnout, 34}}},
        {"miniclub", add_maerklin_miniclub_pieces, TrackVendor::Maerklin, Scale::Z, {{"mini-club", 30}},
         {{fixed, 21}, {flexible, 2}, {turnout, 7}}},
        {"ctrack", add_maerklin_c_track_pieces, TrackVendor::Maerklin, Scale::HO, {{"C Track", 55}},
         {{fixed, 39}, {turnout, 16}}},
        {"rokuhan", add_rokuhan_pieces, TrackVendor::Rokuhan, Scale::Z, {{"Classic Track", 44}, {"PC Track", 21}},
         {{fixed, 48}, {flexible, 1}, {turnout, 16}}},
        {"generic", add_generic_pieces, TrackVendor::Generic, std::nullopt, {{S{}, 6}}, {{fixed, 4}, {turnout, 2}}},
    };
    std::size_t total = 0;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New tables for each range keep the counts apart; the three Peco ranges share a vendor
        // and could not be told apart by it.
        CatalogueTables t;
        c.build(t);
        std::map<std::optional<std::string>, std::size_t> per_series;
        std::map<TrackType, std::size_t> per_type;
        for (const auto& [id, d] : t.definitions) {
            EXPECT_EQ(d.vendor, c.vendor) << d.reference;
            EXPECT_EQ(d.scale, c.scale) << d.reference;
            ++per_series[d.series];
            ++per_type[d.track_type];
        }
        EXPECT_EQ(per_series, c.pieces_per_series);
        EXPECT_EQ(per_type, c.pieces_per_type);
        total += t.definitions.size();
    }
    // The ranges add up to the size of the full catalogue, so no two of them define the same
    // vendor and reference; a shared one would be counted twice here but once in the built tables.
    EXPECT_EQ(total, 325u);
}

TEST(CatalogueBuild, BuildingAgainGivesTheSameTables) {
    const CatalogueTables once = built();
    CatalogueTables twice = built();
    // Building into filled tables must neither duplicate records nor leave differences in any
    // field.
    build_track_catalogue(twice);
    EXPECT_EQ(twice, once);

    // A rebuild over stray records and counters leaves only the catalogue.
    CatalogueTables dirty;
    // Jouef has no piece in the catalogue, so these strays are not overwritten by the build. They
    // vanish only if the tables are cleared first.
    add_port(dirty, TrackVendor::Jouef, "J", "A", 0.0, 0.0, 0.0);
    add_path(dirty, TrackVendor::Jouef, "J", 0, 1, 2, {}, 1.0);
    add_definition(dirty, TrackVendor::Jouef, "J", "Stray", TrackType::Fixed, {}, {}, std::nullopt);
    dirty.ports_next_id = 5;
    dirty.paths_next_id = 6;
    dirty.definitions_next_id = 7;
    build_track_catalogue(dirty);
    EXPECT_EQ(dirty, once);
}

TEST(CatalogueBuild, RebuildKeepsTheTablesCapacity) {
    CatalogueTables t = built();
    // The bucket counts stay equal when the rebuild neither shrinks nor enlarges the hash tables
    // for the same number of records.
    const auto buckets = std::make_tuple(t.ports.bucket_count(), t.paths.bucket_count(), t.definitions.bucket_count());
    build_track_catalogue(t);
    EXPECT_EQ(std::make_tuple(t.ports.bucket_count(), t.paths.bucket_count(), t.definitions.bucket_count()), buckets);
}

}  // namespace
}  // namespace velmora
