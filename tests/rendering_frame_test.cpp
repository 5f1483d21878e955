// The whole view under inputs the game never makes but must survive: textures
// of odd shapes as the missing image, seen from extreme poses. Under
// AddressSanitizer and UBSan (float-cast-overflow included) these also prove
// that no buffer is read or written outside its bounds and that no conversion
// leaves its range.
#include "render/rendering_internal.h"

#include "core/raycast.h"
#include "game/frame.h"
#include "game/level.h"
#include "reference_renderer.h"
#include "render_pass_frame.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace gc {
namespace {

// The start-up level with one textured wall (value 1) and one of value 2
// near the player, so that every wall path runs.
std::vector<MapCell> level_with_every_wall_kind() {
    std::vector<MapCell> map(MAP_CELLS, 0);
    build_level_walls(map.data());
    map[8 * MAP_WIDTH + 1] = 1;
    map[10 * MAP_WIDTH + 4] = 2;
    return map;
}

struct TextureShape {
    const char *why;
    int width;
    int height;
};

// The missing image every lookup answers, filled with TEXEL.
class TextureExtremes : public testing::TestWithParam<TextureShape> {
  protected:
    void SetUp() override {
        const TextureShape &shape = GetParam();
        const std::size_t count = static_cast<std::size_t>(shape.width) * shape.height;
        if (count > 0) {
            auto *texels = static_cast<Colour *>(std::malloc(count * sizeof(Colour)));
            for (std::size_t i = 0; i < count; ++i) {
                texels[i] = TEXEL;
            }
            assets.missing = Image{texels, shape.width, shape.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
        }
    }
    void TearDown() override { std::free(assets.missing.data); }

    Assets assets;
    std::vector<MapCell> map = level_with_every_wall_kind();
    std::vector<Colour> pixels = std::vector<Colour>(VIEW_PIXELS);
    std::vector<double> z_buffer = std::vector<double>(VIEW_WIDTH);
};

struct Pose {
    const char *why;
    Player player;
};

const std::vector<Pose> POSES = {
    {"the start pose", start_player()},
    {"on a grid corner next to the textured wall", render_scenes::camera({2.0, 8.0}, 3.1415927f)},
    {"inside a wall cell", render_scenes::camera({1.5, 8.5}, 1.0f)},
    {"touching the textured wall face", render_scenes::camera({2.0, 8.5}, 3.1415927f)},
    {"far outside the map, looking at it", render_scenes::camera({-40.0, 15.0}, 0.0f)},
    {"a camera plane a billion times too wide", render_scenes::with_plane(start_player(), {0.0, 6.6e8})},
    {"a camera plane of 1e-300", render_scenes::with_plane(start_player(), {0.0, 1e-300})},
};

// Whatever the texture, every pixel of the view is the background, the white
// of the horizon band or of fog, a flat wall colour, or TEXEL under fog: no
// byte comes from outside the image. Every pose sees the floor, so a texture
// with pixels shows in each; one without pixels is never sampled.
TEST_P(TextureExtremes, FullFrameDrawsOnlyWhatItMay) {
    const bool has_texels = assets.missing.data != nullptr;
    for (const Pose &pose : POSES) {
        SCOPED_TRACE(pose.why);
        EntityList entities;
        add_level_entities(entities);
        SpriteList sprites;
        rebuild_sprite_list(entities, sprites);
        World world{map.data(), {}};
        render_view(world, pose.player, assets, sprites, pixels.data(), z_buffer.data());
        int textured = 0;
        for (int i = 0; i < VIEW_PIXELS; ++i) {
            const Colour c = pixels[static_cast<std::size_t>(i)];
            const bool allowed = c == BACKGROUND || c == WHITE_PIXEL || c == reference::FLAT_WALL_COLOUR ||
                                 c == reference::WALL_2_COLOUR || (has_texels && is_fogged_texel(c));
            textured += has_texels && c != WHITE_PIXEL && is_fogged_texel(c) ? 1 : 0;
            ASSERT_TRUE(allowed) << "pixel (" << i % VIEW_WIDTH << ", " << i / VIEW_WIDTH << ") is " << int{c.r} << " "
                                 << int{c.g} << " " << int{c.b} << " " << int{c.a};
        }
        EXPECT_EQ(textured > 0, has_texels);
        for (const double depth : z_buffer) {
            ASSERT_TRUE(depth >= 0.0);
        }
    }
}

// Flat walls do not depend on the texture: every column whose ray meets a
// value-3 wall shows magenta at the horizon and records the wall's distance.
TEST_P(TextureExtremes, FlatWallsAreDrawnWhateverTheTexture) {
    // Looking along -y at the diagonal wall.
    const Player player = render_scenes::camera({20.5, 25.5}, -1.5707964f);
    std::fill(pixels.begin(), pixels.end(), BACKGROUND);
    std::fill(z_buffer.begin(), z_buffer.end(), DEPTH_RESET);
    raycast_walls(player, map.data(), assets, pixels.data(), z_buffer.data());
    const Vec2 view = angle_to_cart(player.dir);
    const Vec2 fov_left = view - player.camera_plane;
    const Vec2 fov_right = view + player.camera_plane;
    int checked = 0;
    for (int i = 0; i < VIEW_WIDTH; ++i) {
        const RaycastHit hit = cast_ray(map.data(), player.pos, fov_left + (fov_right - fov_left) * (i / 800.0));
        // Between these distances the stripe is at least 2 rows high and
        // does not reach the top or bottom of the view.
        if (!hit.hit || map[static_cast<std::size_t>(hit.map_pos.y * MAP_WIDTH + hit.map_pos.x)] != 3 ||
            hit.dist < 1.1 || hit.dist > 200.0) {
            continue;
        }
        ++checked;
        EXPECT_EQ(pixels[static_cast<std::size_t>(225 * VIEW_WIDTH + i)], reference::FLAT_WALL_COLOUR)
            << "column " << i;
        EXPECT_EQ(z_buffer[static_cast<std::size_t>(i)], hit.dist) << "column " << i;
    }
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TextureExtremes,
                         testing::Values(TextureShape{"empty: the file could not be read", 0, 0},
                                         TextureShape{"a single texel", 1, 1},
                                         TextureShape{"odd sizes, not powers of two", 3, 5},
                                         TextureShape{"one texel high, masks to row 0", 1024, 1}),
                         [](const testing::TestParamInfo<TextureShape> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// What every pass samples through: an image gives texels only when it has
// both data and a positive size. A zero or negative size with data, as a
// failed conversion may leave, must not be sampled at its data pointer.
TEST(TextureViewExtremes, AnImageWithoutPixelsGivesNoTexels) {
    Colour texels[4] = {TEXEL, TEXEL, TEXEL, TEXEL};
    const struct {
        const char *why;
        void *data;
        int width;
        int height;
    } cases[] = {
        {"no width", texels, 0, 2},          {"no height", texels, 2, 0},          {"no size at all", texels, 0, 0},
        {"a negative width", texels, -2, 2}, {"a negative height", texels, 2, -1}, {"no data", nullptr, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Image image{c.data, c.width, c.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
        EXPECT_EQ(view_of(image).texels, nullptr);
    }
    const TextureView usable = view_of(Image{texels, 2, 2, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8});
    EXPECT_EQ(usable.texels, texels);
    EXPECT_EQ(usable.width, 2);
    EXPECT_EQ(usable.height, 2);
}

} // namespace
} // namespace gc
