// The sprite pass's rows on AVX2; sprites.cpp holds the pass and its
// portable rows.
#include "render/sprite_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace gc {

// Eight pixels a step, each lane's bit of the word choosing between the
// shade and the pixel already there.
__attribute__((target("avx2"))) void lay_word_eights(const uint32_t *spread, int32_t w, uint64_t bits,
                                                     Colour *pixel_row) {
    const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    // From the eight holding the first pixel to those past the last.
    const int32_t skipped = __builtin_ctzll(bits) & ~7;
    const int32_t from = w * 64 + skipped;
    const int32_t end = w * 64 + 64 - (__builtin_clzll(bits) & ~7);
    const int32_t to = end < VIEW_WIDTH ? end : VIEW_WIDTH;
    bits >>= skipped;
    for (int32_t x = from; x < to; x += 8, bits >>= 8) {
        const __m256i eight = _mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(bits & 255)), lane_bits);
        const __m256i cover = _mm256_cmpeq_epi32(eight, lane_bits);
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixel_row + x));
        const __m256i shade = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(spread + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pixel_row + x), _mm256_blendv_epi8(old, shade, cover));
    }
}

} // namespace gc
#endif
