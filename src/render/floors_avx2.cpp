// The floor pass's rows on AVX2; floors.cpp holds the pass and its portable
// rows.
#include "render/floor_rows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

namespace gc {

namespace {

constexpr int32_t LANES = 8;

// Eight codes of one axis from point x, the lanes past `end` zero.
__attribute__((target("avx2"))) __m256i eight_codes(const RowCodes &codes, int32_t x, __m256i lanes) {
    if (codes.constant) {
        return _mm256_set1_epi32(static_cast<int32_t>(codes.codes[0]));
    }
    return _mm256_maskload_epi32(reinterpret_cast<const int *>(codes.codes + x), lanes);
}

// Each texel is one of the palette's colours: its lane takes that colour's
// shade.
__attribute__((target("avx2"))) __m256i palette_shades(const RowShades &shades, __m256i texels) {
    __m256i shaded = _mm256_setzero_si256();
    for (int i = 0; i < shades.count; ++i) {
        const __m256i colour = _mm256_set1_epi32(static_cast<int32_t>(shades.colours[i]));
        uint32_t shade;
        std::memcpy(&shade, shades.shades + i, sizeof shade);
        shaded = _mm256_blendv_epi8(shaded, _mm256_set1_epi32(static_cast<int32_t>(shade)),
                                    _mm256_cmpeq_epi32(texels, colour));
    }
    return shaded;
}

} // namespace

// Eight pixels at a time: their texel indices from the codes, the texels
// gathered (the odd cells' texture and the others' by the parity's lane
// mask) and shaded through the palette, or stored and then fogged in float
// lanes over the whole run, as the table would (fog_eights). The lanes past the end are masked off and never
// read or written. Answers what the portable indices and shade_pixels do.
__attribute__((target("avx2"))) void shade_by_gathers(const FastFloor &fast, const FogTable &fog,
                                                      const RowShades *shades, const RowCodes &codes_x,
                                                      const RowCodes &codes_y, int32_t from, int32_t end, Colour *row) {
    const __m256i mask_x = _mm256_set1_epi32(static_cast<int32_t>((uint32_t{1} << fast.width_log2) - 1));
    const __m256i mask_y = _mm256_set1_epi32(static_cast<int32_t>((uint32_t{1} << fast.height_log2) - 1));
    const __m128i width_shift = _mm_cvtsi32_si128(fast.width_log2);
    const __m128i height_shift = _mm_cvtsi32_si128(fast.height_log2);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i lane_number = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool one_texture = fast.texels[0] == fast.texels[1];
    const auto *odd_texels = reinterpret_cast<const int *>(fast.texels[0]);
    const auto *even_texels = reinterpret_cast<const int *>(fast.texels[1]);
    for (int32_t x = from; x < end; x += LANES) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(end - x), lane_number);
        const __m256i cx = eight_codes(codes_x, x, lanes);
        const __m256i cy = eight_codes(codes_y, x, lanes);
        const __m256i index =
            _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(cy, mask_y), width_shift), _mm256_and_si256(cx, mask_x));
        __m256i texels;
        if (one_texture) {
            texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), odd_texels, index, lanes, 4);
        } else {
            const __m256i parity = _mm256_and_si256(
                _mm256_or_si256(_mm256_srl_epi32(cx, width_shift), _mm256_srl_epi32(cy, height_shift)), one);
            const __m256i odd = _mm256_and_si256(_mm256_cmpeq_epi32(parity, one), lanes);
            const __m256i even = _mm256_andnot_si256(odd, lanes);
            texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), odd_texels, index, odd, 4);
            texels = _mm256_mask_i32gather_epi32(texels, even_texels, index, even, 4);
        }
        if (shades != nullptr) {
            texels = palette_shades(*shades, texels);
        }
        _mm256_maskstore_epi32(reinterpret_cast<int *>(row + x), lanes, texels);
    }
    if (shades == nullptr) {
        fog_eights(row + from, end - from, fog.weight);
    }
}

