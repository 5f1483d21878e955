#include "rendering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gc {

namespace {

constexpr unsigned STEP_LIMIT = 50;
constexpr double DISTANCE_LIMIT = 45.0;

bool is_wall(const MapCell *map, int x, int y) {
    return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT && map[y * MAP_WIDTH + x] > 0;
}

double cell_delta(double component) { return component == 0.0 ? DBL_MAX : std::fabs(1.0 / component); }

// floor() of a coordinate far outside the int range would be undefined when
// narrowed; such an origin is nowhere near the grid, and any cell outside the
// grid reads as empty, so clamping it changes no answer.
int floor_cell(double coordinate) {
    const double f = std::floor(coordinate);
    if (!(f > -1e9)) {
        return -1000000000;
    }
    if (f > 1e9) {
        return 1000000000;
    }
    return static_cast<int>(f);
}

constexpr int HORIZON = VIEW_HEIGHT / 2;
constexpr int LAST_ROW = VIEW_HEIGHT - 1;
constexpr int LAST_COLUMN = VIEW_WIDTH - 1;
constexpr double COLUMNS = 800.0;
constexpr double PROJECTION_HEIGHT = 450.0;
constexpr double FOG_DISTANCE = 30.0;
constexpr Colour OPAQUE_WHITE{255, 255, 255, 255};
constexpr Colour WALL_VALUE_2{255, 100, 100, 255};
constexpr Colour WALL_OTHER{255, 0, 255, 255};

// ---- Distance fog ----

float fog_weight(double distance) { return static_cast<float>(distance / FOG_DISTANCE); }

// One channel moved towards white by t: (c/255 + (1 - c/255) * t) * 255,
// truncated and clamped to a byte. Under an infinite weight a channel already
// at 255 gives 0 * inf = NaN; fog that strong makes everything white, so NaN
// answers 255.
uint8_t fog_channel(uint8_t channel, float t) {
    const float c = static_cast<float>(channel) / 255.0f;
    const float shaded = (c + (1.0f - c) * t) * 255.0f;
    if (!(shaded < 255.0f)) {
        return 255;
    }
    if (!(shaded > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<int>(shaded));
}

// Every channel of every texel shaded with one weight goes through the same
// function of its byte, so a weight shared by many texels becomes a table.
struct FogTable {
    uint8_t level[256];
};

// c / 255 and 1 - c / 255 for every byte c, as fog_channel forms them.
struct ChannelFractions {
    float value[256];
    float rest[256];
};

constexpr ChannelFractions make_channel_fractions() {
    ChannelFractions fractions{};
    for (int c = 0; c < 256; ++c) {
        fractions.value[c] = static_cast<float>(c) / 255.0f;
        fractions.rest[c] = 1.0f - fractions.value[c];
    }
    return fractions;
}

constexpr ChannelFractions CHANNEL_FRACTIONS = make_channel_fractions();

void fill_fog_table(FogTable &table, float t) {
    if (!std::isfinite(t)) {
        for (int c = 0; c < 256; ++c) {
            table.level[c] = fog_channel(static_cast<uint8_t>(c), t);
        }
        return;
    }
    // A finite weight gives no NaN, so clamping and truncating in this order
    // matches fog_channel.
#ifdef __SSE2__
    // A table is filled for every floor row of every frame. minps and maxps
    // answer exactly the comparisons below, and levels already clamped to a
    // byte pass the saturating packs unchanged.
    const __m128 weight = _mm_set1_ps(t);
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 bottom = _mm_setzero_ps();
    for (int c = 0; c < 256; c += 16) {
        __m128i levels[4];
        for (int i = 0; i < 4; ++i) {
            const __m128 value = _mm_loadu_ps(CHANNEL_FRACTIONS.value + c + 4 * i);
            const __m128 rest = _mm_loadu_ps(CHANNEL_FRACTIONS.rest + c + 4 * i);
            const __m128 shaded = _mm_mul_ps(_mm_add_ps(value, _mm_mul_ps(rest, weight)), top);
            levels[i] = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(shaded, top), bottom));
        }
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(levels[0], levels[1]), _mm_packs_epi32(levels[2], levels[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(table.level + c), bytes);
    }
#else
    for (int c = 0; c < 256; ++c) {
        float shaded = (CHANNEL_FRACTIONS.value[c] + CHANNEL_FRACTIONS.rest[c] * t) * 255.0f;
        shaded = shaded < 255.0f ? shaded : 255.0f;
        shaded = shaded > 0.0f ? shaded : 0.0f;
        table.level[c] = static_cast<uint8_t>(static_cast<int>(shaded));
    }
#endif
}

bool fog_table_is_white(const FogTable &table) {
    unsigned all = 255;
    for (uint8_t level : table.level) {
        all &= level;
    }
    return all == 255;
}

Colour fogged(const FogTable &table, Colour texel) {
    return {table.level[texel.r], table.level[texel.g], table.level[texel.b], table.level[texel.a]};
}

// ---- Textures ----

// An image as the renderers read it: `texels` is null when it has no pixels,
// and such an image is never sampled.
struct TextureView {
    const Colour *texels;
    int32_t width;
    int32_t height;
};

TextureView view_of(const Image &image) {
    const Colour *texels = has_pixels(image) ? static_cast<const Colour *>(image.data) : nullptr;
    return {texels, image.width, image.height};
}

int64_t texel_count(const TextureView &texture) { return int64_t{texture.width} * texture.height; }

// ---- Floor and ceiling ----

constexpr float CAMERA_HEIGHT = 225.0f;
constexpr int FLOOR_BAND = 3;
constexpr int CEILING_BAND = 2;

// A floor point so far from the level that its cell number leaves the int
// range comes only from an absurd camera. Such coordinates (and NaN) are
// pinned to this limit, where the cell number still fits.
constexpr double FLOOR_COORDINATE_LIMIT = 1073741824.0;

double pinned_floor_coordinate(double coordinate) {
    if (coordinate >= -FLOOR_COORDINATE_LIMIT && coordinate <= FLOOR_COORDINATE_LIMIT) {
        return coordinate;
    }
    if (coordinate > FLOOR_COORDINATE_LIMIT) {
        return FLOOR_COORDINATE_LIMIT;
    }
    return coordinate < -FLOOR_COORDINATE_LIMIT ? -FLOOR_COORDINATE_LIMIT : 0.0;
}

// floor() narrowed to an int, for a coordinate within the limit above.
int32_t floor_to_int(double coordinate) {
    const int32_t truncated = static_cast<int32_t>(coordinate);
    return truncated - (coordinate < truncated ? 1 : 0);
}

// Whether every floor point of a row, start + k * step for k < 800 summed one
// step at a time, stays within half the limit, so no point needs pinning.
bool row_within_limit(double start, double step) {
    return std::fabs(start) + COLUMNS * std::fabs(step) < FLOOR_COORDINATE_LIMIT / 2;
}

void fill_row(Colour *row, Colour colour) {
    Colour block[16];
    std::fill(block, block + 16, colour);
    for (int x = 0; x < VIEW_WIDTH; x += 16) {
        std::memcpy(row + x, block, sizeof block);
    }
}

struct FloorRow {
    Colour *floor;   // row y
    Colour *ceiling; // row 449 - y, which mirrors it
    bool floor_white;
    bool ceiling_white;
};

// The plain per-pixel pass, for any texture sizes and any coordinates.
template <bool PINNED>
void sample_floor_row(const FloorRow &row, const TextureView (&floors)[2], const TextureView &ceiling,
                      const FogTable &fog, Vec2 floor_pos, Vec2 floor_step) {
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        double fx = floor_pos.x;
        double fy = floor_pos.y;
        if constexpr (PINNED) {
            fx = pinned_floor_coordinate(fx);
            fy = pinned_floor_coordinate(fy);
        }
        const int32_t cell_x = floor_to_int(fx);
        const int32_t cell_y = floor_to_int(fy);
        const TextureView &floor = floors[floor_texture_index(cell_x, cell_y)];
        const int32_t tex_x = static_cast<int32_t>(floor.width * (fx - cell_x)) & (floor.width - 1);
        const int32_t tex_y = static_cast<int32_t>(floor.height * (fy - cell_y)) & (floor.height - 1);
        floor_pos += floor_step;
        if (row.floor_white) {
            row.floor[x] = OPAQUE_WHITE;
        } else if (floor.texels != nullptr) {
            row.floor[x] = fogged(fog, floor.texels[int64_t{floor.width} * tex_y + tex_x]);
        }
        if (row.ceiling_white) {
            row.ceiling[x] = OPAQUE_WHITE;
        } else if (ceiling.texels != nullptr) {
            // The shared texel position comes from the floor texture's size;
            // masking it again by the ceiling's own size keeps it inside a
            // ceiling texture smaller than the floor's.
            const int64_t at = int64_t{ceiling.width} * (tex_y & (ceiling.height - 1)) + (tex_x & (ceiling.width - 1));
            row.ceiling[x] = fogged(fog, ceiling.texels[at]);
        }
    }
}

