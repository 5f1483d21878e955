// Distance fog towards white, shared by the three render passes. A texel seen
// at distance d has each channel c (alpha included) moved towards 255 by the
// weight t = d / 30, in single precision:
//   (c / 255 + (1 - c / 255) * t) * 255, truncated and clamped to a byte.
// t is not clamped, so a weight above 1 overshoots into the clamp. A weight
// shared by many texels (a floor row, a wall stripe, a sprite) is turned into
// a table of the 256 answers once.
#pragma once

#include "core/records.h"

#include <cstdint>

namespace gc {

// distance / 30 in double precision, narrowed to float.
float fog_weight(double distance);

// One channel through the formula. Under an infinite weight a channel already
// at 255 gives 0 * inf = NaN; fog that strong makes everything white, so NaN
// answers 255.
uint8_t fog_channel(uint8_t channel, float t);

struct FogTable {
    uint8_t level[256]; // level[c] = fog_channel(c, t)
    float weight;       // t, for paths that fog in float lanes rather than look up
};

void fill_fog_table(FogTable &table, float t);

// The table of the weight last asked for, kept while the same weight comes
// again: a wall faced squarely has one distance over many columns.
struct FogCache {
    uint32_t weight_bits;
    bool filled;
    FogTable table;
};

// Whether every byte fogs to 255: the table's texels all come out white.
bool fog_table_is_white(const FogTable &table);

// c / 255 and 1 - c / 255 for every byte c, as fog_channel forms them.
struct ChannelFractions {
    float value[256];
    float rest[256];
};

constexpr ChannelFractions make_channel_fractions() {
    ChannelFractions fractions{};
    for (int c = 0; c < 256; ++c) {
        fractions.value[c] = static_cast<float>(c) / 255.0f;
        fractions.rest[c] = 1.0f - fractions.value[c];
    }
    return fractions;
}

inline constexpr ChannelFractions CHANNEL_FRACTIONS = make_channel_fractions();

inline Colour fogged(const FogTable &table, Colour texel) {
    return {table.level[texel.r], table.level[texel.g], table.level[texel.b], table.level[texel.a]};
}

} // namespace gc
