// The fog table on AVX2; fog.cpp holds the fog and its portable table.
#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cstring>

#if defined(__x86_64__)
namespace gc {

namespace {

using F32x8 = float __attribute__((vector_size(32)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using U8x8 = uint8_t __attribute__((vector_size(8)));

} // namespace

// The levels, clamped to a byte, are narrowed unchanged.
__attribute__((target("avx2"))) void fill_fog_eights(FogTable &table, float t) {
    const F32x8 top = F32x8{} + 255.0f;
    const F32x8 bottom = F32x8{};
    for (int c = 0; c < 256; c += 8) {
        F32x8 value;
        F32x8 rest;
        std::memcpy(&value, CHANNEL_FRACTIONS.value + c, sizeof value);
        std::memcpy(&rest, CHANNEL_FRACTIONS.rest + c, sizeof rest);
        F32x8 shaded = (value + rest * t) * 255.0f;
        shaded = shaded < top ? shaded : top;
        shaded = shaded > bottom ? shaded : bottom;
        const U8x8 levels = __builtin_convertvector(__builtin_convertvector(shaded, I32x8), U8x8);
        std::memcpy(table.level + c, &levels, sizeof levels);
    }
}

} // namespace gc
#endif
