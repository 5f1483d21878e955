// Inputs the game never makes but must survive: textures of odd shapes as the
// missing image, sprites on and next to the camera plane, rays from
// coordinates beyond the int range, infinite and NaN values. Under
// AddressSanitizer and UBSan (float-cast-overflow included) these also prove
// that no buffer is read or written outside its bounds and that no conversion
// leaves its range.
#include "frame.h"
#include "level.h"
#include "play_fixture.h"
#include "raycast.h"
#include "rendering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace gc {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr Colour FLAT_WALL{255, 0, 255, 255};
constexpr Colour FLAT_WALL_2{255, 100, 100, 255};
constexpr Colour OPAQUE_WHITE_PIXEL{255, 255, 255, 255};
constexpr Colour TEXEL{40, 90, 160, 255};

// The start-up level with one textured wall (value 1) and one of value 2
// near the player, so that every wall path runs.
std::vector<MapCell> test_level() {
    std::vector<MapCell> map(MAP_CELLS, 0);
    build_level_walls(map.data());
    map[8 * MAP_WIDTH + 1] = 1;
    map[10 * MAP_WIDTH + 4] = 2;
    return map;
}

Player player_at(Vec2 pos, float dir, Vec2 camera_plane) {
    Player player = start_player();
    player.pos = pos;
    player.dir = dir;
    player.camera_plane = camera_plane;
    return player;
}

// The camera plane the controls keep: perpendicular to the view, 0.66 long.
Player facing(Vec2 pos, float dir) {
    const Vec2 view = angle_to_cart(dir);
    return player_at(pos, dir, Vec2{-view.y, view.x} * 0.66);
}

struct TextureShape {
    const char *why;
    int width;
    int height;
};

// The missing image every lookup answers, filled with TEXEL.
class OddTexture : public testing::TestWithParam<TextureShape> {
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
        draw_floor_and_ceiling = true;
    }
    void TearDown() override { std::free(assets.missing.data); }

    Assets assets;
    std::vector<MapCell> map = test_level();
    std::vector<Colour> pixels = std::vector<Colour>(VIEW_PIXELS);
    std::vector<double> z_buffer = std::vector<double>(VIEW_WIDTH);
};

// TEXEL moved some way towards white by fog, channel by channel alike: the
// share of the way each colour channel went agrees within truncation.
bool is_fogged_texel(Colour c) {
    if (c.a != 255 || c.r < TEXEL.r || c.g < TEXEL.g || c.b < TEXEL.b) {
        return false;
    }
    const double t_r = (c.r - TEXEL.r) / (255.0 - TEXEL.r);
    const double t_g = (c.g - TEXEL.g) / (255.0 - TEXEL.g);
    const double t_b = (c.b - TEXEL.b) / (255.0 - TEXEL.b);
    return std::fabs(t_r - t_g) < 0.025 && std::fabs(t_g - t_b) < 0.025;
}

struct Pose {
    const char *why;
    Player player;
};

const std::vector<Pose> POSES = {
    {"the start pose", start_player()},
    {"on a grid corner next to the textured wall", facing({2.0, 8.0}, 3.1415927f)},
    {"inside a wall cell", facing({1.5, 8.5}, 1.0f)},
    {"touching the textured wall face", facing({2.0, 8.5}, 3.1415927f)},
    {"far outside the map, looking at it", facing({-40.0, 15.0}, 0.0f)},
    {"a camera plane a billion times too wide", player_at({3.0, 6.0}, 3.1415927f, {0.0, 6.6e8})},
    {"a camera plane of 1e-300", player_at({3.0, 6.0}, 3.1415927f, {0.0, 1e-300})},
};

// Whatever the texture, every pixel of the view is the background, the white
// of the horizon band or of fog, a flat wall colour, or TEXEL under fog: no
// byte comes from outside the image. A texture without pixels is never sampled.
TEST_P(OddTexture, FullFrameDrawsOnlyWhatItMay) {
    const bool has_texels = assets.missing.data != nullptr;
    int textured = 0;
    for (const Pose &pose : POSES) {
        EntityList entities;
        add_level_entities(entities);
        SpriteList sprites;
        rebuild_sprite_list(entities, sprites);
        World world{map.data(), {}};
        render_view(world, pose.player, assets, sprites, pixels.data(), z_buffer.data());
        for (int i = 0; i < VIEW_PIXELS; ++i) {
            const Colour c = pixels[static_cast<std::size_t>(i)];
            const bool allowed = c == BACKGROUND || c == OPAQUE_WHITE_PIXEL || c == FLAT_WALL || c == FLAT_WALL_2 ||
                                 (has_texels && is_fogged_texel(c));
            textured += has_texels && c != OPAQUE_WHITE_PIXEL && is_fogged_texel(c) ? 1 : 0;
            ASSERT_TRUE(allowed) << pose.why << ": pixel (" << i % VIEW_WIDTH << ", " << i / VIEW_WIDTH << ") is "
                                 << int{c.r} << " " << int{c.g} << " " << int{c.b} << " " << int{c.a};
        }
        for (const double depth : z_buffer) {
            ASSERT_TRUE(depth >= 0.0) << pose.why;
        }
    }
    EXPECT_EQ(textured > 0, has_texels);
}