// ---- The fast floor pass ----
//
// With a floor texture of power-of-two size 2^s, the texel coordinate and the
// cell parity along one axis are the low s + 1 bits of floor(x * 2^s), for
// every x outside (-1, 0): x - floor(x) is exact there, and scaling by a power
// of two is exact. The floor points of a row are x_{k+1} = x_k + step in
// double precision, and that sum can be replayed in integers: inside one
// binade x is N units of its last place, and while the sum stays inside the
// binade, rounding adds the same whole number of units every step. So the
// row is walked in integer runs without any floating-point conversion, and
// only binade changes, ties and points in (-1, 0) take a real addition or the
// plain formula. The result is the plain pass's, bit for bit.

constexpr int64_t BINADE_LOW = int64_t{1} << 52;
constexpr int64_t BINADE_HIGH = (int64_t{1} << 53) - 1;

// Texel coordinate in the low `size_log2` bits, the parity of the cell above
// them, exactly as the plain pass finds them for a coordinate x.
uint32_t plain_axis_code(double x, int size_log2) {
    const int32_t size = int32_t{1} << size_log2;
    const int32_t cell = floor_to_int(x);
    const int32_t texel = static_cast<int32_t>(size * (x - cell)) & (size - 1);
    return (static_cast<uint32_t>(cell & 1) << size_log2) | static_cast<uint32_t>(texel);
}

