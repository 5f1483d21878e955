// What the sprite pass's portable file and its files for wider
// instructions share: where a sprite lands, the runs of columns showing one
// texel column, and the rows each instruction set draws.
#pragma once

#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cstdint>

namespace gc {

// Texture coordinates are worked out in 1/256 steps.
inline constexpr int64_t FIXED_POINT = 256;

// The texture coordinates use 32-bit products that overflow for a sprite very
// close to the camera plane. They are formed in 64 bits, which gives the same
// answer wherever the 32-bit ones fit; a product that does not fit in 64 bits
// either marks its row or column as not drawn.
inline constexpr int64_t NOT_DRAWN = -1;

// Where a sprite lands on the view: its depth along the view direction, its
// shift down the screen, its size, its left edge and the rows and columns it
// may cover (ends exclusive).
struct SpriteBox {
    double depth;
    int64_t z_move;
    int64_t height;
    int64_t width;
    int64_t left;
    int64_t start_y;
    int64_t end_y;
    int64_t start_x;
    int64_t end_x;
};

// The pixels of a row of the view as bits, 64 columns a word.
inline constexpr int ROW_WORDS = (VIEW_WIDTH + 63) / 64;

// The sprite's drawn columns, first to last. Texel columns never decrease
// from left to right, so neighbouring columns showing the same one form
// runs: texel[r] is run r's texel column for r in 1..count, run_of[x] names
// column x's run, run 0 standing for the columns not drawn. A run is
// unbroken and lies within one word of a row's bits: its columns are the
// bits `mask[r]` of word `word[r]`, the `length[r]` columns from
// `column[r]`, and word w's runs are those from first_run[w] up to
// first_run[w + 1], their columns the bits `columns[w]`.
struct ColumnRuns {
    int64_t texel[VIEW_WIDTH + 1];
    int32_t column[VIEW_WIDTH + 1];
    int32_t length[VIEW_WIDTH + 1];
    int32_t word[VIEW_WIDTH + 1];
    uint64_t mask[VIEW_WIDTH + 1];
    int32_t first_run[ROW_WORDS + 1];
    uint64_t columns[ROW_WORDS];
    int32_t run_of[VIEW_WIDTH];
    int32_t count;
    int64_t first; // the first and last drawn columns
    int64_t last;
};

// The sprite's rows on AVX-512 (sprites_avx512.cpp), sixteen columns at a
// time: row_start[y] is the start of screen row y's texel row in the
// texture, or NOT_DRAWN. The texture's texels are indexed in 32 bits.
void draw_wide_rows(const SpriteBox &box, const ColumnRuns &runs, const TextureView &tex, const FogTable &fog,
                    const int64_t *row_start, Colour *pixels);

// The pixels `bits` (not 0) marks in word w of a row of the view take their
// shades from the same columns of `spread`, eight at a time on AVX2
// (sprites_avx2.cpp).
void lay_word_eights(const uint32_t *spread, int32_t w, uint64_t bits, Colour *pixel_row);

} // namespace gc
