// The sprite pass's rows on AVX-512 (F, BW and VBMI); sprites.cpp holds the
// pass and its portable rows.
#include "render/sprite_rows.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

namespace gc {

namespace {

// The AVX-512 form of shade_line and blend_line, sixteen columns at a time:
// each column's texel gathered and fogged by byte permutes, and its cover
// kept as a lane mask, so laying a line over a row is one masked store per
// sixteen pixels. Texel indices are 32-bit lanes, so a texel row past the
// last one plus a row must stay below 2^31.
struct WideLine {
    uint32_t shades[VIEW_WIDTH + 16];
    __mmask16 covers[VIEW_WIDTH / 16 + 1];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void shade_wide_line(const int32_t *texel_column, int64_t width,
                                                                            const TextureView &tex, const FogTable &fog,
                                                                            int64_t row_start, WideLine &line) {
    const __m512i table0 = _mm512_loadu_si512(fog.level);
    const __m512i table1 = _mm512_loadu_si512(fog.level + 64);
    const __m512i table2 = _mm512_loadu_si512(fog.level + 128);
    const __m512i table3 = _mm512_loadu_si512(fog.level + 192);
    const __m512i start = _mm512_set1_epi32(static_cast<int32_t>(row_start));
    const __m512i count = _mm512_set1_epi32(static_cast<int32_t>(texel_count(tex)));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xff000000U));
    for (int64_t j = 0; j < width; j += 16) {
        const __mmask16 lanes =
            width - j >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1U << static_cast<int>(width - j)) - 1);
        const __m512i column = _mm512_maskz_loadu_epi32(lanes, texel_column + j);
        const __mmask16 drawn = _mm512_mask_cmpge_epi32_mask(lanes, column, _mm512_setzero_si512());
        const __m512i at = _mm512_add_epi32(start, column);
        const __mmask16 inside = _mm512_mask_cmplt_epi32_mask(drawn, at, count);
        if (inside == 0) {
            _mm512_storeu_si512(line.shades + j, _mm512_setzero_si512());
            line.covers[j / 16] = 0;
            continue;
        }
        // Texel columns rise from left to right, so sixteen neighbouring
        // columns mostly show texels within sixteen of the first one: those
        // are loaded in one go (the lanes past the texture masked off) and
        // permuted into place; wider spans are gathered.
        const int32_t first = texel_column[j + __builtin_ctz(inside)];
        const int32_t last = texel_column[j + 31 - __builtin_clz(static_cast<uint32_t>(inside))];
        __m512i texels;
        if (last - first < 16) {
            const int64_t base = row_start + first;
            const int64_t available = texel_count(tex) - base;
            const __mmask16 loaded =
                available >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1U << available) - 1);
            const __m512i near = _mm512_maskz_loadu_epi32(loaded, tex.texels + base);
            texels = _mm512_maskz_permutexvar_epi32(inside, _mm512_sub_epi32(column, _mm512_set1_epi32(first)), near);
        } else {
            texels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, at, tex.texels, 4);
        }
        const __m512i low = _mm512_permutex2var_epi8(table0, texels, table1);
        const __m512i high = _mm512_permutex2var_epi8(table2, texels, table3);
        _mm512_storeu_si512(line.shades + j, _mm512_mask_blend_epi8(_mm512_movepi8_mask(texels), low, high));
        line.covers[j / 16] = _mm512_mask_test_epi32_mask(inside, texels, alpha);
    }
}

__attribute__((target("avx512f"))) void blend_wide_line(const WideLine &line, int64_t width, Colour *row) {
    for (int64_t j = 0; j < width; j += 16) {
        _mm512_mask_storeu_epi32(row + j, line.covers[j / 16], _mm512_loadu_si512(line.shades + j));
    }
}

} // namespace

void draw_wide_rows(const SpriteBox &box, const ColumnRuns &runs, const TextureView &tex, const FogTable &fog,
                    const int64_t *row_start, Colour *pixels) {
    const int64_t width = runs.last + 1 - runs.first;
    int32_t texel_column[VIEW_WIDTH];
    for (int64_t j = 0; j < width; ++j) {
        const int32_t run = runs.run_of[runs.first + j];
        texel_column[j] = run == 0 ? -1 : static_cast<int32_t>(runs.texel[run]);
    }
    const int64_t count = texel_count(tex);
    WideLine line;
    int64_t line_row_start = NOT_DRAWN;
    for (int64_t y = box.start_y; y < box.end_y; ++y) {
        // A row that starts past the texels draws nothing; the others index
        // within 32 bits.
        if (row_start[y] == NOT_DRAWN || row_start[y] >= count) {
            continue;
        }
        if (row_start[y] != line_row_start) {
            line_row_start = row_start[y];
            shade_wide_line(texel_column, width, tex, fog, line_row_start, line);
        }
        blend_wide_line(line, width, pixels + y * VIEW_WIDTH + runs.first);
    }
}

} // namespace gc
#endif