using U64x2 = uint64_t __attribute__((vector_size(16)));
using U32x2 = uint32_t __attribute__((vector_size(8)));
using U32x4 = uint32_t __attribute__((vector_size(16)));

// Writes the codes of x_j = (units + j * delta) * 2^unit_exponent for
// j < count, all outside (-1, 0): the low bits of floor(x_j * 2^size_log2).
void write_integer_axis_codes(int64_t units, int64_t delta, int64_t count, int unit_exponent, int size_log2,
                              uint32_t *codes) {
    const uint32_t mask = (uint32_t{2} << size_log2) - 1;
    const int shift = -(unit_exponent + size_log2);
    // Two's complement keeps the low bits of a sum whatever its sign, so the
    // walk runs in unsigned arithmetic, which a logical shift can follow.
    uint64_t n = static_cast<uint64_t>(units);
    const uint64_t step = static_cast<uint64_t>(delta);
    if (shift <= 0) {
        for (int64_t j = 0; j < count; ++j, n += step) {
            codes[j] = static_cast<uint32_t>(n << -shift) & mask;
        }
        return;
    }
    if (shift >= 63) {
        std::fill(codes, codes + count, 0U); // 0 < x < 2^-size_log2
        return;
    }
    // Four points at a time; this loop is most of the floor pass's arithmetic.
    int64_t j = 0;
    U64x2 low = {n, n + step};
    U64x2 high = {n + 2 * step, n + 3 * step};
    const U64x2 stride = {4 * step, 4 * step};
    for (; j + 4 <= count; j += 4) {
        const U32x4 four = __builtin_shufflevector(__builtin_convertvector(low >> shift, U32x2),
                                                   __builtin_convertvector(high >> shift, U32x2), 0, 1, 2, 3) &
                           mask;
        std::memcpy(codes + j, &four, sizeof four);
        low += stride;
        high += stride;
    }
    for (n += static_cast<uint64_t>(j) * step; j < count; ++j, n += step) {
        codes[j] = static_cast<uint32_t>(n >> shift) & mask;
    }
}

int size_log2_of(int32_t size) {
    int log = 0;
    while ((int32_t{1} << log) < size) {
        ++log;
    }
    return (int32_t{1} << log) == size ? log : -1;
}

struct FastFloor {
    const Colour *texels[2]; // by floor_texture_index
    int width_log2;
    int height_log2;
    bool ceiling_is_floor; // the ceiling texture is both floor textures: its rows copy the floor's
};

