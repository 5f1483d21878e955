// The fog table against the fog formula written out, for every byte and
// weights at and beyond every edge; the x86 build fills the table with SSE2,
// other machines with the plain loop, and both must give these answers.
#include "fog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace gc {
namespace {

// (c / 255 + (1 - c / 255) * t) * 255 in float, truncated, clamped to a byte;
// NaN (0 * inf on a white channel) counts as white.
int formula(int channel, float t) {
    const float c = static_cast<float>(channel) / 255.0f;
    const float shaded = (c + (1.0f - c) * t) * 255.0f;
    if (std::isnan(shaded) || shaded >= 255.0f) {
        return 255;
    }
    return shaded <= 0.0f ? 0 : static_cast<int>(shaded);
}

struct WeightCase {
    float t;
    bool white;
    const char *why;
};

void PrintTo(const WeightCase &c, std::ostream *os) { *os << c.why; }

class FogTableOf : public testing::TestWithParam<WeightCase> {};

TEST_P(FogTableOf, EveryByteFollowsTheFormula) {
    const WeightCase &c = GetParam();
    FogTable table;
    fill_fog_table(table, c.t);
    for (int channel = 0; channel < 256; ++channel) {
        ASSERT_EQ(table.level[channel], formula(channel, c.t)) << "channel " << channel;
        ASSERT_EQ(fog_channel(static_cast<uint8_t>(channel), c.t), formula(channel, c.t)) << "channel " << channel;
    }
    EXPECT_EQ(fog_table_is_white(table), c.white);
}

constexpr float INF = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Weights, FogTableOf,
                         testing::Values(WeightCase{0.0f, false, "no fog: every byte stays"},
                                         WeightCase{-0.0f, false, "negative zero"},
                                         WeightCase{FLT_MIN / 4, false, "a subnormal weight"},
                                         WeightCase{0.05f, false, "the distance of a near wall"},
                                         WeightCase{0.5f, false, "half-way: 100 gives 177"},
                                         WeightCase{0.99999994f, false, "just below 1: 0 stays below 255"},
                                         WeightCase{1.0f, true, "at the fog distance everything is white"},
                                         WeightCase{1.5f, true, "beyond it the levels overshoot into the clamp"},
                                         WeightCase{-0.25f, false, "a negative weight darkens"},
                                         WeightCase{-1e30f, false, "a huge negative one clamps at 0"},
                                         WeightCase{FLT_MAX, true, "the largest float"},
                                         WeightCase{INF, true, "infinity: 255 * 0 * inf is NaN, taken as white"},
                                         WeightCase{-INF, false, "minus infinity"},
                                         WeightCase{std::numeric_limits<float>::quiet_NaN(), true, "NaN"}));

TEST(FogWeight, IsTheDistanceOverThirtyNarrowedToFloat) {
    EXPECT_EQ(fog_weight(15.0), 0.5f);
    EXPECT_EQ(fog_weight(30.0), 1.0f);
    EXPECT_EQ(fog_weight(1.0), static_cast<float>(1.0 / 30.0));
    // Divided in double, then narrowed: 1e40 / 30 still fits a float, 1e41 / 30 does not.
    EXPECT_EQ(fog_weight(1e40), static_cast<float>(1e40 / 30.0));
    EXPECT_EQ(fog_weight(1e41), INF);
}

TEST(Fogged, ShadesEachChannelThroughTheTable) {
    FogTable table;
    fill_fog_table(table, 0.5f);
    const Colour shaded = fogged(table, Colour{100, 0, 255, 1});
    EXPECT_EQ(shaded, (Colour{177, 127, 255, 128}));
}

} // namespace
} // namespace gc
