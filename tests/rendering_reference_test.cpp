// The optimised render passes against the straightforward reference renderer,
// bit for bit, over camera poses and texture sizes picked to reach every path
// of the fast code: power-of-two and other texture sizes, floor rows crossing
// zero and powers of two, rounding ties in the floor stepping, coordinates too
// far out for the fast path, textured and flat walls, rays from outside the
// grid, and sprites near, far, behind, shifted and scaled.
#include "game/frame.h"
#include "game/level.h"
#include "pixel_compare.h"
#include "reference_renderer.h"
#include "render/rendering_internal.h"
#include "render_scenes.h"
#include "slices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace gc {
namespace {

using render_scenes::camera;
using render_scenes::same_pixels;
using render_scenes::turned;
using render_scenes::with_plane;

struct Pose {
    const char *name;
    Player player;
};

std::vector<Pose> poses() {
    const Player start = start_player();
    // Floor steps of 1.5 and 2.5 units of the last place at x near 2^28, from
    // an odd number of units: rows 300 and 270 round ties to even.
    const Player ties = with_plane(camera({268435456.375 + 0x1p-24, 5.5}, 0.0f), {200.0 / 16777216.0, 0.0});
    return {
        {"start", start},
        {"turned_left", turned(start, -1.25f)},
        {"walked_to_the_pickup", render_scenes::walked(turned(start, 2.6f), 1.0)},
        {"wall_up_close", render_scenes::facing_wall_up_close()},
        {"along_the_diagonal", camera({20.5, 25.5}, -2.356f)},
        {"on_grid_lines", camera({4.0, 10.0}, 0.0f)},
        {"towards_negative_x", camera({1.5, 28.5}, 3.1415927f)},
        {"across_the_origin", camera({0.5, 0.5}, 2.4f)},
        {"inside_a_wall", camera({15.5, 0.5}, 1.0f)},
        {"far_outside", camera({1e12, -3e11}, 1.0f)},
        {"large_coordinates", camera({-5e8, 7.25}, 0.3f)},
        {"rounding_ties", ties},
        {"tiny_plane", with_plane(start, {0.0, 1e-9})},
        {"huge_plane", with_plane(start, {0.0, 40.0})},
    };
}

// The start level with some walls textured (value 1) or drawn in the value-2
// colour, and sprites in many situations besides the level's two.
void furnish(render_scenes::Scene &scene) {
    int n = 0;
    for (MapCell &cell : scene.map) {
        if (cell > 0) {
            cell = static_cast<MapCell>(n % 3 == 0 ? 1 : n % 3 == 1 ? 2 : 3);
            ++n;
        }
    }
    scene.map[12 * MAP_WIDTH + 4] = 1;
    scene.map[20 * MAP_WIDTH + 9] = 1;
    scene.add_sprite({1.0, 6.0}, 0, 0.0, {1.0, 1.0});
    scene.add_sprite({2.2, 6.4}, 1, 40.0, {0.5, 2.0});
    scene.add_sprite({2.9999999, 6.0}, 2, 0.0, {1.0, 1.0});
    scene.add_sprite({8.0, 14.0}, 3, -30.0, {1.5, 0.75});
    scene.add_sprite({-4.0, 5.0}, 4, 0.0, {0.0, 0.0});
    scene.add_sprite({6.0, 20.0}, 5, 10.0, {-1.0, 2.0});
    scene.add_sprite({18.0, 22.0}, 6, 0.0, {1.0, 1.0});
    scene.add_sprite({5.0, 6.0}, 7, 0.0, {1.0, 1.0});
}

void expect_same_frame(render_scenes::Scene &scene, const std::string &what, bool draw_floor_and_ceiling = true) {
    std::vector<Colour> expected(VIEW_PIXELS);
    std::vector<double> expected_z(VIEW_WIDTH);
    scene.rebuild_sprites();
    reference::render_view(scene.world, scene.player, scene.assets, scene.sprites, expected.data(), expected_z.data(),
                           draw_floor_and_ceiling);
    const SpriteList expected_order = scene.sprites;
    std::vector<double> expected_dist;
    for (const Sprite *sprite : scene.sprites) {
        expected_dist.push_back(sprite->player_dist);
    }

    std::vector<Colour> actual(VIEW_PIXELS);
    std::vector<double> actual_z(VIEW_WIDTH);
    scene.rebuild_sprites();
    const SpriteList list_order = scene.sprites;
    // A mark the renderer would overwrite if it wrote the game's records.
    for (Sprite *sprite : scene.sprites) {
        sprite->player_dist = -1.0;
    }
    SpriteOrder order;
    render_view(scene.world, scene.player, scene.assets, scene.sprites, order, actual.data(), actual_z.data(), nullptr,
                draw_floor_and_ceiling);
    EXPECT_TRUE(same_pixels(expected, actual)) << what;
    EXPECT_EQ(actual_z, expected_z) << what;
    EXPECT_EQ(scene.sprites, list_order) << what << ": the game's list is left as it was";
    const std::vector<const Sprite *> far_to_near(expected_order.begin(), expected_order.end());
    std::vector<const Sprite *> actual_order;
    std::vector<double> actual_dist;
    for (const SpriteOrder::Entry &entry : order.far_to_near) {
        actual_order.push_back(entry.sprite);
        actual_dist.push_back(entry.distance);
        EXPECT_EQ(entry.sprite->player_dist, -1.0) << what << ": the game's records are not written";
    }
    EXPECT_EQ(actual_order, far_to_near) << what;
    EXPECT_EQ(actual_dist, expected_dist) << what;
}

struct Size {
    int width;
    int height;
};

class FrameAgainstReference : public testing::TestWithParam<std::tuple<Pose, Size>> {};

TEST_P(FrameAgainstReference, IsBitIdentical) {
    const auto &[pose, size] = GetParam();
    render_scenes::Scene scene;
    furnish(scene);
    scene.set_texture(render_scenes::make_texture(size.width, size.height, 11));
    scene.player = pose.player;
    expect_same_frame(scene, pose.name);
}

std::string frame_name(const testing::TestParamInfo<std::tuple<Pose, Size>> &info) {
    const auto &[pose, size] = info.param;
    return std::string(pose.name) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Every pose with a power-of-two texture (the fast floor path) and with one
// of another size (the plain path).
INSTANTIATE_TEST_SUITE_P(Poses, FrameAgainstReference,
                         testing::Combine(testing::ValuesIn(poses()), testing::Values(Size{64, 64}, Size{3, 5})),
                         frame_name);

// A few poses with textures of many shapes.
INSTANTIATE_TEST_SUITE_P(Textures, FrameAgainstReference,
                         testing::Combine(testing::Values(poses()[0], poses()[2], poses()[7]),
                                          testing::Values(Size{1, 1}, Size{16, 8}, Size{2, 64}, Size{5, 3},
                                                          Size{256, 4}, Size{1, 32})),
                         frame_name);

// Poses nobody picked by hand: random positions on and far off the map,
// random view angles and camera planes of random length and handedness, with
// a power-of-two texture (the integer floor stepping) and another size.
class FrameAgainstReferenceAtRandomPoses : public Slice {};

TEST_P(FrameAgainstReferenceAtRandomPoses, IsBitIdentical) {
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> on_map(-2.0, 32.0);
    std::uniform_real_distribution<double> far_off(-1e7, 1e7);
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f);
    std::uniform_real_distribution<double> plane_length(0.05, 3.0);
    for (int i = 0; i < 120; ++i) {
        const bool far = i % 6 == 5;
        Player player =
            camera({far ? far_off(random) : on_map(random), far ? far_off(random) : on_map(random)}, angle(random));
        const Vec2 view = angle_to_cart(player.dir);
        const double length = plane_length(random) * (i % 2 == 0 ? 1.0 : -1.0);
        player.camera_plane = Vec2{-view.y, view.x} * length;
        if (!mine(static_cast<std::size_t>(i))) {
            continue;
        }

        render_scenes::Scene scene;
        furnish(scene);
        scene.player = player;
        scene.set_texture(i % 3 == 0 ? render_scenes::make_texture(3, 5, 31) : render_scenes::standard_texture());
        expect_same_frame(scene, "random pose " + std::to_string(i) + " at (" + std::to_string(player.pos.x) + ", " +
                                     std::to_string(player.pos.y) + ") angle " + std::to_string(player.dir));
    }
}

INSTANTIATE_TEST_SUITE_P(, FrameAgainstReferenceAtRandomPoses, testing::Range(0, SLICES));

TEST(FrameAgainstReference, WithoutFloorAndCeiling) {
    render_scenes::Scene furnished;
    furnish(furnished);
    furnished.set_texture(render_scenes::standard_texture());
    expect_same_frame(furnished, "start without floor and ceiling", false);

    render_scenes::Scene level;
    level.set_texture(render_scenes::standard_texture());
    std::vector<Colour> pixels(VIEW_PIXELS);
    std::vector<double> z_buffer(VIEW_WIDTH);
    render_view(level.world, level.player, level.assets, level.sprites, pixels.data(), z_buffer.data(), nullptr, false);
    // The start view's right half has no wall and no sprite.
    for (int y : {0, 100, 224, 300, 449}) {
        EXPECT_EQ(pixels[y * VIEW_WIDTH + 700], BACKGROUND) << "row " << y;
    }
    EXPECT_EQ(z_buffer[700], DEPTH_RESET);
}

TEST(FrameAgainstReference, WithAnEmptyImage) {
    render_scenes::Scene scene;
    furnish(scene);
    expect_same_frame(scene, "start with an empty missing image");
}

struct FloorSet {
    const char *name;
    Size odd;
    Size even;
    Size ceiling;
};

class FloorTexturesAgainstReference : public testing::TestWithParam<std::tuple<Pose, FloorSet>> {};

TEST_P(FloorTexturesAgainstReference, IsBitIdentical) {
    const auto &[pose, set] = GetParam();
    const Image odd = render_scenes::make_texture(set.odd.width, set.odd.height, 21);
    const Image even = render_scenes::make_texture(set.even.width, set.even.height, 22);
    const Image ceiling = render_scenes::make_texture(set.ceiling.width, set.ceiling.height, 23);
    const reference::WorldTextures floor_lookup = [&](int32_t index) { return index == 1 ? &even : &odd; };
    const reference::WorldTextures ceiling_lookup = [&](int32_t) { return &ceiling; };

    std::vector<Colour> expected(VIEW_PIXELS, Colour{1, 2, 3, 4});
    reference::raycast_floors(pose.player, floor_lookup, ceiling_lookup, expected.data());
    std::vector<Colour> actual(VIEW_PIXELS, Colour{1, 2, 3, 4});
    raycast_floors(pose.player, FloorTextures{{&odd, &even}, &ceiling}, actual.data());
    EXPECT_TRUE(same_pixels(expected, actual)) << pose.name << ", " << set.name;
    UnloadImage(odd);
    UnloadImage(even);
    UnloadImage(ceiling);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, FloorTexturesAgainstReference,
    testing::Combine(testing::Values(poses()[0], poses()[1], poses()[7], poses()[11]),
                     testing::Values(FloorSet{"two floors and a smaller ceiling", {16, 16}, {16, 16}, {4, 2}},
                                     FloorSet{"two floors and a larger ceiling", {8, 4}, {8, 4}, {32, 64}},
                                     FloorSet{"floors of different sizes", {8, 4}, {16, 16}, {3, 5}},
                                     FloorSet{"floors of another shape", {3, 5}, {3, 5}, {3, 5}})),
    [](const testing::TestParamInfo<std::tuple<Pose, FloorSet>> &info) {
        std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
        for (char &c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

// The floor pass on every path against the reference, with floors `odd`
// and `even` and the ceiling `ceiling`.
void expect_floors_as_reference(const Pose &pose, const Image &odd, const Image &even, const Image &ceiling,
                                const std::string &textures) {
    const reference::WorldTextures floor_lookup = [&](int32_t index) { return index == 1 ? &even : &odd; };
    const reference::WorldTextures ceiling_lookup = [&](int32_t) { return &ceiling; };
    std::vector<Colour> expected(VIEW_PIXELS, Colour{1, 2, 3, 4});
    reference::raycast_floors(pose.player, floor_lookup, ceiling_lookup, expected.data());
    for (Instructions path : available_instructions()) {
        std::vector<Colour> actual(VIEW_PIXELS, Colour{1, 2, 3, 4});
        raycast_floors(pose.player, FloorTextures{{&odd, &even}, &ceiling}, actual.data(), nullptr, path);
        EXPECT_TRUE(same_pixels(expected, actual))
            << pose.name << ", " << textures << " on " << instructions_name(path);
    }
}

// A floor and ceiling of one image of equal blocks are shaded from a texture
// of one texel a block: blocks of many shapes, of few colours (through the
// palette too) and of many, and blocks too small to shrink the texture
// enough.
struct Blocks {
    int width;
    int height;
    int block_width;
    int block_height;
    int colours;
};

Image block_texture(const Blocks &blocks) {
    Image image = render_scenes::make_solid(blocks.width, blocks.height, Colour{0, 0, 0, 0});
    auto *texels = static_cast<Colour *>(image.data);
    const int across = blocks.width / blocks.block_width;
    for (int y = 0; y < blocks.height; ++y) {
        for (int x = 0; x < blocks.width; ++x) {
            const int i = (x / blocks.block_width + across * (y / blocks.block_height)) % blocks.colours;
            texels[y * blocks.width + x] = Colour{static_cast<uint8_t>(37 * i), static_cast<uint8_t>(250 - 3 * i),
                                                  static_cast<uint8_t>(11 * i * i), static_cast<uint8_t>(255 - 5 * i)};
        }
    }
    return image;
}

class BlockFloorsAgainstReference : public testing::TestWithParam<std::tuple<Pose, Blocks>> {};

TEST_P(BlockFloorsAgainstReference, IsBitIdentical) {
    const auto &[pose, blocks] = GetParam();
    const Image image = block_texture(blocks);
    expect_floors_as_reference(pose, image, image, image,
                               std::to_string(blocks.width) + " x " + std::to_string(blocks.height) + " in blocks of " +
                                   std::to_string(blocks.block_width) + " x " + std::to_string(blocks.block_height));
    UnloadImage(image);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockFloorsAgainstReference,
                         testing::Combine(testing::Values(poses()[0], poses()[1], poses()[7]),
                                          testing::Values(Blocks{64, 64, 8, 8, 2}, Blocks{64, 64, 4, 4, 256},
                                                          Blocks{16, 8, 2, 4, 5}, Blocks{8, 32, 8, 1, 3},
                                                          Blocks{4, 4, 4, 4, 1}, Blocks{64, 64, 1, 2, 300})));

// A view square to the grid keeps one code along each row on one axis, and
// a floor and ceiling of one texture are then shaded from one line of it, a
// row of texels or a column: views along both axes, both ways, off the origin
// and across it, with planes wide enough for far rows of many texels a pixel
// and narrow enough for near rows alone, and lines of one texel, of the
// longest shaded from a line and of longer ones, of many colours and of few.
std::vector<Pose> square_poses() {
    const Player start = start_player();
    return {
        {"square_along_x", start},
        {"square_along_y", with_plane(camera({5.5, 12.25}, 1.5707964f), {0.66, 0.0})},
        {"square_along_y_downwards_below_the_origin", with_plane(camera({-3.25, -7.5}, -1.5707964f), {-0.66, 0.0})},
        {"square_across_the_origin", with_plane(camera({0.25, -0.75}, 3.1415927f), {0.0, 0.66})},
        {"square_with_a_wide_plane", with_plane(start, {0.0, 6.0})},
        {"square_with_a_narrow_plane", with_plane(camera({2.5, 9.75}, 1.5707964f), {-0.04, 0.0})},
    };
}

class SquareViewFloorsAgainstReference : public testing::TestWithParam<std::tuple<Pose, Size>> {};

TEST_P(SquareViewFloorsAgainstReference, IsBitIdentical) {
    const auto &[pose, size] = GetParam();
    const std::string shape = std::to_string(size.width) + " x " + std::to_string(size.height);
    const Image many = render_scenes::make_texture(size.width, size.height, 31);
    expect_floors_as_reference(pose, many, many, many, shape);
    UnloadImage(many);
    const Image few = block_texture(Blocks{size.width, size.height, 1, 1, 3});
    expect_floors_as_reference(pose, few, few, few, shape + " of three colours");
    UnloadImage(few);
}

INSTANTIATE_TEST_SUITE_P(Lines, SquareViewFloorsAgainstReference,
                         testing::Combine(testing::ValuesIn(square_poses()),
                                          testing::Values(Size{64, 64}, Size{256, 4}, Size{4, 256}, Size{512, 2},
                                                          Size{2, 512}, Size{1, 1}, Size{16, 2})),
                         frame_name);

// Floors of few colours are shaded through their palette. Two 64 x 64
// textures, the odd cells' in blocks of `odd_colours` colours and the even
// cells' of `even_colours` more (the first shared with the odd texture, so
// both number it alike), up to and past the palette's size.
Image few_colour_texture(int colours, int first) {
    Image image = render_scenes::make_solid(64, 64, Colour{0, 0, 0, 0});
    auto *texels = static_cast<Colour *>(image.data);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int i = first + ((x / 4) + 3 * (y / 8)) % colours;
            texels[y * 64 + x] = Colour{static_cast<uint8_t>(15 * i), static_cast<uint8_t>(250 - 13 * i),
                                        static_cast<uint8_t>(40 + 7 * i), static_cast<uint8_t>(255 - 11 * i)};
        }
    }
    return image;
}

struct FewColours {
    int odd_colours;
    int even_colours;
};

class FewColourFloorsAgainstReference : public testing::TestWithParam<std::tuple<Pose, FewColours>> {};

TEST_P(FewColourFloorsAgainstReference, IsBitIdentical) {
    const auto &[pose, colours] = GetParam();
    const Image odd = few_colour_texture(colours.odd_colours, 0);
    const Image even = few_colour_texture(colours.even_colours, colours.odd_colours - 1);
    expect_floors_as_reference(pose, odd, even, odd,
                               std::to_string(colours.odd_colours) + " and " + std::to_string(colours.even_colours) +
                                   " colours");
    UnloadImage(odd);
    UnloadImage(even);
}

INSTANTIATE_TEST_SUITE_P(Palettes, FewColourFloorsAgainstReference,
                         testing::Combine(testing::Values(poses()[0], poses()[1], poses()[7]),
                                          testing::Values(FewColours{2, 3}, FewColours{9, 8}, FewColours{9, 9})));

} // namespace
} // namespace gc
