// The fog on AVX2, in float lanes; fog.cpp holds the fog and its portable
// table.
#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

namespace gc {

namespace {

// AVX2 has no byte permute over 256 entries, so a texel is not looked up in
// a table but fogged by fog_channel's own float operations, eight channels a
// register. Its first one, c / 255, is no single operation either (a
// division costs more than the rest, and c times the reciprocal misses c /
// 255 in half the bytes), but it is exact in integers: in binary, c / 255 is
// c's eight bits repeated without end. Their first 32 are c * 0x01010101,
// which a byte shuffle makes; below its last bit the repetition goes on
// and is never all zeros, so the bits shifted down by one with the lowest
// set (a sticky bit) round to the float of c / 255 * 2^31 as the endless
// repetition does, for every byte of 4 and more. Bytes 0 to 3 come out
// short of bits for that: their levels are made once from their exact
// fractions and put in by a byte shuffle.
//
// Every value then stays 2^31 times fog_channel's, which scaling by a power
// of two does not round: 1 - c / 255 is 2^31 - that, and the last product's
// 255 * 2^-31 brings the level back to fog_channel's scale, rounded once as
// fog_channel's product by 255 is.
constexpr float SCALE = 0x1p31f;

__attribute__((target("avx2"), always_inline)) inline __m256 scaled_fractions(__m256i repeated) {
    return _mm256_cvtepi32_ps(_mm256_or_si256(_mm256_srli_epi32(repeated, 1), _mm256_set1_epi32(1)));
}

// The levels of eight channels from their scaled fractions. Clamped by minps
// and maxps, which answer fog_channel's comparisons for a finite weight; or,
// for a weight under 2^20, whose levels stay far inside the int range, by
// the saturating packs that follow, which answer them as well: truncated,
// a level at or past 255 packs to 255, and one at or below 0 to 0.
template <bool CLAMPED>
__attribute__((target("avx2"), always_inline)) inline __m256i levels(__m256 value, __m256 weight) {
    const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(SCALE), value);
    const __m256 sum = _mm256_add_ps(value, _mm256_mul_ps(rest, weight));
    const __m256 shaded = _mm256_mul_ps(sum, _mm256_set1_ps(255.0f / SCALE));
    if constexpr (CLAMPED) {
        return _mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(shaded, _mm256_set1_ps(255.0f)), _mm256_setzero_ps()));
    }
    return _mm256_cvttps_epi32(shaded);
}

constexpr float UNCLAMPED_WEIGHT = 0x1p20f;

// Eight texels: register j takes the four channels of texel j in its lower
// half and of texel j + 4 in its upper one, each byte repeated over its
// lane, so the two packs put the levels back in the texels' order.
struct Spreads {
    alignas(32) uint8_t control[4][32];
};

constexpr Spreads make_spreads() {
    Spreads spreads{};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 32; ++i) {
            spreads.control[j][i] = static_cast<uint8_t>(4 * j + i % 16 / 4);
        }
    }
    return spreads;
}

constexpr Spreads SPREADS = make_spreads();

template <bool CLAMPED>
__attribute__((target("avx2"), always_inline)) inline __m256i spread_levels(__m256i texels, __m256 weight, int j) {
    const __m256i spread = _mm256_load_si256(reinterpret_cast<const __m256i *>(SPREADS.control[j]));
    return levels<CLAMPED>(scaled_fractions(_mm256_shuffle_epi8(texels, spread)), weight);
}

