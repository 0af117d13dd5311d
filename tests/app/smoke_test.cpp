/*
 * Pins scale_ratio to exact doubles, with no tolerance: HO 87, N 160, Z 220.
 */
#include <gtest/gtest.h>

#include "model/scale.hpp"

TEST(Scale, RatiosOfTheThreeScales) {
    EXPECT_EQ(velmora::scale_ratio(velmora::Scale::HO), 87.0);
    EXPECT_EQ(velmora::scale_ratio(velmora::Scale::N), 160.0);
    EXPECT_EQ(velmora::scale_ratio(velmora::Scale::Z), 220.0);
}
