#include "fog.h"
#include "raycast.h"
#include "rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gc {

namespace {

constexpr Colour WALL_VALUE_2{255, 100, 100, 255};
constexpr Colour WALL_OTHER{255, 0, 255, 255};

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
        // tex_pos stays below 449 times the texture's height: only an image
        // over 4.7 million rows tall could reach the clamp.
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
    // wall_x lies in [0, 1], so the column fits and nothing saturates.
    int32_t tex_x = truncate_saturated(wall_x * texture.width);
    if ((side == 0 && ray_dir.x > 0) || (side == 1 && ray_dir.y < 0)) {
        tex_x = texture.width - tex_x - 1;
    }
    draw_textured_stripe(pixels + first + c, draw_start, draw_end, line_height, texture, tex_x, perp_wall_dist);
}

} // namespace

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

} // namespace gc
