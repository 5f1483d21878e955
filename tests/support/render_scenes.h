// Scenes for the rendering tests and benchmarks: deterministic test images, the
// start level with its player, entities and sprite list, and a few camera
// poses. Images made here are malloc'ed and released with UnloadImage (the
// test double's, which frees them).
#pragma once

#include "core/assets.h"
#include "core/records.h"
#include "game/frame.h"
#include "game/game.h"
#include "render/rendering.h"

#include <raylib.h>

#include <cstdint>
#include <vector>

namespace render_scenes {

// A width x height RGBA image of coloured tiles with a per-texel pattern, so
// neighbouring texels differ; about one texel in seven is fully transparent
// and one in eleven has alpha 1 (both matter to sprites).
Image make_texture(int width, int height, uint32_t seed);
// The 64 x 64 texture the golden frames and the benchmarks draw with.
Image standard_texture();
// The look of the game's assets/missing.png: 64 x 64 texels in tiles of
// 8 x 8, black and magenta.
Image missing_look_texture();
// Every texel the same colour.
Image make_solid(int width, int height, gc::Colour colour);
gc::Colour texel(const Image &image, int x, int y);

// The player's view turned by `angle` towards the right-hand side of the
// view, as the turning controls do it: dir decreases, the camera plane turns
// with it.
gc::Player turned(gc::Player player, float angle);
// The player moved `cells` along its view direction.
gc::Player walked(gc::Player player, double cells);
// A camera at `pos` looking along `angle`, with the start camera's plane length.
gc::Player camera(gc::Vec2 pos, float angle);
// The player with another camera plane, of any length or direction.
gc::Player with_plane(gc::Player player, gc::Vec2 plane);

// The start level as the game starts it, without the game's own picture
// (each test renders into buffers of its own), and the sprite list rebuilt
// from its entities. `assets.missing`, empty until set_texture, is owned by
// the scene.
struct Scene : gc::Game {
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Replaces the image every lookup answers; the scene takes ownership.
    void set_texture(Image image);
    // Appends an entity with a sprite and rebuilds the sprite list.
    void add_sprite(gc::Vec2 pos, uint64_t texture_index, double z, gc::Vec2 uv_scale_division);
    void rebuild_sprites();
};

// Fifty sprites in front of the start pose, spread over the view at
// distances from 1.5 to 10 cells, with varied sizes and heights.
void add_fifty_sprites(Scene &scene);
// The player 0.2 cells from the diagonal wall, looking at it.
gc::Player facing_wall_up_close();
// Turns every wall of the map into a textured one (value 1).
void make_walls_textured(Scene &scene);

} // namespace render_scenes

namespace gc {

// The view and the sprite pass with a sprite order of their own, for a test
// that keeps none; the game keeps its order in its record.
inline void render_view(const World &world, const Player &player, const Assets &assets, const SpriteList &sprites,
                        Colour *pixels, double *z_buffer, FrameTimes *times = nullptr,
                        bool draw_floor_and_ceiling = true) {
    SpriteOrder order;
    render_view(world, player, assets, sprites, order, pixels, z_buffer, times, draw_floor_and_ceiling);
}
inline void render_sprites(const Player &player, const SpriteList &sprites, const Assets &assets, Colour *pixels,
                           const double *z_buffer) {
    SpriteOrder order;
    render_sprites(camera_of(player), sprites, assets, pixels, z_buffer, order);
}

} // namespace gc
