/*
 * Draws an 800 x 450 view in plain steps, as the expected result for the rendering tests.
 * render_view fills the background, then runs the floor, wall and sprite passes over the same
 * pixel buffer, each overwriting what lies below it. The passes share the player's camera: the
 * view direction plus and minus the camera plane gives the two edges of the view. raycast_walls
 * leaves one depth per column in z_buffer, and render_sprites reads it to hide sprites behind
 * walls, so that order matters. Textured pixels go through shade, which fades them towards white
 * with distance.
 */
#include "reference_renderer.h"

#include "core/raycast.h"
#include "render/rendering.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace reference {

using gc::Colour;
using gc::Vec2;

namespace {

// Reads four bytes per texel, so the image must be 8-bit RGBA. It checks no bounds: callers test
// has_pixels and keep the index in range first.
Colour texel_at(const Image *image, int64_t index) {
    Colour c;
    std::memcpy(&c, static_cast<const unsigned char *>(image->data) + 4 * index, sizeof c);
    return c;
}

// Limits a coordinate to plus or minus 2^30 and turns NaN into 0, so its floor fits an int32_t and
// the fraction left after subtracting that floor can be scaled to a texel.
double pin(double coordinate) {
    if (std::isnan(coordinate)) {
        return 0.0;
    }
    return std::fmax(-1073741824.0, std::fmin(1073741824.0, coordinate));
}

// Negative when a is farther away than b, so far sprites sort first: distances 5 and 4 give -1000.
// The truncation makes distances less than about 0.001 apart compare equal, which leaves such
// sprites in the order they had.
int32_t sprite_order(const gc::Sprite *a, const gc::Sprite *b) {
    return gc::truncate_saturated((b->player_dist - a->player_dist) * 1000.0);
}

// The 64-bit product a * b, or false when it overflows.
bool multiply(int64_t a, int64_t b, int64_t &product) { return !__builtin_mul_overflow(a, b, &product); }

} // namespace

