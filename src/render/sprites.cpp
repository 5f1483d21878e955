#include "render/fog.h"
#include "render/rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace gc {

namespace {

constexpr double HALF_WIDTH = VIEW_WIDTH / 2.0;
constexpr double SORT_SCALE = 1000.0;
// Texture coordinates are worked out in 1/256 steps.
constexpr int64_t FIXED_POINT = 256;

// The sort key the order follows: negative puts a before b, so farther
// sprites come first.
int32_t sprite_order(const SpriteOrder::Entry &a, const SpriteOrder::Entry &b) {
    // A difference beyond the int range keeps its sign, so the order holds.
    return truncate_saturated((b.distance - a.distance) * SORT_SCALE);
}

// The comparator is not a strict weak ordering (distances less than a
// thousandth apart compare equal without being transitive), which std::sort
// may answer with a read outside the list. Insertion sort only ever swaps
// neighbours, so any answers leave a permutation of the list.
void sort_far_to_near(std::vector<SpriteOrder::Entry> &entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        for (std::size_t j = i; j > 0 && sprite_order(entries[j], entries[j - 1]) < 0; --j) {
            std::swap(entries[j], entries[j - 1]);
        }
    }
}

// |450 / depth| truncated, divided by `division` unless it is 0 and truncated
// again: the on-screen size of a sprite along one axis. Done in double, so a
// size beyond the int range saturates instead of overflowing.
int64_t sprite_extent(double depth, double division) {
    double extent = std::trunc(std::fabs(PROJECTION_HEIGHT / depth));
    // An extent beyond the int range is far wider than the view; it is clamped
    // there rather than wrapped, so the sprite still covers the view.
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
    return product / extent / FIXED_POINT;
}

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

// False when the sprite is on or behind the camera plane or covers no pixel.
bool project_sprite(const Sprite &sprite, const Camera &camera, double inverse_determinant, SpriteBox &box) {
    const Vec2 rel_pos = sprite.pos - camera.pos;
    const Vec2 player_dir = camera.dir;
    const Vec2 plane = camera.plane;
    const Vec2 transform{inverse_determinant * (player_dir.y * rel_pos.x - player_dir.x * rel_pos.y),
                         inverse_determinant * (-plane.y * rel_pos.x + plane.x * rel_pos.y)};
    if (!(transform.y > 0)) {
        return false;
    }
    box.depth = transform.y;
    // A shift or centre beyond the int range is far off the view either way.
    box.z_move = truncate_saturated(sprite.z / transform.y);
    const int64_t screen_x = truncate_saturated(HALF_WIDTH * (1 + transform.x / transform.y));
    box.height = sprite_extent(transform.y, sprite.uv_scale_division.y);
    box.width = sprite_extent(transform.y, sprite.uv_scale_division.x);

    const int64_t top = -box.height / 2 + HORIZON + box.z_move;
    box.start_y = top < 0 ? 0 : top;
    const int64_t bottom = box.height / 2 + HORIZON + box.z_move;
    box.end_y = bottom >= VIEW_HEIGHT ? LAST_ROW : bottom;
    box.left = -box.width / 2 + screen_x;
    box.start_x = box.left < 0 ? 0 : box.left;
    const int64_t right = box.width / 2 + screen_x;
    box.end_x = right >= VIEW_WIDTH ? LAST_COLUMN : right;
    return box.start_y < box.end_y && box.start_x < box.end_x;
}

// Texel rows depend only on the screen row, so each row's start in the
// texture is worked out once per sprite: row_start[y] for the box's rows.
void texel_rows(const SpriteBox &box, const TextureView &tex, int64_t *row_start) {
    for (int64_t y = box.start_y; y < box.end_y; ++y) {
        const int64_t d = (y - box.z_move) * FIXED_POINT - HORIZON * FIXED_POINT + box.height * (FIXED_POINT / 2);
        const int64_t tex_y = scaled_quotient(d, tex.height, box.height);
        row_start[y] = tex_y == NOT_DRAWN ? NOT_DRAWN : tex_y * tex.width;
    }
}

// The sprite's drawn columns, first to last. Texel columns never decrease
// from left to right, so neighbouring columns showing the same one form
// runs: texel[r] is run r's texel column for r in 1..count, run_of[x] names
// column x's run, run 0 standing for the columns not drawn.
struct ColumnRuns {
    int64_t texel[VIEW_WIDTH + 1];
    int32_t run_of[VIEW_WIDTH];
    int32_t count;
    int64_t first;
    int64_t last;
};

void column_runs(const SpriteBox &box, const TextureView &tex, const double *z_buffer, ColumnRuns &runs) {
    runs.count = 0;
    runs.first = box.end_x;
    runs.last = box.start_x - 1;
    for (int64_t stripe = box.start_x; stripe < box.end_x; ++stripe) {
        // Column 0 is left bare on purpose (> 0, not >= 0), as the end clamps
        // leave column 799 and row 449: the game's picture has always had
        // those gaps and the golden frames pin them. A column behind the wall
        // there is not drawn either.
        const int64_t tex_x = stripe > 0 && stripe < VIEW_WIDTH && box.depth < z_buffer[stripe]
                                  ? scaled_quotient(FIXED_POINT * (stripe - box.left), tex.width, box.width)
                                  : NOT_DRAWN;
        if (tex_x == NOT_DRAWN) {
            runs.run_of[stripe] = 0;
            continue;
        }
        if (runs.count == 0 || runs.texel[runs.count] != tex_x) {
            runs.texel[++runs.count] = tex_x;
        }
        runs.run_of[stripe] = runs.count;
        runs.first = std::min(runs.first, stripe);
        runs.last = stripe;
    }
}

