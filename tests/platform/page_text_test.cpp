/*
 * Runs one text through its life for an empty, a two-byte and a 3 MiB input: copied in, grown,
 * appended to, moved and released, with the contents checked after each step.
 */
#include "platform/page_text.hpp"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(PageText, HoldsItsCopyAcrossGrowthAndMovesAndIsEmptyOnceReleased) {
    for (const std::string& original : {std::string(), std::string("{}"), std::string(3u << 20, 'x')}) {
        SCOPED_TRACE(original.size());
        auto text = PageText::copy_of(original);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->view(), original);
        EXPECT_GE(text->capacity(), original.size());

        // Growing past the room moves the text to a larger mapping; what it held stays.
        ASSERT_TRUE(text->reserve(text->capacity() + 1));
        EXPECT_EQ(text->view(), original);
        const std::size_t room = text->capacity() - text->size();
        // The byte below is written straight into the free room and counts as text only after
        // grow_into(1), so there must be room for it.
        ASSERT_GT(room, 0u);
        *text->free_room() = '!';
        text->grow_into(1);
        EXPECT_EQ(text->view(), original + "!");

        PageText moved = std::move(*text);
        EXPECT_TRUE(text->view().empty());
        EXPECT_EQ(moved.view(), original + "!");
        moved.release();
        EXPECT_TRUE(moved.view().empty());
        EXPECT_EQ(moved.capacity(), 0u);
    }
}

}  // namespace
}  // namespace velmora
