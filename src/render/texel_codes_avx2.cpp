// The integer stepping's inner loop on AVX2; texel_codes.cpp holds the
// stepping and its portable loop.
#include "render/rendering_internal.h"

#include <cstring>

#if defined(__x86_64__)
namespace gc {

namespace {

using U64x4 = uint64_t __attribute__((vector_size(32)));
using U32x8 = uint32_t __attribute__((vector_size(32)));

} // namespace

// Four points in one register of 64-bit lanes, twice a round so that two
// sums run side by side.
__attribute__((target("avx2"))) int64_t write_fours(uint64_t n, uint64_t step, int64_t count, int shift, uint32_t mask,
                                                    uint32_t *codes) {
    U64x4 low = {n, n + step, n + 2 * step, n + 3 * step};
    U64x4 high = low + 4 * step;
    const U64x4 stride = U64x4{} + 8 * step;
    int64_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const U32x8 eight =
            __builtin_shufflevector(__builtin_convertvector(low >> shift, U32x4),
                                    __builtin_convertvector(high >> shift, U32x4), 0, 1, 2, 3, 4, 5, 6, 7) &
            mask;
        std::memcpy(codes + j, &eight, sizeof eight);
        low += stride;
        high += stride;
    }
    return j;
}

} // namespace gc
#endif
