// The fog table, and a texel fogged without one, against the reference
// renderer's fog formula, for every byte and weights at and beyond every
// edge; the x86 build fills the table with AVX-512 where the processor has
// it and SSE2 elsewhere, other machines with the plain loop, and all must
// give these answers. AVX2 fogs texels in float lanes without the table,
// held to the same answers.
#include "reference_renderer.h"
#include "render/fog.h"
#include "render/rendering_internal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace gc {
namespace {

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
        const uint8_t byte = static_cast<uint8_t>(channel);
        const uint8_t expected = reference::shade_channel(byte, c.t);
        ASSERT_EQ(table.level[channel], expected) << "channel " << channel;
        ASSERT_EQ(fog_channel(byte, c.t), expected) << "channel " << channel;
    }
    EXPECT_EQ(fog_table_is_white(table), c.white);
}

// Each byte in each of the four channels, the others holding other bytes,
// so a channel taken from the wrong lane shows too.
TEST_P(FogTableOf, OneTexelWithoutATableFollowsTheFormula) {
    const WeightCase &c = GetParam();
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = [byte](int k) { return static_cast<uint8_t>((byte + 67 * k) & 0xff); };
        const Colour texel{b(0), b(1), b(2), b(3)};
        const Colour expected{reference::shade_channel(texel.r, c.t), reference::shade_channel(texel.g, c.t),
                              reference::shade_channel(texel.b, c.t), reference::shade_channel(texel.a, c.t)};
        ASSERT_EQ(fog_texel(texel, c.t), expected) << "byte " << byte;
    }
}

// Every byte in every channel again, fogged many texels at a time: counts
// of whole fours and with one to three over, each texel's lanes apart from
// its neighbours', and nothing written past the count.
TEST_P(FogTableOf, TexelsFoggedTogetherFollowTheFormula) {
    const WeightCase &c = GetParam();
    std::vector<Colour> texels(256 + 3);
    for (int i = 0; i < static_cast<int>(texels.size()); ++i) {
        const auto b = [i](int k) { return static_cast<uint8_t>((i + 67 * k) & 0xff); };
        texels[i] = Colour{b(0), b(1), b(2), b(3)};
    }
    for (const int count : {259, 258, 257, 256, 3, 1, 0}) {
        constexpr Colour UNTOUCHED{1, 2, 3, 4};
        std::vector<Colour> shades(texels.size() + 1, UNTOUCHED);
        fog_texels(texels.data(), count, c.t, shades.data());
        for (int i = 0; i < count; ++i) {
            const Colour &texel = texels[i];
            const Colour expected{reference::shade_channel(texel.r, c.t), reference::shade_channel(texel.g, c.t),
                                  reference::shade_channel(texel.b, c.t), reference::shade_channel(texel.a, c.t)};
            ASSERT_EQ(shades[i], expected) << "texel " << i << " of " << count;
        }
        for (int i = count; i < static_cast<int>(shades.size()); ++i) {
            ASSERT_EQ(shades[i], UNTOUCHED) << "written past " << count << " at " << i;
        }
    }
}

constexpr float INF = std::numeric_limits<float>::infinity();

const auto WEIGHTS = testing::Values(
    WeightCase{0.0f, false, "no fog: every byte stays"}, WeightCase{-0.0f, false, "negative zero"},
    WeightCase{FLT_MIN / 4, false, "a subnormal weight"}, WeightCase{0.05f, false, "the distance of a near wall"},
    WeightCase{0.5f, false, "half-way: 100 gives 177"},
    WeightCase{0.99999994f, false, "just below 1: 0 stays below 255"},
    WeightCase{1.0f, true, "at the fog distance everything is white"},
    WeightCase{1.5f, true, "beyond it the levels overshoot into the clamp"},
    WeightCase{-0.25f, false, "a negative weight darkens"},
    WeightCase{-1e30f, false, "a huge negative one clamps at 0"}, WeightCase{FLT_MAX, true, "the largest float"},
    WeightCase{INF, true, "infinity: 255 * 0 * inf is NaN, taken as white"}, WeightCase{-INF, false, "minus infinity"},
    WeightCase{std::numeric_limits<float>::quiet_NaN(), true, "NaN"});

INSTANTIATE_TEST_SUITE_P(Weights, FogTableOf, WEIGHTS);

#if defined(__x86_64__)
// Texels that put every byte in every channel, with its neighbours in the
// others, so a lane mixed up with another or a byte fogged as its
// neighbour shows.
std::vector<Colour> every_byte_in_every_channel() {
    std::vector<Colour> texels;
    for (int c = 0; c < 256; ++c) {
        const auto byte = [c](int offset) { return static_cast<uint8_t>((c + offset) & 255); };
        texels.push_back(Colour{byte(0), byte(64), byte(128), byte(192)});
        texels.push_back(Colour{byte(1), byte(0), byte(255), byte(3)});
    }
    return texels;
}

void expect_lanes_follow_the_formula(float t) {
    const std::vector<Colour> texels = every_byte_in_every_channel();
    // From an odd offset to an odd end: the last few texels take the masked
    // lanes, and the texels past the end must stay as they were.
    constexpr int32_t FROM = 3;
    const auto count = static_cast<int32_t>(texels.size()) - FROM - 5;
    std::vector<Colour> fogged_texels = texels;
    fog_eights(fogged_texels.data() + FROM, count, t);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        const Colour &texel = texels[i];
        const bool inside = i >= FROM && i < static_cast<std::size_t>(FROM + count);
        const Colour expected = inside
                                    ? Colour{reference::shade_channel(texel.r, t), reference::shade_channel(texel.g, t),
                                             reference::shade_channel(texel.b, t), reference::shade_channel(texel.a, t)}
                                    : texel;
        ASSERT_EQ(fogged_texels[i], expected) << "weight " << t << ", texel " << i;
    }
}

class FogInLanesOf : public testing::TestWithParam<WeightCase> {};

TEST_P(FogInLanesOf, EveryByteFollowsTheFormula) {
    if (!has_instructions(Instructions::AVX2)) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    expect_lanes_follow_the_formula(GetParam().t);
}

INSTANTIATE_TEST_SUITE_P(Weights, FogInLanesOf, WEIGHTS);

// The lanes form c / 255 from c's bits, and every later operation 2^31
// times larger than the formula's: weights of every size, spread over the
// binades, catch a level that rounds otherwise.
TEST(FogInLanes, WeightsOfEveryBinadeFollowTheFormula) {
    if (!has_instructions(Instructions::AVX2)) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    for (uint32_t bits = 0; bits < 0x7f800000U; bits += 0x00e01000U) {
        float t;
        std::memcpy(&t, &bits, sizeof t);
        expect_lanes_follow_the_formula(t);
        expect_lanes_follow_the_formula(-t);
    }
    for (int i = 0; i <= 3000; ++i) {
        expect_lanes_follow_the_formula(static_cast<float>(i) / 3000.0f);
    }
}
#endif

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
