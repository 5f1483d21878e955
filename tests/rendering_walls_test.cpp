// The wall pass, case by case: projected extents, flat colours, fog, texture
// addressing and mirroring, and the depth it stores.
#include "render/rendering_internal.h"

#include "game/level.h"
#include "reference_renderer.h"
#include "render_pass_frame.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace gc {
namespace {

using Map = std::vector<MapCell>;

Map empty_map() { return Map(MAP_CELLS, 0); }

void set_cell(Map &map, int x, int y, MapCell value) { map[y * MAP_WIDTH + x] = value; }

// A wall of `value` filling map column x = 1, for the camera that looks along
// -x: every camera ray then has x component -1 and meets it at one distance.
Map wall_column_at_1(MapCell value) {
    Map map = empty_map();
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        set_cell(map, 1, y, value);
    }
    return map;
}

Player looking_along_minus_x(Vec2 pos) {
    Player player = start_player();
    player.pos = pos;
    return player;
}

struct StripeCase {
    double distance;
    int first_row;
    int last_row;
    const char *why;
};

class WallStripe : public testing::TestWithParam<StripeCase> {};

TEST_P(WallStripe, CoversItsRowsInEveryColumnAndStoresItsDepth) {
    const StripeCase &c = GetParam();
    const Map map = wall_column_at_1(3);
    Frame frame;
    raycast_walls(looking_along_minus_x({2.0 + c.distance, 15.5}), map.data(), Assets{}, frame.pixels.data(),
                  frame.z_buffer.data());
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        ASSERT_EQ(frame.z_buffer[x], 2.0 + c.distance - 2.0) << "column " << x;
        for (int y = 0; y < VIEW_HEIGHT; ++y) {
            const bool inside = y >= c.first_row && y <= c.last_row;
            ASSERT_EQ(frame.at(x, y), inside ? reference::FLAT_WALL_COLOUR : SENTINEL)
                << "column " << x << " row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WallStripe,
                         testing::Values(StripeCase{0.0, 0, 448, "touching: line height 450, row 449 never drawn"},
                                         StripeCase{0.5, 0, 448, "line height 900 clipped at both ends"},
                                         StripeCase{1e-12, 0, 448, "450 / distance beyond the int range saturates"},
                                         StripeCase{1.0, 0, 448, "line height 450 ends at row 449, not drawn"},
                                         StripeCase{1.5, 75, 374, "line height 300"},
                                         StripeCase{2.0, 113, 336, "odd line height 225 draws 224 rows"},
                                         StripeCase{3.0, 150, 299, "line height 150"},
                                         StripeCase{20.0, 214, 235, "line height 22"},
                                         StripeCase{21.0, 215, 234, "line height 21, odd"}));

TEST(Walls, FlatColoursDependOnlyOnTheCellValue) {
    const std::pair<MapCell, Colour> cases[] = {
        {2, reference::WALL_2_COLOUR}, // value 2 has its own colour
        {3, reference::FLAT_WALL_COLOUR},
        {7, reference::FLAT_WALL_COLOUR},
        {INT16_MAX, reference::FLAT_WALL_COLOUR},
    };
    for (const auto &[value, colour] : cases) {
        const Map map = wall_column_at_1(value);
        Frame frame;
        // At distance 15 a textured wall would be half-way to white; flat ones are not fogged.
        raycast_walls(looking_along_minus_x({17.0, 15.5}), map.data(), Assets{}, frame.pixels.data(),
                      frame.z_buffer.data());
        EXPECT_EQ(frame.at(400, 225), colour) << "value " << value;
        EXPECT_EQ(frame.at(0, 220), colour) << "value " << value;
    }
}

TEST(Walls, MissingColumnsKeepPixelsAndDepth) {
    Map map = empty_map();
    set_cell(map, 1, 6, 3);
    Frame frame;
    raycast_walls(looking_along_minus_x({3.5, 6.5}), map.data(), Assets{}, frame.pixels.data(), frame.z_buffer.data());
    EXPECT_EQ(frame.z_buffer[400], 1.5);
    EXPECT_EQ(frame.at(400, 225), reference::FLAT_WALL_COLOUR);
    // The outer rays pass beside the single wall cell and leave the grid.
    for (int x : {0, 799}) {
        EXPECT_EQ(frame.z_buffer[x], DEPTH_RESET) << "column " << x;
        for (int y = 0; y < VIEW_HEIGHT; ++y) {
            ASSERT_EQ(frame.at(x, y), SENTINEL) << "column " << x << " row " << y;
        }
    }
}

struct FogCase {
    uint8_t channel;
    double distance;
    uint8_t expected;
    const char *why;
};

class WallFog : public testing::TestWithParam<FogCase> {};

TEST_P(WallFog, MovesEveryChannelTowardsWhite) {
    const FogCase &c = GetParam();
    const TestImage texel(render_scenes::make_solid(1, 1, {c.channel, c.channel, c.channel, c.channel}));
    const Map map = wall_column_at_1(1);
    Frame frame;
    raycast_walls(looking_along_minus_x({2.0 + c.distance, 15.5}), map.data(), assets_with(texel.image),
                  frame.pixels.data(), frame.z_buffer.data());
    const Colour expected{c.expected, c.expected, c.expected, c.expected};
    EXPECT_EQ(frame.at(400, 225), expected);
    EXPECT_EQ(frame.at(390, 225), expected) << "the same distance in every column";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WallFog,
    testing::Values(FogCase{100, 0.0, 100, "no fog at distance 0"},
                    FogCase{100, 15.0, 177, "half-way: 177.5 truncated"}, FogCase{0, 15.0, 127, "black half-way"},
                    FogCase{255, 15.0, 255, "white stays white"}, FogCase{0, 7.5, 63, "a quarter of the way"},
                    FogCase{100, 30.0, 255, "white at 30"}, FogCase{0, 30.0, 255, "even black is white at 30"},
                    FogCase{200, 44.0, 255, "beyond 30 the weight exceeds 1 and clamps"}));

TEST(Walls, TexturedStripeSamplesDownTheTexture) {
    // Rows of distinct colours, so a pixel names the texel row it shows.
    Image image = render_scenes::make_solid(1, 16, {0, 0, 0, 255});
    for (int v = 0; v < 16; ++v) {
        static_cast<Colour *>(image.data)[v] = {static_cast<uint8_t>(10 * v), 7, 9, 255};
    }
    const TestImage texture(image);
    const Map map = wall_column_at_1(1);

    Frame touching;
    raycast_walls(looking_along_minus_x({2.0, 15.5}), map.data(), assets_with(texture.image), touching.pixels.data(),
                  touching.z_buffer.data());
    // Line height 450: texel row floor(y * 16 / 450), unfogged.
    for (int y : {0, 28, 29, 224, 448}) {
        EXPECT_EQ(touching.at(400, y), render_scenes::texel(texture.image, 0, y * 16 / 450)) << "row " << y;
    }

    Frame half;
    raycast_walls(looking_along_minus_x({2.5, 15.5}), map.data(), assets_with(texture.image), half.pixels.data(),
                  half.z_buffer.data());
    // Line height 900, clipped at the top: the first row is a quarter down the texture.
    EXPECT_EQ(half.at(400, 0), reference::shade(render_scenes::texel(texture.image, 0, 4), 0.5));
    EXPECT_EQ(half.at(400, 448), reference::shade(render_scenes::texel(texture.image, 0, 11), 0.5));
}

struct MirrorCase {
    const char *why;
    Vec2 pos;
    float angle;
    std::pair<IntPair, IntPair> wall_line; // first and last cell
    int expected_column;
};

class WallMirroring : public testing::TestWithParam<MirrorCase> {};

TEST_P(WallMirroring, FlipsTheTextureColumnOnlyForTwoFaces) {
    const MirrorCase &c = GetParam();
    // Four texel columns; the camera stands one cell from the wall, 0.3 of
    // the way along the face, where texel column 1 is unmirrored.
    Image image = render_scenes::make_solid(4, 1, {0, 0, 0, 255});
    for (int u = 0; u < 4; ++u) {
        static_cast<Colour *>(image.data)[u] = {static_cast<uint8_t>(40 + 50 * u), 20, 30, 255};
    }
    const TestImage texture(image);
    Map map = empty_map();
    for (int y = c.wall_line.first.y; y <= c.wall_line.second.y; ++y) {
        for (int x = c.wall_line.first.x; x <= c.wall_line.second.x; ++x) {
            set_cell(map, x, y, 1);
        }
    }
    Frame frame;
    raycast_walls(render_scenes::camera(c.pos, c.angle), map.data(), assets_with(texture.image), frame.pixels.data(),
                  frame.z_buffer.data());
    EXPECT_NEAR(frame.z_buffer[400], 1.0, 1e-12);
    EXPECT_EQ(frame.at(400, 225), reference::shade(render_scenes::texel(texture.image, c.expected_column, 0), 1.0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WallMirroring,
    testing::Values(MirrorCase{"x side, ray towards -x: as is", {3.0, 15.3}, 3.1415927f, {{1, 0}, {1, 29}}, 1},
                    MirrorCase{"x side, ray towards +x: mirrored", {27.0, 15.3}, 0.0f, {{28, 0}, {28, 29}}, 2},
                    MirrorCase{"y side, ray towards -y: mirrored", {15.3, 3.0}, -1.5707964f, {{0, 1}, {29, 1}}, 2},
                    MirrorCase{"y side, ray towards +y: as is", {15.3, 27.0}, 1.5707964f, {{0, 28}, {29, 28}}, 1}));

// A face's coordinate in [-2^-54, 0) leaves wall_x at exactly 1: the texel
// column rounds up to the width, and mirrored it is -1, left of the texture.
// A ray that enters row 0 from above the map on the very step that reaches
// the face gets there, where the step's tie goes to row 0 and the rounded
// coordinate stays below it (from inside the map the rounding all but never
// allows it): the camera a hair above the top edge, looking along +x at a
// textured wall down map column 5. Column 399 is that ray, the
// last of a block of 16 whose other stripes hit the face with it, all as tall
// as the whole view: a block every other way drawn in one piece.
TEST(Walls, AColumnLeftOfItsTextureInABlockOfLikeStripesIsDrawnAsTheReferenceDrawsIt) {
    constexpr int COLUMN = 399;
    // Two rows of four texels: rows that show texel row 0 would read before
    // the image, those of row 1 read the last texel of row 0.
    Image image = render_scenes::make_solid(4, 2, {0, 0, 0, 255});
    for (int i = 0; i < 8; ++i) {
        static_cast<Colour *>(image.data)[i] = {static_cast<uint8_t>(30 * i + 10), 50, 70, 255};
    }
    const TestImage texture(image);
    Map map = empty_map();
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        set_cell(map, 5, y, 1);
    }
    const Player player = render_scenes::camera({4.41, -0x1.fe64f54d1e7eap-11}, 0.0f);
    const Assets assets = assets_with(texture.image);
    Frame want;
    reference::raycast_walls(player, map.data(), assets, want.pixels.data(), want.z_buffer.data());
    int skipped = 0;
    for (int y = 0; y < VIEW_HEIGHT; ++y) {
        skipped += want.at(COLUMN, y) == SENTINEL ? 1 : 0;
    }
    ASSERT_GT(skipped, 0) << "the pose no longer puts column " << COLUMN << " left of its texture";
    ASSERT_LT(skipped, VIEW_HEIGHT - 1) << "column " << COLUMN << " shows no texel at all";
    for (int x = COLUMN - 15; x < COLUMN; ++x) {
        ASSERT_EQ(want.at(x, 0), reference::shade(render_scenes::texel(texture.image, 3, 0), want.z_buffer[x]))
            << "column " << x << " does not show the face in its top row";
    }

    Frame got;
    raycast_walls(player, map.data(), assets, got.pixels.data(), got.z_buffer.data());
    EXPECT_EQ(got.z_buffer, want.z_buffer);
    for (int y = 0; y < VIEW_HEIGHT; ++y) {
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            ASSERT_EQ(got.at(x, y), want.at(x, y)) << "column " << x << " row " << y;
        }
    }
}

TEST(Walls, AnEmptyTextureDrawsNothingButStillStoresTheDepth) {
    const Map map = wall_column_at_1(1);
    Frame frame;
    raycast_walls(looking_along_minus_x({4.0, 15.5}), map.data(), Assets{}, frame.pixels.data(), frame.z_buffer.data());
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        ASSERT_EQ(frame.z_buffer[x], 2.0);
    }
    for (const Colour &pixel : frame.pixels) {
        ASSERT_EQ(pixel, SENTINEL);
    }
}

