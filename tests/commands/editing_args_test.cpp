/*
 * Feeds JSON values to the reader of placement links and compares either the link it yields,
 * written as text, or its error message.
 */
#include "commands/editing_args.hpp"

#include <gtest/gtest.h>

#include "commands/command_frame.hpp"
#include "project/document/track_reader.hpp"

using namespace velmora;
using nlohmann::json;

TEST(EditingArgs, PortReferenceAndPlacementLinkForms) {
    struct Case {
        json value;
        std::string expected;  // "track/port [new port]" or the error
    };
    // The port reference may be an array or an object. Wrong lengths are told apart: a reference
    // of one element is too short and three are too many, while a lone reference fails the outer
    // pair. The new port must not be negative.
    const std::vector<Case> cases = {
        {json::parse("[[3, 17], 40]"), "3/17 40"},
        {json::parse(R"([{"track": 3, "port": 17}, 40])"), "3/17 40"},
        {json::parse("[[3], 40]"), "invalid length 1, expected struct PortReference with 2 elements"},
        {json::parse("[[3, 17, 5], 40]"), "invalid length 3, expected fewer elements in array"},
        {json::parse("[[3, 17]]"), "invalid length 1, expected a tuple of size 2"},
        {json::parse("[[3, 17], -1]"), "invalid value: integer `-1`, expected u64"},
        {json::parse(R"({"a": 1})"), "invalid type: map, expected a tuple of size 2"},
    };
    for (const auto& c : cases) {
        auto link = placement_link_from_value(c.value);
        std::string got = link ? std::to_string(link->existing.track) + "/" + std::to_string(link->existing.port) + " " +
                                     std::to_string(link->port)
                               : link.error();
        EXPECT_EQ(got, c.expected) << c.value.dump();
    }
}