void sample_fast_floor_row(const FloorRow &row, const FastFloor &fast, const TextureView &ceiling, const FogTable &fog,
                           Vec2 floor_pos, Vec2 floor_step) {
    uint32_t codes_x[VIEW_WIDTH];
    uint32_t codes_y[VIEW_WIDTH];
    floor_axis_codes(floor_pos.x, floor_step.x, fast.width_log2, codes_x);
    floor_axis_codes(floor_pos.y, floor_step.y, fast.height_log2, codes_y);
    const uint32_t mask_x = (uint32_t{1} << fast.width_log2) - 1;
    const uint32_t mask_y = (uint32_t{1} << fast.height_log2) - 1;

    // Rows are composed in a line that stays in the first-level cache and
    // then copied out whole: single pixel stores into the frame, which does
    // not fit the cache, cost more than the rest of the work.
    Colour line[VIEW_WIDTH];
    if (row.floor_white) {
        fill_row(row.floor, OPAQUE_WHITE);
    } else {
        // Texel indices four at a time, then the texels one by one; with a
        // single floor texture the cell parity does not matter.
        uint32_t at[VIEW_WIDTH];
        const bool one_texture = fast.texels[0] == fast.texels[1];
        for (int x = 0; x < VIEW_WIDTH; x += 4) {
            U32x4 cx;
            U32x4 cy;
            std::memcpy(&cx, codes_x + x, sizeof cx);
            std::memcpy(&cy, codes_y + x, sizeof cy);
            const U32x4 index = ((cy & mask_y) << fast.width_log2) | (cx & mask_x);
            // The parity rides in the top bit: set when either cell is odd.
            const U32x4 odd = (((cx >> fast.width_log2) | (cy >> fast.height_log2)) & 1) << 31;
            const U32x4 both = one_texture ? index : (index | odd);
            std::memcpy(at + x, &both, sizeof both);
        }
        const uint32_t index_mask = 0x7fffffffU;
        // Neighbouring pixels often show the same texel; its shade is reused.
        uint32_t last_texel = 0;
        Colour last_shade = fogged(fog, Colour{0, 0, 0, 0});
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            const Colour texel = fast.texels[(at[x] >> 31) ^ 1][at[x] & index_mask];
            uint32_t bits;
            std::memcpy(&bits, &texel, sizeof bits);
            if (bits != last_texel) {
                last_texel = bits;
                last_shade = fogged(fog, texel);
            }
            line[x] = last_shade;
        }
        std::memcpy(row.floor, line, sizeof line);
    }
    if (row.ceiling_white || ceiling.texels == nullptr) {
        if (row.ceiling_white) {
            fill_row(row.ceiling, OPAQUE_WHITE);
        }
        return;
    }
    if (!fast.ceiling_is_floor || row.floor_white) {
        const uint32_t ceiling_mask_x = static_cast<uint32_t>(ceiling.width - 1);
        const uint32_t ceiling_mask_y = static_cast<uint32_t>(ceiling.height - 1);
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            const int64_t at = int64_t{ceiling.width} * (codes_y[x] & mask_y & ceiling_mask_y) +
                               (codes_x[x] & mask_x & ceiling_mask_x);
            line[x] = fogged(fog, ceiling.texels[at]);
        }
    }
    std::memcpy(row.ceiling, line, sizeof line);
}

// ---- Walls ----

// Drawn column by column, a stripe is a run of single-pixel stores a row
// apart into a frame larger than the cache. So the stripes of a block of 16
// columns (one cache line of a row) are set up first and then drawn row by
// row, and the rows that every column of the block draws flat are copied as
// one line.
constexpr int WALL_BLOCK = 16;

// What the columns of one block draw flat: rows draw_start up to draw_end.
// A textured column draws at once and leaves its entry empty.
struct WallBlock {
    int32_t draw_start[WALL_BLOCK];
    int32_t draw_end[WALL_BLOCK];
    Colour flat[WALL_BLOCK];
};

// A textured stripe, drawn down its column: its rows step through one
// texture column, and most of them repeat the texel above.
void draw_textured_stripe(Colour *column, int32_t draw_start, int32_t draw_end, int32_t line_height,
                          const TextureView &texture, int32_t tex_x, double perp_wall_dist) {
    FogTable fog;
    fill_fog_table(fog, fog_weight(perp_wall_dist));
    const double step = 1.0 * texture.height / line_height;
    double tex_pos = (draw_start - HORIZON + line_height / 2) * step;
    const int64_t count = texel_count(texture);
    int64_t last_idx = -1;
    Colour last_shade{};
    for (int32_t y = draw_start; y < draw_end; ++y) {
        const int32_t tex_y = truncate_saturated(tex_pos) & (texture.height - 1);
        tex_pos += step;
        const int64_t idx = int64_t{texture.width} * tex_y + tex_x;
        if (idx >= count || idx < 0) {
            continue;
        }
        if (idx != last_idx) {
            last_idx = idx;
            last_shade = fogged(fog, texture.texels[idx]);
        }
        column[y * VIEW_WIDTH] = last_shade;
    }
}

