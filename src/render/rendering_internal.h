// What the render passes share beyond the public header, and the pieces of
// them the tests reach on purpose: the view's derived constants, the choice
// of instructions, the floor pass with its textures given, the floor pass's
// cell parity, and the integer stepping of texture coordinates that the
// floor and wall passes share (texel_codes.cpp), with the floor rows shaded
// straight from it.
#pragma once

#include "render/fog.h"
#include "render/rendering.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gc {

inline constexpr int HORIZON = VIEW_HEIGHT / 2;
inline constexpr int LAST_ROW = VIEW_HEIGHT - 1;
inline constexpr int LAST_COLUMN = VIEW_WIDTH - 1;
// Divisor of the camera-ray interpolation and of the floor step.
inline constexpr double COLUMNS = VIEW_WIDTH;
// On-screen height of a wall or sprite at depth 1.
inline constexpr double PROJECTION_HEIGHT = VIEW_HEIGHT;
inline constexpr Colour OPAQUE_WHITE{255, 255, 255, 255};

TextureView view_of(const Image &image);

inline int64_t texel_count(const TextureView &texture) { return int64_t{texture.width} * texture.height; }

// The textures of the floor pass: floor[i] floors the cells whose
// floor_texture_index is i; the ceiling has one texture everywhere.
struct FloorTextures {
    const Image *floor[2];
    const Image *ceiling;
};

// fill_fog_table on the instructions asked for.
void fill_fog_table(FogTable &table, float t, Instructions instructions);
// The table of a finite weight, sixteen levels at a time on AVX-512
// (fog_avx512.cpp), eight on AVX2 (fog_avx2.cpp): the same float
// operations as fog_channel.
void fill_fog_sixteens(FogTable &table, float t);
void fill_fog_eights(FogTable &table, float t);
// `count` texels fogged in place by weight t, eight at a time in float lanes
// on AVX2 (fog_avx2.cpp), with fog_channel's operations: AVX2 has no byte
// permute wide enough for the table.
void fog_eights(Colour *texels, int32_t count, float t);
// The table of weight t, filled only when the cache holds another weight
// (bit for bit: the table is a function of the weight's bits).
const FogTable &cached_fog_table(FogCache &cache, float t, Instructions instructions);

// raycast_floors with its textures given; the game's pass uses world
// textures 0 and 1 for the floor and world texture 0 for the ceiling. With
// `walls`, the rows their stripes write in full are left unshaded.
void raycast_floors(const Camera &camera, const FloorTextures &textures, Colour *pixels,
                    const WallPlan *walls = nullptr, Instructions instructions = chosen_instructions());
inline void raycast_floors(const Player &player, const FloorTextures &textures, Colour *pixels,
                           const WallPlan *walls = nullptr, Instructions instructions = chosen_instructions()) {
    raycast_floors(camera_of(player), textures, pixels, walls, instructions);
}

// Which floor texture floors cell (x, y): 1 when both coordinates are even
// (negative ones included), else 0.
int32_t floor_texture_index(int32_t cell_x, int32_t cell_y);

// Vectors of the integer stepping, in GCC's vector extension, which the x86
// build turns into SSE2 and the aarch64 build into NEON.
using U64x2 = uint64_t __attribute__((vector_size(16)));
using U32x2 = uint32_t __attribute__((vector_size(8)));
using U32x4 = uint32_t __attribute__((vector_size(16)));

// The texel coordinate that x, a point of cell `cell` (floor(x)), samples in
// a texture `size` texels long: the fraction scaled, truncated and masked to
// the size. The plain floor pass and the integer stepping both answer this.
inline int32_t texel_in_cell(int32_t size, double x, int32_t cell) {
    return static_cast<int32_t>(size * (x - cell)) & (size - 1);
}

// log2 of a power of two, else -1.
int size_log2_of(int32_t size);

