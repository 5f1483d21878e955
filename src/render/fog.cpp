#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cmath>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gc {

namespace {

constexpr double FOG_DISTANCE = 30.0;

} // namespace

float fog_weight(double distance) { return static_cast<float>(distance / FOG_DISTANCE); }

uint8_t fog_channel(uint8_t channel, float t) {
    const float c = static_cast<float>(channel) / 255.0f;
    const float shaded = (c + (1.0f - c) * t) * 255.0f;
    if (!(shaded < 255.0f)) {
        return 255;
    }
    if (!(shaded > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<int>(shaded));
}

void fill_fog_table(FogTable &table, float t) { fill_fog_table(table, t, chosen_instructions()); }

void fill_fog_table(FogTable &table, float t, [[maybe_unused]] Instructions instructions) {
    table.weight = t;
    if (!std::isfinite(t)) {
        for (int c = 0; c < 256; ++c) {
            table.level[c] = fog_channel(static_cast<uint8_t>(c), t);
        }
        return;
    }
    // A finite weight gives no NaN, so clamping and truncating in this order
    // matches fog_channel.
#if defined(__x86_64__)
    if (usable(instructions) == Instructions::AVX512) {
        fill_fog_sixteens(table, t);
        return;
    }
    if (usable(instructions) == Instructions::AVX2) {
        fill_fog_eights(table, t);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    // WebAssembly's own lanes: emscripten's SSE2 conversion checks every
    // lane for a value out of range, one at a time, where these levels,
    // clamped to a byte, need no check. pmin and pmax answer exactly the
    // comparisons below.
    const v128_t weight = wasm_f32x4_splat(t);
    const v128_t top = wasm_f32x4_splat(255.0f);
    const v128_t bottom = wasm_f32x4_splat(0.0f);
    const auto four_levels = [&](int c) {
        const v128_t value = wasm_v128_load(CHANNEL_FRACTIONS.value + c);
        const v128_t rest = wasm_v128_load(CHANNEL_FRACTIONS.rest + c);
        const v128_t shaded = wasm_f32x4_mul(wasm_f32x4_add(value, wasm_f32x4_mul(rest, weight)), top);
        return wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_pmax(bottom, wasm_f32x4_pmin(top, shaded)));
    };
    for (int c = 0; c < 256; c += 16) {
        const v128_t bytes = wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(four_levels(c), four_levels(c + 4)),
                                                     wasm_i16x8_narrow_i32x4(four_levels(c + 8), four_levels(c + 12)));
        wasm_v128_store(table.level + c, bytes);
    }
#elif defined(__SSE2__)
    // A table is filled for every floor row of every frame. minps and maxps
    // answer exactly the comparisons below, and levels already clamped to a
    // byte pass the saturating packs unchanged.
    const __m128 weight = _mm_set1_ps(t);
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 bottom = _mm_setzero_ps();
    // Four levels at once, written out four times: left as a loop, the
    // compiler keeps the levels in memory and the table costs half again.
    const auto four_levels = [&](int c) {
        const __m128 value = _mm_loadu_ps(CHANNEL_FRACTIONS.value + c);
        const __m128 rest = _mm_loadu_ps(CHANNEL_FRACTIONS.rest + c);
        const __m128 shaded = _mm_mul_ps(_mm_add_ps(value, _mm_mul_ps(rest, weight)), top);
        return _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(shaded, top), bottom));
    };
    for (int c = 0; c < 256; c += 16) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four_levels(c), four_levels(c + 4)),
                                               _mm_packs_epi32(four_levels(c + 8), four_levels(c + 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(table.level + c), bytes);
    }
#else
    for (int c = 0; c < 256; ++c) {
        float shaded = (CHANNEL_FRACTIONS.value[c] + CHANNEL_FRACTIONS.rest[c] * t) * 255.0f;
        shaded = shaded < 255.0f ? shaded : 255.0f;
        shaded = shaded > 0.0f ? shaded : 0.0f;
        table.level[c] = static_cast<uint8_t>(static_cast<int>(shaded));
    }
#endif
}

void fog_texels(const Colour *texels, int32_t count, float t, Colour *shades) {
    int32_t i = 0;
    // fog_texel's operations on four texels' channels at once, in its order,
    // so NaN comes out white as there.
#if defined(__wasm_simd128__)
    const v128_t top = wasm_f32x4_splat(255.0f);
    const v128_t one = wasm_f32x4_splat(1.0f);
    const v128_t weight = wasm_f32x4_splat(t);
    const v128_t bottom = wasm_f32x4_splat(0.0f);
    const auto four_levels = [&](v128_t channels) {
        const v128_t c = wasm_f32x4_div(wasm_f32x4_convert_i32x4(channels), top);
        const v128_t shaded = wasm_f32x4_mul(wasm_f32x4_add(c, wasm_f32x4_mul(wasm_f32x4_sub(one, c), weight)), top);
        return wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_pmax(bottom, wasm_f32x4_pmin(top, shaded)));
    };
    for (; i + 4 <= count; i += 4) {
        const v128_t bytes = wasm_v128_load(texels + i);
        const v128_t low = wasm_u16x8_extend_low_u8x16(bytes);
        const v128_t high = wasm_u16x8_extend_high_u8x16(bytes);
        const v128_t levels =
            wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(four_levels(wasm_u32x4_extend_low_u16x8(low)),
                                                            four_levels(wasm_u32x4_extend_high_u16x8(low))),
                                    wasm_i16x8_narrow_i32x4(four_levels(wasm_u32x4_extend_low_u16x8(high)),
                                                            four_levels(wasm_u32x4_extend_high_u16x8(high))));
        wasm_v128_store(shades + i, levels);
    }
#elif defined(__SSE2__)
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 weight = _mm_set1_ps(t);
    const __m128i zero = _mm_setzero_si128();
    const auto four_levels = [&](__m128i channels) {
        const __m128 c = _mm_div_ps(_mm_cvtepi32_ps(channels), top);
        const __m128 shaded = _mm_mul_ps(_mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(one, c), weight)), top);
        return _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(shaded, top), _mm_setzero_ps()));
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(texels + i));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        const __m128i levels = _mm_packus_epi16(
            _mm_packs_epi32(four_levels(_mm_unpacklo_epi16(low, zero)), four_levels(_mm_unpackhi_epi16(low, zero))),
            _mm_packs_epi32(four_levels(_mm_unpacklo_epi16(high, zero)), four_levels(_mm_unpackhi_epi16(high, zero))));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(shades + i), levels);
    }
#endif
    for (; i < count; ++i) {
        shades[i] = fog_texel(texels[i], t);
    }
}

const FogTable &cached_fog_table(FogCache &cache, float t, Instructions instructions) {
    uint32_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    if (!cache.filled || cache.weight_bits != bits) {
        fill_fog_table(cache.table, t, instructions);
        cache.weight_bits = bits;
        cache.filled = true;
    }
    return cache.table;
}

bool fog_table_is_white(const FogTable &table) {
    // Eight levels a word: a floor row asks this of every table it fills.
    uint64_t all = ~uint64_t{0};
    for (int c = 0; c < 256; c += 8) {
        uint64_t eight;
        std::memcpy(&eight, table.level + c, sizeof eight);
        all &= eight;
    }
    return all == ~uint64_t{0};
}

} // namespace gc