// The levels of bytes 0 to 3 in the first four bytes of each half.
__attribute__((target("avx2"), always_inline)) inline __m256i smallest_levels(__m256 weight) {
    const __m256 smallest = _mm256_setr_ps(CHANNEL_FRACTIONS.value[0] * SCALE, CHANNEL_FRACTIONS.value[1] * SCALE,
                                           CHANNEL_FRACTIONS.value[2] * SCALE, CHANNEL_FRACTIONS.value[3] * SCALE,
                                           CHANNEL_FRACTIONS.value[0] * SCALE, CHANNEL_FRACTIONS.value[1] * SCALE,
                                           CHANNEL_FRACTIONS.value[2] * SCALE, CHANNEL_FRACTIONS.value[3] * SCALE);
    const __m256i words = _mm256_packs_epi32(levels<true>(smallest, weight), _mm256_setzero_si256());
    return _mm256_packus_epi16(words, _mm256_setzero_si256());
}

template <bool CLAMPED>
__attribute__((target("avx2"), always_inline)) inline __m256i fog_eight(__m256i texels, __m256 weight,
                                                                        __m256i smallest) {
    const __m256i shaded = _mm256_packus_epi16(
        _mm256_packs_epi32(spread_levels<CLAMPED>(texels, weight, 0), spread_levels<CLAMPED>(texels, weight, 1)),
        _mm256_packs_epi32(spread_levels<CLAMPED>(texels, weight, 2), spread_levels<CLAMPED>(texels, weight, 3)));
    const __m256i small = _mm256_cmpeq_epi8(_mm256_min_epu8(texels, _mm256_set1_epi8(3)), texels);
    return _mm256_blendv_epi8(shaded, _mm256_shuffle_epi8(smallest, texels), small);
}

template <bool CLAMPED>
__attribute__((target("avx2"), always_inline)) inline void fog_run(Colour *texels, int32_t count, float t) {
    const __m256 weight = _mm256_set1_ps(t);
    const __m256i smallest = smallest_levels(weight);
    auto *at = reinterpret_cast<__m256i *>(texels);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8, ++at) {
        _mm256_storeu_si256(at, fog_eight<CLAMPED>(_mm256_loadu_si256(at), weight, smallest));
    }
    if (x < count) {
        const __m256i lanes =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(count - x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        auto *rest = reinterpret_cast<int *>(at);
        _mm256_maskstore_epi32(rest, lanes, fog_eight<CLAMPED>(_mm256_maskload_epi32(rest, lanes), weight, smallest));
    }
}

} // namespace

// The levels, clamped to a byte, pass the saturating packs unchanged; the
// packs work within each half of the register, so the last permute puts
// the four groups of eight back in order.
__attribute__((target("avx2"))) void fill_fog_eights(FogTable &table, float t) {
    const __m256 weight = _mm256_set1_ps(t);
    const __m256 top = _mm256_set1_ps(255.0f);
    const __m256 bottom = _mm256_setzero_ps();
    for (int c = 0; c < 256; c += 32) {
        __m256i level[4];
        for (int i = 0; i < 4; ++i) {
            const __m256 value = _mm256_loadu_ps(CHANNEL_FRACTIONS.value + c + 8 * i);
            const __m256 rest = _mm256_loadu_ps(CHANNEL_FRACTIONS.rest + c + 8 * i);
            const __m256 shaded = _mm256_mul_ps(_mm256_add_ps(value, _mm256_mul_ps(rest, weight)), top);
            level[i] = _mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(shaded, top), bottom));
        }
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(level[0], level[1]), _mm256_packs_epi32(level[2], level[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(table.level + c),
                            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
}

__attribute__((target("avx2"))) void fog_eights(Colour *texels, int32_t count, float t) {
    if (!std::isfinite(t)) {
        // fog_channel's answer for NaN, which the lanes' clamps would not give.
        for (int32_t i = 0; i < count; ++i) {
            Colour &texel = texels[i];
            texel = {fog_channel(texel.r, t), fog_channel(texel.g, t), fog_channel(texel.b, t),
                     fog_channel(texel.a, t)};
        }
        return;
    }
    if (std::fabs(t) < UNCLAMPED_WEIGHT) {
        fog_run<false>(texels, count, t);
    } else {
        fog_run<true>(texels, count, t);
    }
}

} // namespace gc
#endif
