// The integer stepping's inner loop on AVX-512; texel_codes.cpp holds the
// stepping and its portable loop.
#include "render/rendering_internal.h"

#include <cstring>

#if defined(__x86_64__)
namespace gc {

namespace {

using U64x8 = uint64_t __attribute__((vector_size(64)));
using U32x8 = uint32_t __attribute__((vector_size(32)));

} // namespace

__attribute__((target("avx512f"))) int64_t write_eights(uint64_t n, uint64_t step, int64_t count, int shift,
                                                        uint32_t mask, uint32_t *codes) {
    U64x8 points = {n, n + step, n + 2 * step, n + 3 * step, n + 4 * step, n + 5 * step, n + 6 * step, n + 7 * step};
    const U64x8 stride = U64x8{} + 8 * step;
    int64_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const U32x8 eight = __builtin_convertvector(points >> shift, U32x8) & mask;
        std::memcpy(codes + j, &eight, sizeof eight);
        points += stride;
    }
    return j;
}

} // namespace gc
#endif
