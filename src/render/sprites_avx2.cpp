// The sprite pass's rows on AVX2; sprites.cpp holds the pass and its
// portable rows.
#include "render/sprite_rows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

namespace gc {

// Eight pixels a step, each lane's cover choosing between the shade and the
// pixel already there; the last few one at a time.
__attribute__((target("avx2"))) void blend_eights(const uint32_t *shades, const uint32_t *covers, int64_t width,
                                                  Colour *row) {
    int64_t j = 0;
    for (; j + 8 <= width; j += 8) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + j));
        const __m256i shade = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(shades + j));
        const __m256i cover = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(covers + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + j), _mm256_blendv_epi8(old, shade, cover));
    }
    for (; j < width; ++j) {
        if (covers[j] != 0) {
            std::memcpy(row + j, shades + j, sizeof(Colour));
        }
    }
}

} // namespace gc
#endif