// One texel row laid over the columns first..last: each column's shaded
// texel and a mask of whether it covers the pixel (drawn column, texel
// inside the image and not transparent).
struct ShadedLine {
    uint32_t shades[VIEW_WIDTH];
    uint32_t covers[VIEW_WIDTH];
};

// Each run's texel is read and shaded once, however many columns show it.
void shade_line(const ColumnRuns &runs, const TextureView &tex, const FogTable &fog, int64_t row_start,
                ShadedLine &line) {
    const int64_t count = texel_count(tex);
    uint32_t run_shade[VIEW_WIDTH + 1];
    uint32_t run_cover[VIEW_WIDTH + 1];
    run_shade[0] = 0;
    run_cover[0] = 0;
    for (int32_t r = 1; r <= runs.count; ++r) {
        const int64_t at = row_start + runs.texel[r];
        const bool inside = at < count;
        const Colour col = tex.texels[inside ? at : 0];
        const Colour shade = fogged(fog, col);
        std::memcpy(&run_shade[r], &shade, sizeof shade);
        run_cover[r] = inside && col.a != 0 ? ~0U : 0U;
    }
    for (int64_t j = 0; j < runs.last + 1 - runs.first; ++j) {
        line.shades[j] = run_shade[runs.run_of[runs.first + j]];
        line.covers[j] = run_cover[runs.run_of[runs.first + j]];
    }
}

// Lays the line over `width` pixels from `row`, four at a time without a
// branch per pixel.
void blend_line(const ShadedLine &line, int64_t width, Colour *row) {
    int64_t j = 0;
    for (; j + 4 <= width; j += 4) {
        U32x4 old;
        U32x4 shade;
        U32x4 cover;
        std::memcpy(&old, row + j, sizeof old);
        std::memcpy(&shade, line.shades + j, sizeof shade);
        std::memcpy(&cover, line.covers + j, sizeof cover);
        const U32x4 blended = (shade & cover) | (old & ~cover);
        std::memcpy(row + j, &blended, sizeof blended);
    }
    for (; j < width; ++j) {
        if (line.covers[j] != 0) {
            std::memcpy(row + j, line.shades + j, sizeof(Colour));
        }
    }
}

#if defined(__x86_64__)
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
#endif

void draw_sprite(const SpriteOrder::Entry &entry, const Camera &camera, double inverse_determinant,
                 const TextureView &tex, Colour *pixels, const double *z_buffer, Instructions instructions) {
    SpriteBox box;
    if (tex.texels == nullptr || !project_sprite(*entry.sprite, camera, inverse_determinant, box)) {
        return;
    }
    int64_t row_start[VIEW_HEIGHT];
    texel_rows(box, tex, row_start);
    ColumnRuns runs;
    column_runs(box, tex, z_buffer, runs);
    if (runs.count == 0) {
        return;
    }
    FogTable fog;
    fill_fog_table(fog, fog_weight(entry.distance), instructions);
#if defined(__x86_64__)
    if (instructions == Instructions::AVX512 && texel_count(tex) <= INT32_MAX - int64_t{tex.width}) {
        draw_wide_rows(box, runs, tex, fog, row_start, pixels);
        return;
    }
#endif
    // A sprite nearer than its texture's scale shows every texel row on
    // several screen rows, so a texel row is shaded once for all of them.
    ShadedLine line;
    int64_t line_row_start = NOT_DRAWN;
    for (int64_t y = box.start_y; y < box.end_y; ++y) {
        if (row_start[y] == NOT_DRAWN) {
            continue;
        }
        if (row_start[y] != line_row_start) {
            line_row_start = row_start[y];
            shade_line(runs, tex, fog, line_row_start, line);
        }
        blend_line(line, runs.last + 1 - runs.first, pixels + y * VIEW_WIDTH + runs.first);
    }
}

} // namespace

void render_sprites(const Player &player, const SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer) {
    SpriteOrder order;
    render_sprites(camera_of(player), sprites, assets, pixels, z_buffer, order, chosen_instructions());
}

void render_sprites(const Camera &camera, const SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer, SpriteOrder &order, Instructions instructions) {
    const Instructions usable_instructions = usable(instructions);
    order.far_to_near.clear();
    for (const Sprite *sprite : sprites) {
        order.far_to_near.push_back({sprite, distance(camera.pos, sprite->pos)});
    }
    sort_far_to_near(order.far_to_near);

    const Vec2 player_dir = camera.dir;
    const Vec2 plane = camera.plane;
    const double determinant = plane.x * player_dir.y - player_dir.x * plane.y;
    // A camera plane parallel to the view has no inverse; nothing can be projected.
    if (determinant == 0.0) {
        return;
    }
    const double inverse_determinant = 1.0 / determinant;
    for (const SpriteOrder::Entry &entry : order.far_to_near) {
        draw_sprite(entry, camera, inverse_determinant, view_of(*assets.get("sprite", entry.sprite->texture_index)),
                    pixels, z_buffer, usable_instructions);
    }
}

} // namespace gc