// Casts the ray of column `first + c`, stores its depth, and either sets up
// its flat stripe in the block or draws its textured stripe.
void set_up_stripe(WallBlock &block, int c, int first, const Player &player, const MapCell *map, const Assets &assets,
                   Vec2 ray_dir, Colour *pixels, double &depth) {
    block.draw_start[c] = 0;
    block.draw_end[c] = 0;
    const RaycastHit hit = cast_ray(map, player.pos, ray_dir);
    if (!hit.hit) {
        return;
    }
    const double perp_wall_dist = hit.dist;
    const int32_t side = hit.side;
    // A wall closer than about 2e-7 (other than touching) would project
    // beyond the int range; it saturates and fills the column.
    const int32_t line_height =
        perp_wall_dist == 0.0 ? VIEW_HEIGHT : truncate_saturated(PROJECTION_HEIGHT / perp_wall_dist);
    int32_t draw_start = HORIZON - line_height / 2;
    if (draw_start < 0) {
        draw_start = 0;
    }
    int32_t draw_end = line_height / 2 + HORIZON;
    if (draw_end >= VIEW_HEIGHT) {
        draw_end = LAST_ROW;
    }
    depth = perp_wall_dist;

    const MapCell value = map[hit.map_pos.y * MAP_WIDTH + hit.map_pos.x];
    if (value > 1) {
        block.draw_start[c] = draw_start;
        block.draw_end[c] = draw_end;
        block.flat[c] = value == 2 ? WALL_VALUE_2 : WALL_OTHER;
        return;
    }
    const TextureView texture = view_of(*assets.get("w", static_cast<int32_t>(value - 1)));
    if (texture.texels == nullptr || draw_start >= draw_end) {
        return;
    }
    double wall_x = side == 0 ? player.pos.y + perp_wall_dist * ray_dir.y : player.pos.x + perp_wall_dist * ray_dir.x;
    wall_x -= std::floor(wall_x);
    int32_t tex_x = truncate_saturated(wall_x * texture.width);
    if ((side == 0 && ray_dir.x > 0) || (side == 1 && ray_dir.y < 0)) {
        tex_x = texture.width - tex_x - 1;
    }
    draw_textured_stripe(pixels + first + c, draw_start, draw_end, line_height, texture, tex_x, perp_wall_dist);
}

// ---- Sprites ----

constexpr double HALF_WIDTH = 400.0;
constexpr double SORT_SCALE = 1000.0;

// The sort key the list order follows: negative puts a before b, so farther
// sprites come first.
int32_t sprite_order(const Sprite *a, const Sprite *b) {
    return truncate_saturated((b->player_dist - a->player_dist) * SORT_SCALE);
}

// The comparator is not a strict weak ordering (distances less than a
// thousandth apart compare equal without being transitive), which std::sort
// may answer with a read outside the list. Insertion sort only ever swaps
// neighbours, so any answers leave a permutation of the list.
void sort_far_to_near(SpriteList &sprites) {
    for (std::size_t i = 1; i < sprites.size(); ++i) {
        for (std::size_t j = i; j > 0 && sprite_order(sprites[j], sprites[j - 1]) < 0; --j) {
            std::swap(sprites[j], sprites[j - 1]);
        }
    }
}

// |450 / depth| truncated, divided by `division` unless it is 0 and truncated
// again: the on-screen size of a sprite along one axis. Done in double, so a
// size beyond the int range saturates instead of overflowing.
int64_t sprite_extent(double depth, double division) {
    double extent = std::trunc(std::fabs(PROJECTION_HEIGHT / depth));
    if (division != 0.0) {
        extent = std::trunc(static_cast<double>(truncate_saturated(extent)) / division);
    }
    return truncate_saturated(extent);
}

// The texture coordinates use 32-bit products that overflow for a sprite very
// close to the camera plane. They are formed in 64 bits, which gives the same
// answer wherever the 32-bit ones fit; a product that does not fit in 64 bits
// either marks its row or column as not drawn.
constexpr int64_t NOT_DRAWN = -1;

int64_t scaled_quotient(int64_t offset, int32_t texture_size, int64_t extent) {
    int64_t product = 0;
    if (__builtin_mul_overflow(offset, int64_t{texture_size}, &product)) {
        return NOT_DRAWN;
    }
    return product / extent / 256;
}

