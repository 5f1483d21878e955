/*
 * Builds repeatable inputs for rendering tests: patterned or solid images, camera poses and a
 * populated start level. The images come from malloc and pass to the caller, or to a Scene through
 * set_texture, which then frees them. Texture patterns come from an integer hash of position and
 * seed, so equal arguments give equal pixels. Pose helpers take a player by value and return a
 * changed copy. Code that edits a scene's entities directly must call rebuild_sprites afterwards,
 * as the sprite list is built from them.
 */
#include "render_scenes.h"

#include "game/frame.h"
#include "game/level.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace render_scenes {

namespace {

// Scrambles the bits so that nearby inputs give unrelated values. Each step can be undone modulo
// 2^32, so distinct inputs never collide; 0 stays 0.
uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// The pixels are uninitialised, so callers must write every texel.
Image alloc_image(int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return Image{std::malloc(count * 4), width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

void put(Image &image, int x, int y, gc::Colour c) {
    std::memcpy(static_cast<unsigned char *>(image.data) + 4 * (static_cast<std::size_t>(y) * image.width + x), &c,
                sizeof c);
}

} // namespace

Image make_texture(int width, int height, uint32_t seed) {
    Image image = alloc_image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Constant over each 4 x 4 block, giving the tile its base colour, while grain changes
            // with every texel.
            const uint32_t tile = mix(seed * 977U + static_cast<uint32_t>((y / 4) * 131 + x / 4));
            const uint32_t grain = mix(seed + static_cast<uint32_t>(y * width + x) * 2654435761U);
            const uint32_t n = static_cast<uint32_t>(y * width + x) + seed;
            // The top seven bits of grain give an alpha from 128 to 255 before the two special
            // cases. With seed 1, texel 2 of the first row has n = 3 and becomes transparent, and
            // texel 4 has n = 5 and gets alpha 1. Where both match, as at n = 38, transparent
            // wins.
            uint8_t alpha = static_cast<uint8_t>(128 + (grain >> 25));
            if (n % 7 == 3) {
                alpha = 0;
            } else if (n % 11 == 5) {
                alpha = 1;
            }
            // Grain flips only the low five bits, so a channel varies by at most 31 within a tile.
            put(image, x, y,
                {static_cast<uint8_t>((tile & 0xff) ^ (grain & 0x1f)),
                 static_cast<uint8_t>(((tile >> 8) & 0xff) ^ ((grain >> 8) & 0x1f)),
                 static_cast<uint8_t>(((tile >> 16) & 0xff) ^ ((grain >> 16) & 0x1f)), alpha});
        }
    }
    return image;
}

Image standard_texture() { return make_texture(64, 64, 1); }

Image missing_look_texture() {
    Image image = alloc_image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The top-left tile is black, and the one starting at x = 8 is magenta.
            const bool magenta = ((x / 8) + (y / 8)) % 2 == 1;
            put(image, x, y, magenta ? gc::Colour{255, 0, 255, 255} : gc::Colour{0, 0, 0, 255});
        }
    }
    return image;
}

Image make_solid(int width, int height, gc::Colour colour) {
    Image image = alloc_image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            put(image, x, y, colour);
        }
    }
    return image;
}

gc::Colour texel(const Image &image, int x, int y) {
    gc::Colour c;
    std::memcpy(&c,
                static_cast<const unsigned char *>(image.data) + 4 * (static_cast<std::size_t>(y) * image.width + x),
                sizeof c);
    return c;
}

// Direction and plane must turn by the same angle, or the view would be skewed. Rotation keeps the
// plane's length and so the field of view.
gc::Player turned(gc::Player player, float angle) {
    player.dir = player.dir - angle;
    player.camera_plane = gc::rotate(player.camera_plane, -static_cast<double>(angle));
    return player;
}

// Negative cells move backwards. No walls are checked, so the result may lie inside one.
gc::Player walked(gc::Player player, double cells) {
    player.pos = player.pos + gc::angle_to_cart(player.dir) * cells;
    return player;
}

// The plane is the view direction turned a quarter and scaled: view (1, 0) gives (0, -0.66). The
// remaining fields come from the start player.
gc::Player camera(gc::Vec2 pos, float angle) {
    gc::Player player = gc::start_player();
    player.pos = pos;
    player.dir = angle;
    const gc::Vec2 view = gc::angle_to_cart(angle);
    player.camera_plane = gc::Vec2{view.y, -view.x} * 0.66;
    return player;
}

gc::Player with_plane(gc::Player player, gc::Vec2 plane) {
    player.camera_plane = plane;
    return player;
}

// The asset callback returns empty Assets, so no image is loaded here.
Scene::Scene() {
    gc::start_game(*this, {[] { return gc::Assets{}; }, {}, false});
    rebuild_sprites();
}

Scene::~Scene() { UnloadImage(assets.missing); }

// The old image is freed first, so the new one must not share its pixels.
void Scene::set_texture(Image image) {
    UnloadImage(assets.missing);
    assets.missing = image;
}

void Scene::add_sprite(gc::Vec2 pos, uint64_t texture_index, double z, gc::Vec2 uv_scale_division) {
    entities.push_back(gc::Entity{gc::new_sprite(texture_index, z, uv_scale_division), pos,
                                  gc::INDESTRUCTIBLE_DECORATION, gc::new_body(1.0, 1.0), false});
    rebuild_sprites();
}

void Scene::rebuild_sprites() { gc::rebuild_sprite_list(entities, sprites); }

void add_fifty_sprites(Scene &scene) {
    // Sprites stand in five lanes of ten depths. The sideways offset grows with depth, so a lane
    // stays at the same place across the screen: i = 49 gives depth 10 and offset 5.
    for (int i = 0; i < 50; ++i) {
        const double depth = 1.5 + 8.5 * (i % 10) / 9.0;
        const double across = (static_cast<double>(i / 10) - 2.0) * 0.25 * depth;
        const gc::Vec2 pos{scene.player.pos.x - depth, scene.player.pos.y + across};
        const double division = 1.0 + 0.25 * (i % 3);
        scene.entities.push_back(gc::Entity{gc::new_sprite(0, 20.0 * (i % 4), {division, division}), pos,
                                            gc::INDESTRUCTIBLE_DECORATION, gc::new_body(1.0, 1.0), false});
    }
    // One rebuild after the loop covers all fifty entities.
    scene.rebuild_sprites();
}

gc::Player facing_wall_up_close() { return camera({4.5, 5.2}, -1.5707964f); }

// Cells at 0 stay open. With every wall at 1, the wall pass takes its textured branch instead of
// the flat colours.
void make_walls_textured(Scene &scene) {
    for (gc::MapCell &cell : scene.map) {
        if (cell > 0) {
            cell = 1;
        }
    }
}

} // namespace render_scenes