// A textured wall faced squarely and up close: every column shows it at one
// distance over the whole view, blocks of like stripes side by side, drawn
// from the lines of their texel rows. The lines of textures up to 64 texels
// tall are kept for all of them until the rows are written; of taller ones
// for only some blocks (half at 128, fewer at 256 and 449), the others
// written as they are made. Heights not a power of two mask as the
// reference masks.
TEST(Walls, AWallFacedSquarelyUpCloseIsDrawnAsTheReferenceDrawsItWhateverTheTexturesHeight) {
    const Map map = wall_column_at_1(1);
    for (const int height : {64, 128, 256, 300, 449}) {
        const TestImage texture(render_scenes::make_texture(64, height, 7));
        const Assets assets = assets_with(texture.image);
        for (const double x : {2.05, 2.3}) {
            const Player player = looking_along_minus_x({x, 15.5});
            Frame want;
            reference::raycast_walls(player, map.data(), assets, want.pixels.data(), want.z_buffer.data());
            Frame got;
            raycast_walls(player, map.data(), assets, got.pixels.data(), got.z_buffer.data());
            ASSERT_EQ(got.z_buffer, want.z_buffer) << "height " << height << " at x " << x;
            for (int y = 0; y < VIEW_HEIGHT; ++y) {
                for (int c = 0; c < VIEW_WIDTH; ++c) {
                    ASSERT_EQ(got.at(c, y), want.at(c, y))
                        << "height " << height << " at x " << x << ": column " << c << " row " << y;
                }
            }
        }
    }
}

} // namespace
} // namespace gc
