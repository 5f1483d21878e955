#include "render/fog.h"
#include "render/rendering_internal.h"
#include "render/sprite_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace gc {

namespace {

constexpr double HALF_WIDTH = VIEW_WIDTH / 2.0;
constexpr double SORT_SCALE = 1000.0;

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

int64_t scaled_quotient(int64_t offset, int32_t texture_size, int64_t extent) {
    int64_t product = 0;
    if (__builtin_mul_overflow(offset, int64_t{texture_size}, &product)) {
        return NOT_DRAWN;
    }
    return product / extent / FIXED_POINT;
}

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

void column_runs(const SpriteBox &box, const TextureView &tex, const double *z_buffer, ColumnRuns &runs) {
    runs.count = 0;
    runs.drawn = 0;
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
        ++runs.drawn;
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
    bool any_covered; // some pixel of the line is covered
    bool all_covered; // every one is: the line is copied, not blended
};

// Each run's texel is read and shaded once, however many columns show it.
void shade_line(const ColumnRuns &runs, const TextureView &tex, const FogTable &fog, int64_t row_start,
                ShadedLine &line) {
    const int64_t count = texel_count(tex);
    uint32_t run_shade[VIEW_WIDTH + 1];
    uint32_t run_cover[VIEW_WIDTH + 1];
    run_shade[0] = 0;
    run_cover[0] = 0;
    uint32_t any = 0;
    uint32_t all = ~0U;
    for (int32_t r = 1; r <= runs.count; ++r) {
        const int64_t at = row_start + runs.texel[r];
        const bool inside = at < count;
        const Colour col = tex.texels[inside ? at : 0];
        const Colour shade = fogged(fog, col);
        std::memcpy(&run_shade[r], &shade, sizeof shade);
        run_cover[r] = inside && col.a != 0 ? ~0U : 0U;
        any |= run_cover[r];
        all &= run_cover[r];
    }
    line.any_covered = any != 0;
    line.all_covered = all != 0 && runs.drawn == runs.last + 1 - runs.first;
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
        if (!line.any_covered) {
            continue;
        }
        Colour *row = pixels + y * VIEW_WIDTH + runs.first;
        if (line.all_covered) {
            std::memcpy(row, line.shades, sizeof(Colour) * static_cast<std::size_t>(runs.last + 1 - runs.first));
            continue;
        }
#if defined(__x86_64__)
        if (instructions == Instructions::AVX2) {
            blend_eights(line.shades, line.covers, runs.last + 1 - runs.first, row);
            continue;
        }
#endif
        blend_line(line, runs.last + 1 - runs.first, row);
    }
}

} // namespace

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
