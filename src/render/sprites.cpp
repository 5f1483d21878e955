#include "render/fog.h"
#include "render/rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace gc {

namespace {

constexpr double HALF_WIDTH = VIEW_WIDTH / 2.0;
constexpr double SORT_SCALE = 1000.0;
// Texture coordinates are worked out in 1/256 steps.
constexpr int64_t FIXED_POINT = 256;

// The sort key the list order follows: negative puts a before b, so farther
// sprites come first.
int32_t sprite_order(const Sprite *a, const Sprite *b) {
    // A difference beyond the int range keeps its sign, so the order holds.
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

void draw_sprite(const Sprite &sprite, const Player &player, Vec2 player_dir, double inverse_determinant,
                 const TextureView &tex, Colour *pixels, const double *z_buffer) {
    const Vec2 rel_pos = sprite.pos - player.pos;
    const Vec2 plane = player.camera_plane;
    const Vec2 transform{inverse_determinant * (player_dir.y * rel_pos.x - player_dir.x * rel_pos.y),
                         inverse_determinant * (-plane.y * rel_pos.x + plane.x * rel_pos.y)};
    if (transform.y == 0.0) {
        return;
    }
    // A shift or centre beyond the int range is far off the view either way.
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
        const int64_t d = (y - z_move) * FIXED_POINT - HORIZON * FIXED_POINT + sprite_height * (FIXED_POINT / 2);
        const int64_t tex_y = scaled_quotient(d, tex.height, sprite_height);
        row_start[y] = tex_y == NOT_DRAWN ? NOT_DRAWN : tex_y * tex.width;
    }

    // The sprite's columns, first to last drawn. Texel columns never
    // decrease from left to right, so neighbouring columns showing the same
    // one form runs; run_of names each column's, run 0 standing for the
    // columns not drawn (behind the wall there).
    int64_t run_texel[VIEW_WIDTH + 1];
    int32_t run_of_stripe[VIEW_WIDTH];
    int32_t runs = 0;
    int64_t first = draw_end_x;
    int64_t last = draw_start_x - 1;
    for (int64_t stripe = draw_start_x; stripe < draw_end_x; ++stripe) {
        const int64_t tex_x = stripe > 0 && stripe < VIEW_WIDTH && transform.y < z_buffer[stripe]
                                  ? scaled_quotient(FIXED_POINT * (stripe - left), tex.width, sprite_width)
                                  : NOT_DRAWN;
        if (tex_x == NOT_DRAWN) {
            run_of_stripe[stripe] = 0;
            continue;
        }
        if (runs == 0 || run_texel[runs] != tex_x) {
            run_texel[++runs] = tex_x;
        }
        run_of_stripe[stripe] = runs;
        first = std::min(first, stripe);
        last = stripe;
    }
    if (runs == 0) {
        return;
    }
    FogTable fog;
    fill_fog_table(fog, fog_weight(sprite.player_dist));
    // A sprite nearer than its texture's scale shows every texel row on
    // several screen rows. So the row of shaded texels, with a mask of the
    // pixels it covers (drawn columns, texels inside the image and not
    // transparent), is made once per texel row, each texel shaded once, and
    // each screen row blends it in four pixels at a time, without a branch
    // per pixel.
    const int64_t width = last + 1 - first;
    uint32_t shades[VIEW_WIDTH];
    uint32_t covers[VIEW_WIDTH];
    uint32_t run_shade[VIEW_WIDTH + 1];
    uint32_t run_cover[VIEW_WIDTH + 1];
    run_shade[0] = 0;
    run_cover[0] = 0;
    int64_t line_row_start = NOT_DRAWN;
    for (int64_t y = draw_start_y; y < draw_end_y; ++y) {
        if (row_start[y] == NOT_DRAWN) {
            continue;
        }
        if (row_start[y] != line_row_start) {
            line_row_start = row_start[y];
            for (int32_t r = 1; r <= runs; ++r) {
                const int64_t at = line_row_start + run_texel[r];
                const bool inside = at < count;
                const Colour col = tex.texels[inside ? at : 0];
                const Colour shade = fogged(fog, col);
                std::memcpy(&run_shade[r], &shade, sizeof shade);
                run_cover[r] = inside && col.a != 0 ? ~0U : 0U;
            }
            for (int64_t j = 0; j < width; ++j) {
                shades[j] = run_shade[run_of_stripe[first + j]];
                covers[j] = run_cover[run_of_stripe[first + j]];
            }
        }
        Colour *row = pixels + y * VIEW_WIDTH + first;
        int64_t j = 0;
        for (; j + 4 <= width; j += 4) {
            U32x4 old;
            U32x4 shade;
            U32x4 cover;
            std::memcpy(&old, row + j, sizeof old);
            std::memcpy(&shade, shades + j, sizeof shade);
            std::memcpy(&cover, covers + j, sizeof cover);
            const U32x4 blended = (shade & cover) | (old & ~cover);
            std::memcpy(row + j, &blended, sizeof blended);
        }
        for (; j < width; ++j) {
            if (covers[j] != 0) {
                std::memcpy(row + j, shades + j, sizeof(Colour));
            }
        }
    }
}

} // namespace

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