// A texture coordinate stepped along a row or a stripe: x_0 = start and
// x_{k+1} = x_k + step summed in double precision, for k < count; for each
// point the code for a texture 2^size_log2 texels long, the low size_log2 + 1
// bits of floor(x_k * 2^size_log2): the texel coordinate, and above it the
// parity of the cell. Every |x_k| must stay below 2^29. The answer is the
// plain formula's, worked out mostly in integers (texel_codes.cpp says how).
void stepped_codes(double start, double step, int size_log2, int count, uint32_t *codes);
// The same codes for the points first <= k < count alone, into codes[k]; the
// points before `first` are passed over in a few additions, not one each.
void stepped_codes_from(double start, double step, int size_log2, int first, int count, uint32_t *codes,
                        Instructions instructions = chosen_instructions());

// The codes (n + j * step) >> shift & mask, in unsigned arithmetic, for j
// up to the last whole eight of `count`, in 64-bit lanes: eight to a
// register on AVX-512 (texel_codes_avx512.cpp), four on AVX2
// (texel_codes_avx2.cpp). Answer how many they wrote.
int64_t write_eights(uint64_t n, uint64_t step, int64_t count, int shift, uint32_t mask, uint32_t *codes);
int64_t write_fours(uint64_t n, uint64_t step, int64_t count, int shift, uint32_t mask, uint32_t *codes);

// The codes of the same stepping for the points first <= k < count as the
// points where the code changes: code[i] from point at[i] up to at[i + 1]
// (the last up to count), at[0] = first. Found without stepping to every
// point, so a row that shows each texel over many pixels costs its texels.
struct CodeChanges {
    int32_t at[VIEW_WIDTH];
    uint32_t code[VIEW_WIDTH];
    int count;
};
void stepped_code_changes(double start, double step, int size_log2, int first, int count, CodeChanges &changes);

// Where an axis's code stands in the floor pass's texel index (texel_of in
// floor_rows.h): its texel coordinate, the code's low size_log2 bits, moved
// up by `place`, and with `parity` the cell's parity, the bit above them, in
// the top bit, else left out (a floor of one texture). A texel's index is
// the two axes' parts or-ed.
struct IndexPart {
    int size_log2;
    int place;
    bool parity;
};
// The change points of stepped_code_changes with each code given as its
// part (`part.size_log2` the texture's size): found as the codes are, so
// the shading of a run takes its index from two loads and an or. Where the
// parity is left out two neighbouring changes may show one part.
void stepped_index_parts(double start, double step, const IndexPart &part, int first, int count, CodeChanges &changes);

// One run of pixels of a floor row's line, from x up to next, in one shade:
// stored in whole blocks of eight, the part past its end overwritten by the
// next run or falling into the line's spare room (16 pixels past its end).
inline constexpr int RUN_BLOCK = 8;

inline void store_run(Colour *line, ptrdiff_t x, ptrdiff_t next, Colour shade) {
    uint32_t bits;
    std::memcpy(&bits, &shade, sizeof bits);
    const U32x4 four = {bits, bits, bits, bits};
    // A near row's runs are mostly a few pixels long: stores are what they
    // cost most, so a run takes one block before its first comparison, which
    // a row of runs as long answers alike for most of them.
    std::memcpy(line + x, &four, sizeof four);
    std::memcpy(line + x + 4, &four, sizeof four);
    for (x += RUN_BLOCK; x < next; x += RUN_BLOCK) {
        std::memcpy(line + x, &four, sizeof four);
        std::memcpy(line + x + 4, &four, sizeof four);
    }
}

// The points first <= k < count of the stepping shaded into line[k], each
// point's shade shades[code & mask]: the runs of one shade stored as the
// stepping finds where the code changes (store_run), with no list of the
// changes between, for a near floor row along which the other axis keeps
// one code. `line` has room for 16 pixels past `count`.
void stepped_shades(double start, double step, int size_log2, int first, int count, const Colour *shades, uint32_t mask,
                    Colour *line);

// The same shades a point at a time, each point's code looked up as the
// stepping finds it, for a far floor row: only line[first] up to
// line[count] are written.
void stepped_point_shades(double start, double step, int size_log2, int first, int count, const Colour *shades,
                          uint32_t mask, Colour *line);

} // namespace gc
