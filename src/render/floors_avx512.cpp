// The floor pass's rows on AVX-512 (F, BW and VBMI); floors.cpp holds the
// pass and its portable rows.
#include "render/floor_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace gc {

namespace {

// Sixteen pixels at a time, straight from the codes of the two axes: their
// texel indices, the texels gathered, and every byte put through the fog
// table by two byte permutes of 128 entries each (AVX-512 VBMI), the table's
// upper half picked by the byte's top bit. The lanes past the end are masked
// off and never read. Answers what the baseline's indices and shade_pixels do.
using U32x16 = uint32_t __attribute__((vector_size(64)));

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) U32x16 sixteen_codes(const RowCodes &codes, int32_t x,
                                                                            __mmask16 lanes) {
    if (codes.constant) {
        return U32x16{} + codes.codes[0];
    }
    return reinterpret_cast<U32x16>(_mm512_maskz_loadu_epi32(lanes, codes.codes + x));
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
shade_by_permutes(const FastFloor &fast, const FogTable &fog, const RowCodes &codes_x, const RowCodes &codes_y,
                  int32_t from, int32_t end, Colour *line) {
    const __m512i table0 = _mm512_loadu_si512(fog.level);
    const __m512i table1 = _mm512_loadu_si512(fog.level + 64);
    const __m512i table2 = _mm512_loadu_si512(fog.level + 128);
    const __m512i table3 = _mm512_loadu_si512(fog.level + 192);
    const uint32_t mask_x = (uint32_t{1} << fast.width_log2) - 1;
    const uint32_t mask_y = (uint32_t{1} << fast.height_log2) - 1;
    const bool one_texture = fast.texels[0] == fast.texels[1];
    for (int32_t x = from; x < end; x += 16) {
        const __mmask16 lanes = end - x >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1U << (end - x)) - 1);
        const U32x16 cx = sixteen_codes(codes_x, x, lanes);
        const U32x16 cy = sixteen_codes(codes_y, x, lanes);
        const __m512i index = reinterpret_cast<__m512i>(((cy & mask_y) << fast.width_log2) | (cx & mask_x));
        __m512i texels;
        if (one_texture) {
            texels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, index, fast.texels[0], 4);
        } else {
            const U32x16 parity = ((cx >> fast.width_log2) | (cy >> fast.height_log2)) & 1;
            const __mmask16 odd =
                _mm512_mask_test_epi32_mask(lanes, reinterpret_cast<__m512i>(parity), _mm512_set1_epi32(1));
            texels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), odd, index, fast.texels[0], 4);
            texels = _mm512_mask_i32gather_epi32(texels, lanes & ~odd, index, fast.texels[1], 4);
        }
        const __m512i low = _mm512_permutex2var_epi8(table0, texels, table1);
        const __m512i high = _mm512_permutex2var_epi8(table2, texels, table3);
        const __m512i shaded = _mm512_mask_blend_epi8(_mm512_movepi8_mask(texels), low, high);
        _mm512_mask_storeu_epi32(line + x, lanes, shaded);
    }
}

} // namespace gc
#endif
