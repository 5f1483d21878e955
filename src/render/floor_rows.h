// What the floor pass's portable file and its files for wider instructions
// share: the open runs of its rows, the textures of the fast path, the codes
// of a row's two axes, and the row shaders each instruction set brings.
#pragma once

#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cstdint>
#include <cstring>

namespace gc {

// Which pixels of a floor row, and of the ceiling row mirrored from it, are
// shaded (floor_spans.cpp): floor row y and ceiling row 449 - y of column x
// when y >= opens_at[x], so both are shaded where either is open (the wall
// drawn afterwards covers the other). The rows are shaded from the horizon
// down and a column once open stays open, so the open columns are kept as
// bits: the columns sorted by the row they open at once a frame, each one's
// bit set when its row comes, and a row's open runs read from the bits a
// word at a time.
inline constexpr int OPEN_WORDS = (VIEW_WIDTH + 63) / 64;

struct OpenRows {
    int32_t opens_at[VIEW_WIDTH];
    int16_t in_order[VIEW_WIDTH]; // the columns by the row they open at
    int opened;                   // how many of in_order are open
    uint64_t columns[OPEN_WORDS]; // bit x % 64 of word x / 64: column x is open
};

// The open columns of one row as runs: columns start[i] up to end[i].
struct OpenRuns {
    int32_t start[VIEW_WIDTH / 2 + 1];
    int32_t end[VIEW_WIDTH / 2 + 1];
    int count;

    void open(int32_t from, int32_t to) {
        if (count > 0 && end[count - 1] == from) {
            end[count - 1] = to;
            return;
        }
        start[count] = from;
        end[count] = to;
        ++count;
    }
};

// The columns of `walls` (every column open from the horizon without them),
// sorted, none of them open yet.
void find_open_rows(const WallPlan *walls, OpenRows &open);
// Row y's runs; asked of every row in turn from the horizon down.
void find_open_runs(OpenRows &open, int y, OpenRuns &runs);
void fill_runs(Colour *row, const OpenRuns &runs, Colour colour);
// The runs' pixels of `line` into `row`.
void copy_runs(Colour *row, const Colour *line, const OpenRuns &runs);

// The fast path's textures: both floor textures (and the ceiling's when it
// is the same) one power-of-two size.
struct FastFloor {
    const Colour *texels[2]; // by floor_texture_index
    int width_log2;
    int height_log2;
    bool ceiling_is_floor; // the ceiling texture is both floor textures: its rows copy the floor's
};

// The texel of an index from the floor pass's code: texture index in the low
// bits, set top bit for the odd cells' texture.
inline Colour texel_of(const FastFloor &fast, uint32_t at) { return fast.texels[(at >> 31) ^ 1][at & 0x7fffffffU]; }

// A fast floor of one texture everywhere (the ceiling's too) made of equal
// blocks of 2^bx x 2^by texels (the game's missing image has 8 x 8) is
// shaded from a texture of one texel a block: the code of a point for a
// texture 2^(s - b) long is the code for 2^s shifted down by b (the parity
// included), so the smaller texture answers every point alike, and its rows
// change texel less often.
inline constexpr int BLOCK_TEXELS = 1024;

struct FloorBlocks {
    Colour texels[BLOCK_TEXELS];
    FastFloor fast;
    TextureView ceiling;
};

// Whether the fast floor `fast` shrinks by its blocks (then `blocks` holds
// the smaller texture, as a floor and as the ceiling).
bool find_floor_blocks(const FastFloor &fast, FloorBlocks &blocks);

// A fast floor whose textures hold few colours (the game's missing image
// has two) is shaded through their palette: a row fogs each colour once, and
// a texel's shade is its colour's. The palette is found once a frame.
inline constexpr int PALETTE_COLOURS = 16;
inline constexpr int64_t PALETTE_TEXELS = 4096;

struct FloorPalette {
    uint32_t colours[PALETTE_COLOURS]; // a Colour's bytes
    int count;
    const uint8_t *numbers[2]; // each texel's colour, by texture as FastFloor::texels
    uint8_t storage[2][PALETTE_TEXELS];
};

// Whether both textures, `texel_count` texels each, hold at most
// PALETTE_COLOURS colours between them (then `palette` numbers them).
bool find_floor_palette(const FastFloor &fast, int64_t texel_count, FloorPalette &palette);

// A row's shades of the palette's colours.
struct RowShades {
    const uint8_t *numbers[2];
    Colour shades[PALETTE_COLOURS];
    const uint32_t *colours; // the palette's, which AVX2 compares its gathered texels with
    int count;
};

// The palette's colours fogged by weight t, as a table of t would fog them
// (in float lanes on AVX2, fog_eights).
void fog_palette(const FloorPalette &palette, float t, RowShades &row,
                 Instructions instructions = chosen_instructions());

// The codes of one axis of a floor row. An axis the camera plane is square
// to has one code for the whole row, which is kept once rather than stored
// 800 times.
struct RowCodes {
    uint32_t codes[VIEW_WIDTH];
    bool constant;

    uint32_t at(int x) const { return codes[constant ? 0 : x]; }
    U32x4 four(int x) const {
        if (constant) {
            return U32x4{codes[0], codes[0], codes[0], codes[0]};
        }
        U32x4 loaded;
        std::memcpy(&loaded, codes + x, sizeof loaded);
        return loaded;
    }
};

// One axis's code turned into its part of a texel's index (texel_of): the
// texel coordinate shifted to its place, the cell's parity in the top bit
// (left out with a single texture, as texel_indices does). A texel's index
// is the two axes' parts or-ed.
struct IndexPart {
    uint32_t mask;
    int size_log2;
    int place;
    uint32_t parity; // 1 with two textures, else 0

    uint32_t of(uint32_t code) const { return ((code & mask) << place) | (((code >> size_log2) & parity) << 31); }
};

// The pixels of the floor row from `from` up to `end`, straight into `row`,
// from the codes of its two axes: the same shades as the portable path's.
// AVX-512 (floors_avx512.cpp): sixteen at a time, the fog by byte permutes.
void shade_by_permutes(const FastFloor &fast, const FogTable &fog, const RowCodes &codes_x, const RowCodes &codes_y,
                       int32_t from, int32_t end, Colour *row);
// AVX2 (floors_avx2.cpp): eight texels gathered at a time, fogged in float
// lanes from the table's weight, or with `shades` given, each one's shade
// picked by comparing it with the palette's colours (the table unused).
void shade_by_gathers(const FastFloor &fast, const FogTable &fog, const RowShades *shades, const RowCodes &codes_x,
                      const RowCodes &codes_y, int32_t from, int32_t end, Colour *row);
// AVX2 (floors_avx2.cpp): a near row along which one axis keeps one code
// (a view square to the level's grid), from its two axes' changes (each
// ended by its `at[count]`), shaded run by run into `line` as the portable
// shade_changes does, fogged by weight t eight runs at a time. Answers false,
// leaving `line` alone, where both axes change. `line` has room for 16
// pixels past the row's end.
bool shade_runs_by_eights(const FastFloor &fast, float t, const CodeChanges &changes_x, const CodeChanges &changes_y,
                          Colour *line);

} // namespace gc