// With one axis's code fixed, the runs are the other axis's changes, so
// they need no merge: their texel indices are made and their texels
// gathered eight at a time, fogged eight at a time (fog_eights), and last
// each run stored as two blocks of eight from its start, the part past its
// end overwritten by the next run or falling into the line's spare room.
__attribute__((target("avx2"))) bool shade_runs_by_eights(const FastFloor &fast, float t, const CodeChanges &changes_x,
                                                          const CodeChanges &changes_y, Colour *line) {
    const bool x_fixed = changes_x.count == 1;
    if (!x_fixed && changes_y.count != 1) {
        return false;
    }
    const uint32_t parity = fast.texels[0] != fast.texels[1] ? 1U : 0U;
    const IndexPart part_x{(uint32_t{1} << fast.width_log2) - 1, fast.width_log2, 0, parity};
    const IndexPart part_y{(uint32_t{1} << fast.height_log2) - 1, fast.height_log2, fast.width_log2, parity};
    const CodeChanges &runs = x_fixed ? changes_y : changes_x;
    const IndexPart &run_part = x_fixed ? part_y : part_x;
    const uint32_t fixed_part = x_fixed ? part_x.of(changes_x.code[0]) : part_y.of(changes_y.code[0]);
    const __m256i fixed = _mm256_set1_epi32(static_cast<int32_t>(fixed_part));
    const __m256i mask = _mm256_set1_epi32(static_cast<int32_t>(run_part.mask));
    const __m256i parity_bit = _mm256_set1_epi32(static_cast<int32_t>(parity));
    const __m128i place = _mm_cvtsi32_si128(run_part.place);
    const __m128i size_shift = _mm_cvtsi32_si128(run_part.size_log2);
    const __m256i lane_number = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low_bits = _mm256_set1_epi32(0x7fffffff);
    // The top bit of an index picks the odd cells' texture (texel_of), as a
    // gather's mask takes it.
    const auto *odd_texels = reinterpret_cast<const int *>(fast.texels[0]);
    const auto *even_texels = reinterpret_cast<const int *>(fast.texels[1]);
    alignas(32) Colour shades[VIEW_WIDTH + LANES];
    for (int32_t i = 0; i < runs.count; i += LANES) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(runs.count - i), lane_number);
        const __m256i code = _mm256_maskload_epi32(reinterpret_cast<const int *>(runs.code + i), lanes);
        const __m256i odd_cell = _mm256_and_si256(_mm256_srl_epi32(code, size_shift), parity_bit);
        const __m256i at = _mm256_or_si256(
            _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(code, mask), place), _mm256_slli_epi32(odd_cell, 31)),
            fixed);
        __m256i texels;
        if (parity == 0) {
            texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), even_texels, at, lanes, 4);
        } else {
            const __m256i odd = _mm256_and_si256(at, lanes);
            const __m256i even = _mm256_andnot_si256(at, lanes);
            const __m256i texel_at = _mm256_and_si256(at, low_bits);
            texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), odd_texels, texel_at, odd, 4);
            texels = _mm256_mask_i32gather_epi32(texels, even_texels, texel_at, even, 4);
        }
        _mm256_store_si256(reinterpret_cast<__m256i *>(shades + i), texels);
    }
    fog_eights(shades, runs.count, t);
    for (int32_t i = 0; i < runs.count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, shades + i, sizeof bits);
        const __m256i shade = _mm256_set1_epi32(static_cast<int32_t>(bits));
        auto *run = reinterpret_cast<__m256i *>(line + runs.at[i]);
        _mm256_storeu_si256(run, shade);
        _mm256_storeu_si256(run + 1, shade);
        for (int32_t x = runs.at[i] + 2 * LANES; x < runs.at[i + 1]; x += LANES) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x), shade);
        }
    }
    return true;
}

} // namespace gc
#endif
