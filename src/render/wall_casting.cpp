// The walls cast: one ray a column through the grid (core/raycast.h), its
// depth stored and its stripe set up (rows, flat colour or texture column,
// distance) for the floor pass to leave and walls.cpp to draw.
#include "core/raycast.h"
#include "render/rendering_internal.h"

#include <cmath>
#include <cstdint>

namespace gc {

namespace {

constexpr Colour WALL_VALUE_2{255, 100, 100, 255};
constexpr Colour WALL_OTHER{255, 0, 255, 255};

// Sets up the stripe of one column from its ray's hit and stores its depth:
// flat for a cell above 1, else (a hit cell is above 0) textured with world
// texture 0. The stripe is written in place: a record built apart and copied
// in is stored in pieces and loaded whole, which the processor cannot forward
// and waits for.
void set_up_stripe(const Camera &camera, const MapCell *map, const TextureView &texture, Vec2 ray_dir,
                   const RaycastHit &hit, double &depth, WallStripe &stripe) {
    stripe = WallStripe{};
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
    if (draw_start >= draw_end) {
        return;
    }

    const MapCell value = map[hit.map_pos.y * MAP_WIDTH + hit.map_pos.x];
    if (value > 1) {
        stripe.draw_start = draw_start;
        stripe.draw_end = draw_end;
        stripe.flat = value == 2 ? WALL_VALUE_2 : WALL_OTHER;
        return;
    }
    if (texture.texels == nullptr) {
        return;
    }
    double wall_x = side == 0 ? camera.pos.y + perp_wall_dist * ray_dir.y : camera.pos.x + perp_wall_dist * ray_dir.x;
    wall_x -= std::floor(wall_x);
    // wall_x lies in [0, 1], so the column fits and nothing saturates.
    int32_t tex_x = truncate_saturated(wall_x * texture.width);
    if ((side == 0 && ray_dir.x > 0) || (side == 1 && ray_dir.y < 0)) {
        tex_x = texture.width - tex_x - 1;
    }
    stripe.draw_start = draw_start;
    stripe.draw_end = draw_end;
    stripe.textured = true;
    stripe.texture = texture;
    stripe.tex_x = tex_x;
    stripe.line_height = line_height;
    stripe.perp_wall_dist = perp_wall_dist;
}

} // namespace

void cast_walls(const Camera &camera, const MapCell *map, const Assets &assets, double *z_buffer, WallPlan &walls) {
    const Vec2 fov_left = camera.fov_left;
    const Vec2 fov_right = camera.fov_right;
    const TextureView texture = view_of(*assets.get("w", 0));
    Vec2 ray_dirs[VIEW_WIDTH];
    for (int i = 0; i < VIEW_WIDTH; ++i) {
        ray_dirs[i] = fov_left + (fov_right - fov_left) * (i / COLUMNS);
    }
    RaycastHit hits[VIEW_WIDTH];
    cast_rays(map, camera.pos, ray_dirs, VIEW_WIDTH, hits);
    for (int i = 0; i < VIEW_WIDTH; ++i) {
        set_up_stripe(camera, map, texture, ray_dirs[i], hits[i], z_buffer[i], walls.stripes[i]);
    }
}

void raycast_walls(const Player &player, const MapCell *map, const Assets &assets, Colour *pixels, double *z_buffer) {
    WallPlan walls;
    cast_walls(camera_of(player), map, assets, z_buffer, walls);
    draw_walls(walls, pixels);
}

} // namespace gc
