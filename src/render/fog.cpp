#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gc {

namespace {

constexpr double FOG_DISTANCE = 30.0;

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

constexpr ChannelFractions CHANNEL_FRACTIONS = make_channel_fractions();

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

namespace {

#if defined(__x86_64__)
using F32x16 = float __attribute__((vector_size(64)));
using I32x16 = int32_t __attribute__((vector_size(64)));
using U8x16 = uint8_t __attribute__((vector_size(16)));

// Sixteen levels at a time in AVX-512's lanes: the same float operations as
// below, and the levels, clamped to a byte, narrowed unchanged.
__attribute__((target("avx512f"))) void fill_sixteens(FogTable &table, float t) {
    const F32x16 top = F32x16{} + 255.0f;
    const F32x16 bottom = F32x16{};
    for (int c = 0; c < 256; c += 16) {
        F32x16 value;
        F32x16 rest;
        std::memcpy(&value, CHANNEL_FRACTIONS.value + c, sizeof value);
        std::memcpy(&rest, CHANNEL_FRACTIONS.rest + c, sizeof rest);
        F32x16 shaded = (value + rest * t) * 255.0f;
        shaded = shaded < top ? shaded : top;
        shaded = shaded > bottom ? shaded : bottom;
        const U8x16 levels = __builtin_convertvector(__builtin_convertvector(shaded, I32x16), U8x16);
        std::memcpy(table.level + c, &levels, sizeof levels);
    }
}
#endif

} // namespace

void fill_fog_table(FogTable &table, float t) { fill_fog_table(table, t, chosen_instructions()); }

void fill_fog_table(FogTable &table, float t, [[maybe_unused]] Instructions instructions) {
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
        fill_sixteens(table, t);
        return;
    }
#endif
#ifdef __SSE2__
    // A table is filled for every floor row of every frame. minps and maxps
    // answer exactly the comparisons below, and levels already clamped to a
    // byte pass the saturating packs unchanged.
    const __m128 weight = _mm_set1_ps(t);
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 bottom = _mm_setzero_ps();
    for (int c = 0; c < 256; c += 16) {
        __m128i levels[4];
        for (int i = 0; i < 4; ++i) {
            const __m128 value = _mm_loadu_ps(CHANNEL_FRACTIONS.value + c + 4 * i);
            const __m128 rest = _mm_loadu_ps(CHANNEL_FRACTIONS.rest + c + 4 * i);
            const __m128 shaded = _mm_mul_ps(_mm_add_ps(value, _mm_mul_ps(rest, weight)), top);
            levels[i] = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(shaded, top), bottom));
        }
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(levels[0], levels[1]), _mm_packs_epi32(levels[2], levels[3]));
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
    unsigned all = 255;
    for (uint8_t level : table.level) {
        all &= level;
    }
    return all == 255;
}

} // namespace gc