void draw_sprite(const Sprite &sprite, const Player &player, Vec2 player_dir, double inverse_determinant,
                 const TextureView &tex, Colour *pixels, const double *z_buffer) {
    const Vec2 rel_pos = sprite.pos - player.pos;
    const Vec2 plane = player.camera_plane;
    const Vec2 transform{inverse_determinant * (player_dir.y * rel_pos.x - player_dir.x * rel_pos.y),
                         inverse_determinant * (-plane.y * rel_pos.x + plane.x * rel_pos.y)};
    if (transform.y == 0.0) {
        return;
    }
    const int64_t z_move = truncate_saturated(sprite.z / transform.y);
    const int64_t sprite_screen_x = truncate_saturated(HALF_WIDTH * (1 + transform.x / transform.y));
    const int64_t sprite_height = sprite_extent(transform.y, sprite.uv_scale_division.y);
    const int64_t sprite_width = sprite_extent(transform.y, sprite.uv_scale_division.x);

    const int64_t top = -sprite_height / 2 + HORIZON + z_move;
    const int64_t draw_start_y = top < 0 ? 0 : top;
    const int64_t bottom = sprite_height / 2 + HORIZON + z_move;
    const int64_t draw_end_y = bottom >= VIEW_HEIGHT ? LAST_ROW : bottom;
    const int64_t left = -sprite_width / 2 + sprite_screen_x;
    const int64_t draw_start_x = left < 0 ? 0 : left;
    const int64_t right = sprite_width / 2 + sprite_screen_x;
    const int64_t draw_end_x = right >= VIEW_WIDTH ? LAST_COLUMN : right;
    if (tex.texels == nullptr || !(transform.y > 0) || draw_start_y >= draw_end_y || draw_start_x >= draw_end_x) {
        return;
    }

    // Texel rows depend only on the screen row and columns only on the
    // stripe, so each is worked out once per sprite.
    const int64_t count = texel_count(tex);
    int64_t row_start[VIEW_HEIGHT];
    for (int64_t y = draw_start_y; y < draw_end_y; ++y) {
        const int64_t d = (y - z_move) * 256 - 57600 + sprite_height * 128;
        const int64_t tex_y = scaled_quotient(d, tex.height, sprite_height);
        row_start[y] = tex_y == NOT_DRAWN ? NOT_DRAWN : tex_y * tex.width;
    }

    // The columns in front of the wall drawn there, with their texel column.
    int32_t columns[VIEW_WIDTH];
    int64_t column_texel[VIEW_WIDTH];
    int count_visible = 0;
    for (int64_t stripe = draw_start_x; stripe < draw_end_x; ++stripe) {
        if (!(stripe > 0 && stripe < VIEW_WIDTH && transform.y < z_buffer[stripe])) {
            continue;
        }
        const int64_t tex_x = scaled_quotient(256 * (stripe - left), tex.width, sprite_width);
        if (tex_x != NOT_DRAWN) {
            columns[count_visible] = static_cast<int32_t>(stripe);
            column_texel[count_visible] = tex_x;
            ++count_visible;
        }
    }
    if (count_visible == 0) {
        return;
    }
    FogTable fog;
    fill_fog_table(fog, fog_weight(sprite.player_dist));
    // Row by row, since neighbouring pixels of a row share cache lines.
    for (int64_t y = draw_start_y; y < draw_end_y; ++y) {
        if (row_start[y] == NOT_DRAWN) {
            continue;
        }
        Colour *row = pixels + y * VIEW_WIDTH;
        for (int i = 0; i < count_visible; ++i) {
            const int64_t at = row_start[y] + column_texel[i];
            if (at >= count) {
                continue;
            }
            const Colour col = tex.texels[at];
            if (col.a == 0) {
                continue;
            }
            row[columns[i]] = fogged(fog, col);
        }
    }
}

} // namespace

void fill_view(Colour *pixels, Colour colour) {
    // Copying whole blocks lets the compiler use wide stores, which a loop
    // over four-byte records does not get.
    Colour block[16];
    std::fill(block, block + 16, colour);
    for (int i = 0; i < VIEW_PIXELS; i += 16) {
        std::memcpy(pixels + i, block, sizeof block);
    }
}

RaycastHit cast_ray(const MapCell *map, Vec2 og, Vec2 dir) {
    int map_x = floor_cell(og.x);
    int map_y = floor_cell(og.y);
    const double d_dist_x = cell_delta(dir.x);
    const double d_dist_y = cell_delta(dir.y);

    int step_x = 1;
    int step_y = 1;
    double side_dist_x = (map_x + 1.0 - og.x) * d_dist_x;
    double side_dist_y = (map_y + 1.0 - og.y) * d_dist_y;
    if (dir.x < 0) {
        step_x = -1;
        side_dist_x = (og.x - map_x) * d_dist_x;
    }
    if (dir.y < 0) {
        step_y = -1;
        side_dist_y = (og.y - map_y) * d_dist_y;
    }

    bool hit = false;
    int32_t side = 0;
    unsigned depth = 0;
    double dist = 0.0;
    while (!hit) {
        // Ties step in y: a ray through a grid corner enters the cell below or
        // above first.
        if (side_dist_x < side_dist_y) {
            dist = side_dist_x;
            side_dist_x += d_dist_x;
            map_x += step_x;
            side = 0;
        } else {
            dist = side_dist_y;
            side_dist_y += d_dist_y;
            map_y += step_y;
            side = 1;
        }
        hit = is_wall(map, map_x, map_y);
        // The wall test comes before the limits, so a wall entered on the last
        // allowed step or beyond the distance limit still counts.
        depth += 1;
        if (depth > STEP_LIMIT || dist > DISTANCE_LIMIT) {
            break;
        }
        // A ray beyond a border and moving away from it never enters the grid
        // again, so it can only end without a hit; stop now rather than at a limit.
        if ((map_x < 0 && step_x < 0) || (map_x >= MAP_WIDTH && step_x > 0) || (map_y < 0 && step_y < 0) ||
            (map_y >= MAP_HEIGHT && step_y > 0)) {
            break;
        }
    }
    if (!hit) {
        return RaycastHit{0.0, 0, {0, 0}, false};
    }
    return RaycastHit{dist, side, {map_x, map_y}, true};
}

