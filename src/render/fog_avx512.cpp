// The fog table on AVX-512; fog.cpp holds the fog and its portable table.
#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cstring>

#if defined(__x86_64__)
namespace gc {

namespace {

using F32x16 = float __attribute__((vector_size(64)));
using I32x16 = int32_t __attribute__((vector_size(64)));
using U8x16 = uint8_t __attribute__((vector_size(16)));

} // namespace

// The levels, clamped to a byte, are narrowed unchanged.
__attribute__((target("avx512f"))) void fill_fog_sixteens(FogTable &table, float t) {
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

} // namespace gc
#endif
