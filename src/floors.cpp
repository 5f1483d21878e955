#include "fog.h"
#include "rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gc {

namespace {

// Half the view's height: a row p rows below the horizon sees the floor at
// distance CAMERA_HEIGHT / p.
constexpr float CAMERA_HEIGHT = HORIZON;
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
        // Pinned, or checked by row_within_limit: the cells fit, nothing saturates.
        const int32_t cell_x = floor_saturated(fx);
        const int32_t cell_y = floor_saturated(fy);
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
    // The caller's |x| < 2^29 keeps the cell in range: nothing saturates.
    const int32_t cell = floor_saturated(x);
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

} // namespace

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

} // namespace gc
