// The three renderers with any pose and camera plane, sprites anywhere
// (on the player, on or next to the camera plane, far away) and a missing
// image of 0 x 0, 1 x 1, 3 x 5 or 1024 x 1 texels, the image every lookup
// answers. The buffers have exactly their sizes, so AddressSanitizer reports
// any write outside the view and any read outside the image.
#include "fuzz_input.h"
#include "render/rendering_internal.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct TextureSize {
    int width;
    int height;
};
// Empty (an unreadable file), the smallest, odd sizes that are not powers of
// two, and a texture one texel high.
constexpr TextureSize TEXTURE_SIZES[] = {{0, 0}, {1, 1}, {3, 5}, {1024, 1}};

Image fuzz_texture(fuzz::Input &in) {
    const TextureSize size = TEXTURE_SIZES[in.below(4)];
    const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * 4;
    if (bytes == 0) {
        return Image{};
    }
    auto *pixels = static_cast<unsigned char *>(std::malloc(bytes));
    const uint8_t fill = in.byte();
    for (std::size_t i = 0; i < bytes; ++i) {
        // Alpha 0 on some texels, so transparency is exercised.
        pixels[i] = i < 64 ? in.byte() : static_cast<unsigned char>(fill + i * 31);
    }
    return Image{pixels, size.width, size.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

gc::Vec2 sprite_position(fuzz::Input &in, const gc::Player &player) {
    const gc::Vec2 view = gc::angle_to_cart(player.dir);
    switch (in.below(4)) {
    case 0:
        return player.pos;
    case 1:
        return player.pos + player.camera_plane * in.number();
    case 2:
        return player.pos + view * in.number() + player.camera_plane * in.number();
    default:
        return in.vec();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    const unsigned passes = in.byte();
    std::vector<gc::MapCell> map(gc::MAP_CELLS);
    fuzz::fill_map(in, map.data());

    gc::Player player{};
    player.pos = in.vec();
    player.dir = in.single();
    if (in.flag()) {
        player.camera_plane = in.vec();
    } else {
        // The shape the controls keep: perpendicular to the view, 0.66 long.
        const gc::Vec2 view = gc::angle_to_cart(player.dir);
        player.camera_plane = gc::Vec2{-view.y, view.x} * 0.66;
    }

    gc::Assets assets;
    assets.missing = fuzz_texture(in);
    // The floor pass also takes its three textures one by one, so that a
    // ceiling smaller than the floor textures is tried as well.
    const bool own_floor_textures = in.flag();
    Image floor_images[3] = {};
    if (own_floor_textures) {
        for (Image &image : floor_images) {
            image = fuzz_texture(in);
        }
    }

    const unsigned sprite_count = in.below(9);
    std::vector<gc::Sprite> sprite_records;
    for (unsigned i = 0; i < sprite_count; ++i) {
        gc::Sprite sprite = gc::new_sprite(in.raw<uint64_t>(), in.number(), in.vec());
        sprite.pos = sprite_position(in, player);
        sprite_records.push_back(sprite);
    }
    gc::SpriteList sprites;
    for (gc::Sprite &sprite : sprite_records) {
        sprites.push_back(&sprite);
    }

    std::vector<gc::Colour> pixels(gc::VIEW_PIXELS, gc::BACKGROUND);
    std::vector<double> z_buffer(gc::VIEW_WIDTH, gc::DEPTH_RESET);
    if ((passes & 1) != 0) {
        if (own_floor_textures) {
            const gc::FloorTextures textures{{&floor_images[0], &floor_images[1]}, &floor_images[2]};
            gc::raycast_floors(player, textures, pixels.data());
        } else {
            gc::raycast_floors(player, assets, pixels.data());
        }
    }
    if ((passes & 2) != 0) {
        gc::raycast_walls(player, map.data(), assets, pixels.data(), z_buffer.data());
        // Never negative. NaN is possible: a NaN in the pose, or a direction
        // component so small that its reciprocal overflows (0 x inf on a grid
        // line), gives NaN side distances, which the march follows to a wall.
        for (double depth : z_buffer) {
            FUZZ_CHECK(!(depth < 0.0));
        }
    } else if ((passes & 4) != 0) {
        // Sprites against walls at any depth.
        const double depth = in.number();
        for (double &entry : z_buffer) {
            entry = depth;
        }
    }
    if ((passes & 8) != 0) {
        gc::SpriteOrder order;
        gc::render_sprites(gc::camera_of(player), sprites, assets, pixels.data(), z_buffer.data(), order);
        // The order holds each listed sprite once, and the records are read, never written.
        FUZZ_CHECK(order.far_to_near.size() == sprite_count);
        for (std::size_t i = 0; i < sprite_count; ++i) {
            FUZZ_CHECK(std::count_if(order.far_to_near.begin(), order.far_to_near.end(),
                                     [&](const gc::SpriteOrder::Entry &entry) {
                                         return entry.sprite == &sprite_records[i];
                                     }) == 1);
            FUZZ_CHECK(sprite_records[i].player_dist == 0.0);
        }
    }
    std::free(assets.missing.data);
    for (Image &image : floor_images) {
        std::free(image.data);
    }
    return 0;
}
