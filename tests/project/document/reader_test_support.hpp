#pragma once

// A table row of a reader test: the JSON text and either the error the reader must give or an
// empty text when the reader must accept the value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_reader.hpp"

namespace velmora::testing_support {

// Parses with the program's own tokenizer, so number kinds and member order are those a
// document read from a file has.
inline nlohmann::json parse(std::string_view text) {
    auto value = parse_json(text);
    EXPECT_TRUE(value) << (value ? "" : value.error().to_string());
    return value ? std::move(*value) : nlohmann::json();
}

struct ErrorCase {
    std::string text;
    std::string error;  // empty: accepted
};

// Runs `reader` on every row and checks acceptance or the exact error.
template <class Reader>
void check_errors(const std::vector<ErrorCase>& cases, Reader&& reader) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = reader(parse(c.text));
        if (c.error.empty()) {
            EXPECT_TRUE(result) << result.error();
        } else if (result) {
            ADD_FAILURE() << "accepted; expected: " << c.error;
        } else {
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

}  // namespace velmora::testing_support