int32_t floor_texture_index(int32_t cell_x, int32_t cell_y) { return cell_x % 2 == 0 && cell_y % 2 == 0 ? 1 : 0; }

void floor_axis_codes(double start, double step, int size_log2, uint32_t *codes) {
    if (step == 0.0) {
        // An axis the camera plane is square to: every point is the first.
        std::fill(codes, codes + VIEW_WIDTH, plain_axis_code(start, size_log2));
        return;
    }
    double x = start;
    int k = 0;
    for (;;) {
        if (x == 0.0 || (x > -1.0 && x < 0.0)) {
            codes[k] = plain_axis_code(x, size_log2);
            if (++k == VIEW_WIDTH) {
                return;
            }
            x = x + step;
            continue;
        }
        int exponent = 0;
        const double mantissa = std::frexp(x, &exponent);
        const int unit_exponent = exponent - 53;
        const int64_t units = static_cast<int64_t>(std::ldexp(mantissa, 53));
        // The step in units; a tie would round by the parity of the sum, so
        // it takes the real addition, as does a step too large to count.
        const double step_units = std::ldexp(step, -unit_exponent);
        const double whole = std::trunc(step_units);
        int64_t runs = 0;
        int64_t delta = 0;
        if (std::fabs(step_units) < 0x1p61 && std::fabs(step_units - whole) != 0.5) {
            delta = static_cast<int64_t>(std::nearbyint(step_units));
            const int64_t magnitude = units < 0 ? -units : units;
            const int64_t growth = units < 0 ? -delta : delta;
            if (growth > 0) {
                runs = (BINADE_HIGH - magnitude) / growth;
            } else if (growth < 0) {
                runs = magnitude > BINADE_LOW ? (magnitude - BINADE_LOW - 1) / -growth : 0;
            } else {
                runs = magnitude > BINADE_LOW ? VIEW_WIDTH : 0;
            }
        }
        if (runs > VIEW_WIDTH - 1 - k) {
            runs = VIEW_WIDTH - 1 - k;
        }
        write_integer_axis_codes(units, delta, runs + 1, unit_exponent, size_log2, codes + k);
        k += static_cast<int>(runs) + 1;
        if (k == VIEW_WIDTH) {
            return;
        }
        x = std::ldexp(static_cast<double>(units + runs * delta), unit_exponent) + step;
    }
}

void raycast_floors(const Player &player, const MapCell *, const Assets &assets, Colour *pixels) {
    // The lookups do not depend on the pixel, so they are made once a frame.
    const FloorTextures textures{{assets.get("w", 0), assets.get("w", 1)}, assets.get("w", 0)};
    raycast_floors(player, textures, pixels);
}

