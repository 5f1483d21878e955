// Distance fog towards white, shared by the three render passes. A texel seen
// at distance d has each channel c (alpha included) moved towards 255 by the
// weight t = d / 30, in single precision:
//   (c / 255 + (1 - c / 255) * t) * 255, truncated and clamped to a byte.
// t is not clamped, so a weight above 1 overshoots into the clamp. A weight
// shared by many texels (a floor row, a wall stripe, a sprite) is turned into
// a table of the 256 answers once; a few texels are fogged alone, a channel
// a lane.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One texel fogged by weight t without a table, its four channels in four
// lanes through fog_channel's float operations: for a row that shows fewer
// texels than a table has levels. The lanes' min and max answer NaN as
// fog_channel does (white), so any weight gives fog_channel's bytes.
inline Colour fog_texel(Colour texel, float t) {
#if defined(__wasm_simd128__) || defined(__SSE2__)
    uint32_t bits;
    std::memcpy(&bits, &texel, sizeof bits);
#endif
#if defined(__wasm_simd128__)
    const v128_t top = wasm_f32x4_splat(255.0f);
    const v128_t channels =
        wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(wasm_i32x4_make(static_cast<int32_t>(bits), 0, 0, 0)));
    const v128_t c = wasm_f32x4_div(wasm_f32x4_convert_i32x4(channels), top);
    const v128_t shaded = wasm_f32x4_mul(
        wasm_f32x4_add(c, wasm_f32x4_mul(wasm_f32x4_sub(wasm_f32x4_splat(1.0f), c), wasm_f32x4_splat(t))), top);
    const v128_t levels =
        wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_pmax(wasm_f32x4_splat(0.0f), wasm_f32x4_pmin(top, shaded)));
    const v128_t narrow = wasm_i16x8_narrow_i32x4(levels, levels);
    bits = static_cast<uint32_t>(wasm_i32x4_extract_lane(wasm_u8x16_narrow_i16x8(narrow, narrow), 0));
#elif defined(__SSE2__)
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128i zero = _mm_setzero_si128();
    const __m128i channels =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), zero), zero);
    const __m128 c = _mm_div_ps(_mm_cvtepi32_ps(channels), top);
    const __m128 shaded = _mm_mul_ps(_mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), c), _mm_set1_ps(t))), top);
    const __m128i levels = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(shaded, top), _mm_setzero_ps()));
    const __m128i narrow = _mm_packs_epi32(levels, levels);
    bits = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow)));
#else
    return {fog_channel(texel.r, t), fog_channel(texel.g, t), fog_channel(texel.b, t), fog_channel(texel.a, t)};
#endif
#if defined(__wasm_simd128__) || defined(__SSE2__)
    Colour shade;
    std::memcpy(&shade, &bits, sizeof shade);
    return shade;
#endif
}

// `count` texels fogged by weight t into `shades`, each as fog_texel fogs
// it, four texels at a time where there are lanes for their sixteen channels:
// the texels a floor row sees along one line of its texture.
void fog_texels(const Colour *texels, int32_t count, float t, Colour *shades);

} // namespace gc