// Flat walls do not depend on the texture: every column whose ray meets a
// value-3 wall shows magenta at the horizon and records the wall's distance.
TEST_P(OddTexture, FlatWallsAreDrawnWhateverTheTexture) {
    // Looking along -y at the diagonal wall.
    const Player player = facing({20.5, 25.5}, -1.5707964f);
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
        EXPECT_EQ(pixels[static_cast<std::size_t>(225 * VIEW_WIDTH + i)], FLAT_WALL) << "column " << i;
        EXPECT_EQ(z_buffer[static_cast<std::size_t>(i)], hit.dist) << "column " << i;
    }
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OddTexture,
                         testing::Values(TextureShape{"empty: the file could not be read", 0, 0},
                                         TextureShape{"a single texel", 1, 1},
                                         TextureShape{"odd sizes, not powers of two", 3, 5},
                                         TextureShape{"one texel high, masks to row 0", 1024, 1}),
                         [](const testing::TestParamInfo<TextureShape> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

struct SpriteCase {
    const char *why;
    // The sprite at player + view x along + camera plane x across.
    double along;
    double across;
    bool may_draw;
};

// Billboards in front of a 1 x 1 opaque texture with no wall anywhere: a
// sprite on or behind the camera plane draws nothing; one in front draws
// TEXEL (unfogged this close) or nothing, but never anything else, however
// near it is.
TEST(SpriteNearCamera, DrawsTheTexelOrNothing) {
    const SpriteCase cases[] = {
        {"on the player: depth exactly 0", 0.0, 0.0, false},
        {"on the camera plane beside the player", 0.0, 0.5, false},
        {"on the camera plane at its end", 0.0, 1.0, false},
        {"behind the camera", -2.0, 0.0, false},
        {"just behind the plane", -1e-12, 0.0, false},
        {"1e-300 in front: 450 / depth overflows every integer", 1e-300, 0.0, true},
        {"1e-9 in front: sizes beyond the int range", 1e-9, 0.0, true},
        {"1e-6 in front, off to the side", 1e-6, 0.7, true},
        {"2 cells ahead, the plain case", 2.0, 0.0, true},
        {"a million cells ahead: smaller than a pixel", 1e6, 0.0, true},
    };
    Colour texel = TEXEL;
    Assets assets;
    assets.missing = Image{&texel, 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    const Player player = start_player();
    const Vec2 view = angle_to_cart(player.dir);
    const std::vector<double> z_buffer(VIEW_WIDTH, DEPTH_RESET);
    std::vector<Colour> pixels(VIEW_PIXELS);
    for (const SpriteCase &c : cases) {
        Sprite sprite = new_sprite(0, 0.0, {1.0, 1.0});
        sprite.pos = player.pos + view * c.along + player.camera_plane * c.across;
        SpriteList sprites{&sprite};
        std::fill(pixels.begin(), pixels.end(), BACKGROUND);
        render_sprites(player, sprites, assets, pixels.data(), z_buffer.data());
        int drawn = 0;
        for (const Colour pixel : pixels) {
            if (pixel == BACKGROUND) {
                continue;
            }
            ++drawn;
            ASSERT_TRUE(is_fogged_texel(pixel)) << c.why;
        }
        if (!c.may_draw) {
            EXPECT_EQ(drawn, 0) << c.why;
        }
        EXPECT_EQ(sprites.size(), 1u) << c.why;
    }
}

class Extremes : public PlayFixture {};

// The caster from anywhere: a hit always names a wall cell inside the grid.
TEST_F(Extremes, CastRayHitsOnlyWallsInsideTheGrid) {
    const Vec2 values[] = {{0.0, 0.0},  {-0.0, 1.0},     {1e-300, -1.0}, {4.9e-324, 1.0}, {DBL_MAX, -DBL_MAX},
                           {INF, 0.5},  {NaN, 1.0},      {1.0, NaN},     {NaN, NaN},      {3.0, 6.0},
                           {-3e9, 5.5}, {1e300, 1e-300}, {29.0, 29.0},   {30.0, 0.0},     {-INF, -INF}};
    build_level_walls(world.map);
    for (const Vec2 og : values) {
        for (const Vec2 dir : values) {
            const RaycastHit hit = cast_ray(world.map, og, dir);
            if (!hit.hit) {
                EXPECT_TRUE(hit.dist == 0.0 && hit.side == 0 && hit.map_pos.x == 0 && hit.map_pos.y == 0);
                continue;
            }
            ASSERT_TRUE(hit.map_pos.x >= 0 && hit.map_pos.x < MAP_WIDTH && hit.map_pos.y >= 0 &&
                        hit.map_pos.y < MAP_HEIGHT);
            EXPECT_GT(world.map[hit.map_pos.y * MAP_WIDTH + hit.map_pos.x], 0);
            EXPECT_TRUE(hit.side == 0 || hit.side == 1);
        }
    }
}

} // namespace
} // namespace gc