// Black at t = 0.5 gives 127.5 and so 127. The range tests come before the cast because converting
// an out-of-range float or NaN to int is undefined.
uint8_t shade_channel(uint8_t value, float t) {
    const float col_lerp = static_cast<float>(value) / 255.0f;
    const float lerped = col_lerp + (1.0f - col_lerp) * t;
    const float scaled = lerped * 255.0f;
    if (std::isnan(scaled)) {
        return 255; // 0 * infinite fog, on a channel already white
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    if (scaled <= 0.0f) {
        return 0;
    }
    const int truncated = static_cast<int>(scaled);
    return static_cast<uint8_t>(truncated);
}

// Distance 15 gives weight 0.5, and from 30 on every channel is 255. Alpha is moved like the
// colours, so a texel's transparency has to be tested before it is shaded.
Colour shade(Colour col, double distance) {
    const float t = static_cast<float>(distance / 30.0);
    return {shade_channel(col.r, t), shade_channel(col.g, t), shade_channel(col.b, t), shade_channel(col.a, t)};
}

// The returned function holds a reference to assets, so assets must outlive it.
WorldTextures world_textures_of(const gc::Assets &assets) {
    return [&assets](int32_t index) { return assets.get("w", index); };
}

// Walks the lower half of the view row by row and writes each sample twice: to the floor row y and
// to the ceiling row 449 - y. Row 449 thus pairs with row 0. Where an image has no pixels, the
// pixel keeps its earlier value.
void raycast_floors(const gc::Player &player, const WorldTextures &floor_textures,
                    const WorldTextures &ceiling_textures, Colour *pixels) {
    const Vec2 view = gc::angle_to_cart(player.dir);
    const Vec2 fov_left = view - player.camera_plane;
    const Vec2 fov_right = view + player.camera_plane;
    const Vec2 player_map_pos = player.pos;
    for (int y = 225; y <= 449; ++y) {
        int p = y - 225;
        // The horizon row would divide by zero, so it takes the distance of p = 225, which is 1.
        if (p == 0) {
            p = 225;
        }
        const float pos_z = 225.0f;
        // Rows near the horizon lie farther away: y = 270 gives p = 45 and a distance of 5 cells.
        const float row_distance = pos_z / static_cast<float>(p);
        const Vec2 floor_step{static_cast<double>(row_distance) * (fov_right.x - fov_left.x) / 800.0,
                              static_cast<double>(row_distance) * (fov_right.y - fov_left.y) / 800.0};
        Vec2 floor_pos{player_map_pos.x + static_cast<double>(row_distance) * fov_left.x,
                       player_map_pos.y + static_cast<double>(row_distance) * fov_left.y};
        // Measured once, at the left end of the row before the walk starts, so all 800 pixels of a
        // row get the same fog.
        const double dx = floor_pos.x - player.pos.x;
        const double dy = floor_pos.y - player.pos.y;
        const double dist = std::sqrt(dx * dx + dy * dy);
        for (int x = 0; x < 800; ++x) {
            const double sample_x = pin(floor_pos.x);
            const double sample_y = pin(floor_pos.y);
            const int32_t cell_x = gc::floor_saturated(sample_x);
            const int32_t cell_y = gc::floor_saturated(sample_y);
            // Texture 1 goes to cells whose two coordinates are both even. A negative odd cell has
            // remainder -1, which still counts as not even.
            const int32_t floor_tex_idx = (cell_x % 2 == 0 && cell_y % 2 == 0) ? 1 : 0;
            const int32_t ceiling_tex_idx = 0;
            const Image *floor_texture = floor_textures(floor_tex_idx);
            const Image *ceiling_texture = ceiling_textures(ceiling_tex_idx);
            // The fraction within the cell picks the texel: x = 3.25 on a 64-wide texture gives
            // 16. The mask wraps the result for power-of-two sizes.
            const int32_t tex_x = static_cast<int32_t>(static_cast<double>(floor_texture->width) *
                                                       (sample_x - static_cast<double>(cell_x))) &
                                  (floor_texture->width - 1);
            const int32_t tex_y = static_cast<int32_t>(static_cast<double>(floor_texture->height) *
                                                       (sample_y - static_cast<double>(cell_y))) &
                                  (floor_texture->height - 1);
            // The position advances by repeated addition, and its rounding builds up along the
            // row. Only the sampled copy is pinned, not this running value.
            floor_pos.x = floor_pos.x + floor_step.x;
            floor_pos.y = floor_pos.y + floor_step.y;

            // Floor rows 225 to 227 are plain white, and on the ceiling side only rows 224 and 223
            // are.
            if (std::abs(y - 225) < 3) {
                pixels[y * 800 + x] = Colour{255, 255, 255, 255};
            } else if (gc::has_pixels(*floor_texture)) {
                const Colour col = texel_at(floor_texture, int64_t{floor_texture->width} * tex_y + tex_x);
                pixels[y * 800 + x] = shade(col, dist);
            }

            if (std::abs(y - 225) < 2) {
                pixels[(449 - y) * 800 + x] = Colour{255, 255, 255, 255};
            } else if (gc::has_pixels(*ceiling_texture)) {
                // The ceiling reuses the floor's texel position, masked to its own size: floor
                // texel 40 becomes 8 on a 32-wide ceiling.
                const int32_t ceiling_x = tex_x & (ceiling_texture->width - 1);
                const int32_t ceiling_y = tex_y & (ceiling_texture->height - 1);
                const Colour col = texel_at(ceiling_texture, int64_t{ceiling_texture->width} * ceiling_y + ceiling_x);
                pixels[(449 - y) * 800 + x] = shade(col, dist);
            }
        }
    }
}

// Casts one ray per column and draws that column's wall slice, centred on row 225. A ray that hits
// nothing leaves both its pixels and its z_buffer entry alone, so the caller must have set the
// depths beforehand.
void raycast_walls(const gc::Player &player, const gc::MapCell *map, const gc::Assets &assets, Colour *pixels,
                   double *z_buffer) {
    const int num_rays = 800;
    const Vec2 view = gc::angle_to_cart(player.dir);
    const Vec2 fov_left = view - player.camera_plane;
    const Vec2 fov_right = view + player.camera_plane;
    const Vec2 player_map_pos = player.pos;
    for (int i = 0; i < num_rays; ++i) {
        const double k = static_cast<double>(i) / 800.0;
        const Vec2 ray_dir{fov_left.x + (fov_right.x - fov_left.x) * k, fov_left.y + (fov_right.y - fov_left.y) * k};
        const gc::RaycastHit hit = gc::cast_ray(map, player.pos, ray_dir);
        if (!hit.hit) {
            continue;
        }
        const double perp_wall_dist = hit.dist;
        const int32_t side = hit.side;
        int32_t line_height;
        // Standing exactly on the wall would divide by zero, so the slice takes the full view
        // height.
        if (perp_wall_dist == 0.0) {
            line_height = 450;
        } else {
            line_height = gc::truncate_saturated(450.0 / perp_wall_dist);
        }
        // At distance 2 the height is 225, so the slice runs from row 113 up to but not including
        // 337. Halving before adding keeps even a saturated height within int32_t.
        int32_t draw_start = 225 - line_height / 2;
        if (draw_start < 0) {
            draw_start = 0;
        }
        int32_t draw_end = line_height / 2 + 225;
        // The end is exclusive, so a slice that fills the view stops at row 448.
        if (draw_end >= 450) {
            draw_end = 449;
        }
        const int32_t map_index = hit.map_pos.y * 30 + hit.map_pos.x;
        // Stored before the texture is looked up, so a wall whose image is empty still hides
        // sprites.
        z_buffer[i] = perp_wall_dist;
        int32_t texture_index = map[map_index];
        // Map value 1 uses texture 0. Values above 1 take the flat branch below, which applies no
        // fog.
        if (texture_index <= 1) {
            texture_index -= 1;
            const Image *texture = assets.get("w", texture_index);
            if (!gc::has_pixels(*texture)) {
                continue;
            }
            double wall_x;
            // The hit point's coordinate along the wall face is y for side 0 and x otherwise; its
            // fraction picks the texture column. A hit at 7.3 on a 64-wide texture gives column
            // 19, or 44 when mirrored below.
            if (side == 0) {
                wall_x = player_map_pos.y + perp_wall_dist * ray_dir.y;
            } else {
                wall_x = player_map_pos.x + perp_wall_dist * ray_dir.x;
            }
            wall_x -= std::floor(wall_x);
            int32_t tex_x = gc::truncate_saturated(wall_x * static_cast<double>(texture->width));
            if ((side == 0 && ray_dir.x > 0) || (side == 1 && ray_dir.y < 0)) {
                tex_x = texture->width - tex_x - 1;
            }
            // Beyond 450 cells the height truncates to 0: there is no row to draw, and the step
            // would divide by zero.
            if (line_height == 0) {
                continue;
            }
            const double step = 1.0 * static_cast<double>(texture->height) / static_cast<double>(line_height);
            // Skips the texture rows cut off above the view. At distance 0.5 the height is 900, so
            // 225 rows are cut and a 64-high texture starts at row 16.
            double tex_pos = static_cast<double>(draw_start - 225 + line_height / 2) * step;
            for (int y = draw_start; y < draw_end; ++y) {
                const int32_t tex_y = gc::truncate_saturated(tex_pos) & (texture->height - 1);
                tex_pos += step;
                const int64_t idx = int64_t{texture->width} * tex_y + tex_x;
                // A tiny negative wall_x can round to 1.0 after the floor is subtracted, making
                // tex_x the width, or -1 when mirrored. An index that then falls outside the image
                // is skipped.
                if (idx >= int64_t{texture->width} * texture->height || idx < 0) {
                    continue;
                }
                const Colour col = texel_at(texture, idx);
                pixels[y * 800 + i] = shade(col, perp_wall_dist);
            }
        } else {
            Colour col;
            if (texture_index == 2) {
                col = WALL_2_COLOUR;
            } else {
                col = FLAT_WALL_COLOUR;
            }
            for (int y = draw_start; y < draw_end; ++y) {
                pixels[y * 800 + i] = col;
            }
        }
    }
}

// Draws sprites from far to near, so nearer ones overwrite farther ones. It stores player_dist in
// each sprite and reorders the caller's list. All distances must be set before the sort compares
// them.
void render_sprites(const gc::Player &player, gc::SpriteList &sprites, const gc::Assets &assets, Colour *pixels,
                    const double *z_buffer) {
    for (gc::Sprite *sprite : sprites) {
        const double dx = player.pos.x - sprite->pos.x;
        const double dy = player.pos.y - sprite->pos.y;
        sprite->player_dist = std::sqrt(dx * dx + dy * dy);
    }
    // An insertion sort that swaps neighbours only when strictly out of order, so sprites that
    // compare equal keep their relative order from the list passed in.
    for (std::size_t i = 1; i < sprites.size(); ++i) {
        std::size_t j = i;
        while (j > 0 && sprite_order(sprites[j], sprites[j - 1]) < 0) {
            gc::Sprite *moved = sprites[j];
            sprites[j] = sprites[j - 1];
            sprites[j - 1] = moved;
            --j;
        }
    }
    for (const gc::Sprite *sprite : sprites) {
        const Vec2 rel_pos{sprite->pos.x - player.pos.x, sprite->pos.y - player.pos.y};
        const Vec2 player_dir = gc::angle_to_cart(player.dir);
        const double determinant = player.camera_plane.x * player_dir.y - player_dir.x * player.camera_plane.y;
        // A camera plane that is zero or parallel to the view direction has no inverse, so nothing
        // can be projected.
        if (determinant == 0.0) {
            continue;
        }
        const double inverse_determinant = 1.0 / determinant;
        // Solves for the sprite's position in camera terms: x counts camera planes to the side, y
        // is the depth along the view.
        const Vec2 transform{inverse_determinant * (player_dir.y * rel_pos.x - player_dir.x * rel_pos.y),
                             inverse_determinant *
                                 (-player.camera_plane.y * rel_pos.x + player.camera_plane.x * rel_pos.y)};
        if (transform.y == 0.0) {
            continue;
        }
        // The vertical shift shrinks with depth: z = 20 at depth 2 moves the sprite 10 rows down.
        const int64_t z_move = gc::truncate_saturated(sprite->z / transform.y);
        const int64_t sprite_screen_x = gc::truncate_saturated(400.0 * (1 + transform.x / transform.y));
        // Widened to 64 bits because the absolute value of INT32_MIN does not fit an int32_t. The
        // result is then cut to INT32_MAX.
        int64_t sprite_height = std::abs(int64_t{gc::truncate_saturated(450.0 / transform.y)});
        if (sprite_height > INT32_MAX) {
            sprite_height = INT32_MAX;
        }
        // A division of 2 turns height 225 into 112; 0 means no scaling.
        if (sprite->uv_scale_division.y != 0) {
            sprite_height = gc::truncate_saturated(static_cast<double>(sprite_height) / sprite->uv_scale_division.y);
        }
        int64_t draw_start_y = -sprite_height / 2 + 225 + z_move;
        if (draw_start_y < 0) {
            draw_start_y = 0;
        }
        int64_t draw_end_y = sprite_height / 2 + 225 + z_move;
        if (draw_end_y >= 450) {
            draw_end_y = 449;
        }
        int64_t sprite_width = std::abs(int64_t{gc::truncate_saturated(450.0 / transform.y)});
        if (sprite_width > INT32_MAX) {
            sprite_width = INT32_MAX;
        }
        if (sprite->uv_scale_division.x != 0) {
            sprite_width = gc::truncate_saturated(static_cast<double>(sprite_width) / sprite->uv_scale_division.x);
        }
        int64_t draw_start_x = -sprite_width / 2 + sprite_screen_x;
        if (draw_start_x < 0) {
            draw_start_x = 0;
        }
        int64_t draw_end_x = sprite_width / 2 + sprite_screen_x;
        if (draw_end_x >= 800) {
            draw_end_x = 799;
        }
        const Image *tex = assets.get("sprite", sprite->texture_index);
        for (int64_t stripe = draw_start_x; stripe < draw_end_x; ++stripe) {
            int64_t x_product;
            // The offset is taken from the unclipped left edge, so a sprite cut by the view's
            // border keeps its texture in place. The factor 256 is divided out again below.
            const bool x_fits = multiply(256 * (stripe - (-sprite_width / 2 + sprite_screen_x)), tex->width, x_product);
            // Rejects sprites behind the camera and columns where the wall is as near or nearer.
            // Column 0 is left out too.
            if (transform.y > 0 && stripe > 0 && stripe < 800 && transform.y < z_buffer[stripe]) {
                for (int64_t y = draw_start_y; y < draw_end_y; ++y) {
                    // This is 256 times the row's offset from the sprite's unclipped top, as 57600
                    // is 225 * 256. With height 224 and no shift, the first row 113 gives 0.
                    const int64_t d = (y - z_move) * 256 - 57600 + sprite_height * 128;
                    int64_t y_product;
                    const bool y_fits = multiply(d, tex->height, y_product);
                    if (!gc::has_pixels(*tex) || !x_fits || !y_fits) {
                        continue;
                    }
                    // The divisors cannot be 0 here: a zero width or height makes start and end
                    // meet, so the loops do not run.
                    const int64_t tex_x = (x_product / sprite_width) / 256;
                    const int64_t tex_y = (y_product / sprite_height) / 256;
                    if (tex_y * tex->width + tex_x >= int64_t{tex->width} * tex->height) {
                        continue;
                    }
                    const Colour col = texel_at(tex, tex_y * tex->width + tex_x);
                    // Any other alpha, even 1, replaces the pixel outright; nothing is blended.
                    if (col.a == 0) {
                        continue;
                    }
                    pixels[y * 800 + stripe] = shade(col, sprite->player_dist);
                }
            }
        }
    }
}

// The background fill matters because the later passes leave some pixels untouched. The depth
// reset must come before the walls, since a column without a hit keeps DBL_MAX and so hides no
// sprite.
void render_view(const gc::World &world, const gc::Player &player, const gc::Assets &assets, gc::SpriteList &sprites,
                 Colour *pixels, double *z_buffer, bool draw_floor_and_ceiling) {
    for (int i = 0; i < 800 * 450; ++i) {
        pixels[i] = Colour{24, 24, 24, 255};
    }
    if (draw_floor_and_ceiling) {
        const WorldTextures textures = world_textures_of(assets);
        // The calls are qualified because the gc argument types would otherwise bring functions of
        // the same name from namespace gc into overload resolution.
        reference::raycast_floors(player, textures, textures, pixels);
    }
    for (int i = 0; i < 800; ++i) {
        z_buffer[i] = DBL_MAX;
    }
    reference::raycast_walls(player, world.map, assets, pixels, z_buffer);
    reference::render_sprites(player, sprites, assets, pixels, z_buffer);
}

} // namespace reference