void raycast_floors(const Player &player, const FloorTextures &textures, Colour *pixels) {
    const TextureView floors[2] = {view_of(*textures.floor[0]), view_of(*textures.floor[1])};
    const TextureView ceiling = view_of(*textures.ceiling);
    const bool all_usable = floors[0].texels != nullptr && floors[1].texels != nullptr && ceiling.texels != nullptr;
    const FastFloor fast{{floors[0].texels, floors[1].texels},
                         size_log2_of(floors[0].width),
                         size_log2_of(floors[0].height),
                         ceiling.texels == floors[0].texels && ceiling.texels == floors[1].texels &&
                             ceiling.width == floors[0].width && ceiling.height == floors[0].height};
    const bool fast_usable = floors[0].texels != nullptr && floors[1].texels != nullptr &&
                             floors[0].width == floors[1].width && floors[0].height == floors[1].height &&
                             fast.width_log2 >= 0 && fast.height_log2 >= 0 && fast.width_log2 + fast.height_log2 <= 30;

    const Vec2 view = angle_to_cart(player.dir);
    const Vec2 fov_left = view - player.camera_plane;
    const Vec2 fov_right = view + player.camera_plane;
    const Vec2 player_map_pos = player.pos;
    FogTable fog;
    for (int y = HORIZON; y < VIEW_HEIGHT; ++y) {
        // The horizon row itself looks as far as the row 225 below it would.
        const int p = y == HORIZON ? HORIZON : y - HORIZON;
        const float row_distance = CAMERA_HEIGHT / static_cast<float>(p);
        const Vec2 floor_step = static_cast<double>(row_distance) * (fov_right - fov_left) / COLUMNS;
        const Vec2 floor_pos = player_map_pos + static_cast<double>(row_distance) * fov_left;
        // One fog distance for the whole row, from its left-most point.
        const double dist = distance(floor_pos, player.pos);

        const FloorRow row{pixels + y * VIEW_WIDTH, pixels + (LAST_ROW - y) * VIEW_WIDTH, y - HORIZON < FLOOR_BAND,
                           y - HORIZON < CEILING_BAND};
        if (row.ceiling_white) {
            fill_row(row.floor, OPAQUE_WHITE);
            fill_row(row.ceiling, OPAQUE_WHITE);
            continue;
        }
        fill_fog_table(fog, fog_weight(dist));
        if (all_usable && fog_table_is_white(fog)) {
            fill_row(row.floor, OPAQUE_WHITE);
            fill_row(row.ceiling, OPAQUE_WHITE);
            continue;
        }
        if (!row_within_limit(floor_pos.x, floor_step.x) || !row_within_limit(floor_pos.y, floor_step.y)) {
            sample_floor_row<true>(row, floors, ceiling, fog, floor_pos, floor_step);
        } else if (fast_usable) {
            sample_fast_floor_row(row, fast, ceiling, fog, floor_pos, floor_step);
        } else {
            sample_floor_row<false>(row, floors, ceiling, fog, floor_pos, floor_step);
        }
    }
}

void raycast_walls(const Player &player, const MapCell *map, const Assets &assets, Colour *pixels, double *z_buffer) {
    const Vec2 view = angle_to_cart(player.dir);
    const Vec2 fov_left = view - player.camera_plane;
    const Vec2 fov_right = view + player.camera_plane;
    WallBlock block;
    for (int first = 0; first < VIEW_WIDTH; first += WALL_BLOCK) {
        int32_t top = VIEW_HEIGHT;
        int32_t bottom = 0;
        // The rows every column of the block draws flat, copied as one line.
        int32_t solid_top = 0;
        int32_t solid_bottom = VIEW_HEIGHT;
        for (int c = 0; c < WALL_BLOCK; ++c) {
            const int i = first + c;
            const Vec2 ray_dir = fov_left + (fov_right - fov_left) * (i / COLUMNS);
            set_up_stripe(block, c, first, player, map, assets, ray_dir, pixels, z_buffer[i]);
            if (block.draw_start[c] < block.draw_end[c]) {
                top = std::min(top, block.draw_start[c]);
                bottom = std::max(bottom, block.draw_end[c]);
            }
            solid_top = std::max(solid_top, block.draw_start[c]);
            solid_bottom = std::min(solid_bottom, block.draw_end[c]);
        }
        for (int32_t y = top; y < bottom; ++y) {
            Colour *row = pixels + y * VIEW_WIDTH + first;
            if (y >= solid_top && y < solid_bottom) {
                std::memcpy(row, block.flat, sizeof block.flat);
                continue;
            }
            for (int c = 0; c < WALL_BLOCK; ++c) {
                if (y >= block.draw_start[c] && y < block.draw_end[c]) {
                    row[c] = block.flat[c];
                }
            }
        }
    }
}

void render_sprites(const Player &player, SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer) {
    for (Sprite *sprite : sprites) {
        sprite->player_dist = distance(player.pos, sprite->pos);
    }
    sort_far_to_near(sprites);

    const Vec2 player_dir = angle_to_cart(player.dir);
    const Vec2 plane = player.camera_plane;
    const double determinant = plane.x * player_dir.y - player_dir.x * plane.y;
    // A camera plane parallel to the view has no inverse; nothing can be projected.
    if (determinant == 0.0) {
        return;
    }
    const double inverse_determinant = 1.0 / determinant;
    for (const Sprite *sprite : sprites) {
        draw_sprite(*sprite, player, player_dir, inverse_determinant,
                    view_of(*assets.get("sprite", sprite->texture_index)), pixels, z_buffer);
    }
}

} // namespace gc
