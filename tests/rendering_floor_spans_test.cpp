// The floor and ceiling shaded only where the walls leave the view open: the
// floor pass given walls by hand leaves exactly the pixels a wall writes (and
// whose mirrored row a wall writes too) unshaded and shades every other pixel
// as the whole floor does, and whole frames where walls and floor meet, or
// from random poses among textured walls, are the reference renderer's.
#include "render/rendering_internal.h"
#include "slices.h"

#include "game/frame.h"
#include "game/level.h"
#include "pixel_compare.h"
#include "reference_renderer.h"
#include "render_pass_frame.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace gc {
namespace {

// ---- The integer stepping from a later point ----

struct FromCase {
    double start;
    double step;
    int size_log2;
    const char *why;
};

class SteppedCodesFrom : public testing::TestWithParam<FromCase> {};

// On every path of instructions this processor has, against the
// whole row stepped on the baseline's.
TEST_P(SteppedCodesFrom, AreTheWholeRowsCodesFromTheFirstPointAskedFor) {
    const FromCase &c = GetParam();
    std::vector<uint32_t> whole(VIEW_WIDTH);
    stepped_codes_from(c.start, c.step, c.size_log2, 0, VIEW_WIDTH, whole.data(), Instructions::BASELINE);
    for (const Instructions instructions : available_instructions()) {
        for (const int first : {0, 1, 3, 4, 399, 400, 797, 799, 800}) {
            constexpr uint32_t UNTOUCHED = 0xdeadbeefU;
            std::vector<uint32_t> codes(VIEW_WIDTH, UNTOUCHED);
            stepped_codes_from(c.start, c.step, c.size_log2, first, VIEW_WIDTH, codes.data(), instructions);
            for (int k = 0; k < VIEW_WIDTH; ++k) {
                ASSERT_EQ(codes[k], k < first ? UNTOUCHED : whole[k])
                    << c.why << ": from point " << first << ", point " << k << ", " << instructions_name(instructions);
            }
        }
    }
}

// The change points, spread back over the points they stand for, are the
// codes themselves, and no change repeats the code before it.
TEST_P(SteppedCodesFrom, ChangePointsSpellOutTheSameCodes) {
    const FromCase &c = GetParam();
    std::vector<uint32_t> whole(VIEW_WIDTH);
    stepped_codes_from(c.start, c.step, c.size_log2, 0, VIEW_WIDTH, whole.data(), Instructions::BASELINE);
    for (const int first : {0, 1, 3, 399, 799}) {
        CodeChanges changes;
        stepped_code_changes(c.start, c.step, c.size_log2, first, VIEW_WIDTH, changes);
        ASSERT_GT(changes.count, 0) << c.why;
        ASSERT_EQ(changes.at[0], first) << c.why;
        for (int i = 0; i < changes.count; ++i) {
            const int end = i + 1 < changes.count ? changes.at[i + 1] : VIEW_WIDTH;
            ASSERT_LT(changes.at[i], end) << c.why << ": change " << i;
            if (i > 0) {
                ASSERT_NE(changes.code[i], changes.code[i - 1]) << c.why << ": change " << i;
            }
            for (int k = changes.at[i]; k < end; ++k) {
                ASSERT_EQ(changes.code[i], whole[k]) << c.why << ": from point " << first << ", point " << k;
            }
        }
    }
}

// A code's part of a texel's index, as IndexPart describes it.
uint32_t part_of(const IndexPart &part, uint32_t code) {
    const uint32_t coordinate = code & ((uint32_t{1} << part.size_log2) - 1);
    return (coordinate << part.place) | (part.parity ? ((code >> part.size_log2) & 1) << 31 : 0);
}

// The same change points with each code as its part of a texel's index, at
// the x axis's place and the y axis's, the parity kept in the top bit or
// left out: spread back over the points, each point's code's part.
TEST_P(SteppedCodesFrom, IndexPartsSpellOutEachPointsPart) {
    const FromCase &c = GetParam();
    std::vector<uint32_t> whole(VIEW_WIDTH);
    stepped_codes_from(c.start, c.step, c.size_log2, 0, VIEW_WIDTH, whole.data(), Instructions::BASELINE);
    for (const IndexPart part : {IndexPart{c.size_log2, 0, true}, IndexPart{c.size_log2, 0, false},
                                 IndexPart{c.size_log2, 7, true}, IndexPart{c.size_log2, 30 - c.size_log2, false}}) {
        for (const int first : {0, 1, 3, 399, 799}) {
            CodeChanges changes;
            stepped_index_parts(c.start, c.step, part, first, VIEW_WIDTH, changes);
            ASSERT_GT(changes.count, 0) << c.why;
            ASSERT_EQ(changes.at[0], first) << c.why;
            for (int i = 0; i < changes.count; ++i) {
                const int end = i + 1 < changes.count ? changes.at[i + 1] : VIEW_WIDTH;
                ASSERT_LT(changes.at[i], end) << c.why << ": change " << i;
                for (int k = changes.at[i]; k < end; ++k) {
                    ASSERT_EQ(changes.code[i], part_of(part, whole[k]))
                        << c.why << ": place " << part.place << ", parity " << part.parity << ", from point " << first
                        << ", point " << k;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SteppedCodesFrom,
    testing::Values(FromCase{3.2, 0.0013, 6, "inside one binade"},
                    FromCase{-0.6, 0.0013, 6, "through (-1, 0), where points take the plain formula, and across 0"},
                    FromCase{1.999, 0.0001, 4, "up across the power of two 2, a new binade mid-row"},
                    FromCase{40.0, -0.11, 6, "down across several powers of two and 0"},
                    FromCase{268435456.375, 1.5 * 0x1p-24, 3, "1.5 units of the last place: every step a tie"},
                    FromCase{7.25, 0.0, 5, "an axis the camera plane is square to"},
                    FromCase{12.7, 0.00041, 6, "a near floor row: many points to a texel"},
                    FromCase{-3.3, -0.0007, 6, "a near row going down through negative cells"},
                    FromCase{-9.9, 0.0009, 2, "up from negative cells across 0 on a small texture"},
                    FromCase{0.3, 0.03, 0, "a texture one texel long: only the cell parity changes"},
                    // Hundreds of crossings a row, at spacings that are no
                    // whole number of points: the odd and even crossings'
                    // two chains each carry their remainder, which over two
                    // crossings makes a whole point where the fraction of
                    // the spacing passes a half.
                    FromCase{5.37, 1.0 / (3.7 * 256), 8, "a near row up, a crossing every 3.7 points"},
                    FromCase{9.91, -1.0 / (4.6 * 512), 9, "a near row down, a crossing every 4.6 points"},
                    FromCase{1.03, 1.0 / (3.3 * 256), 8, "a crossing every 3.3 points, across the power of two 2"}));

// ---- The fog table ----

TEST(FogTableInstructions, EveryPathFollowsTheFormula) {
    const float weights[] = {0.0f, -0.0f, 1e-40f, 0.05f, 0.5f, 0.99999994f, 1.0f, 1.5f, -0.25f, -1e30f, 3e38f};
    for (const float t : weights) {
        for (const Instructions instructions : available_instructions()) {
            FogTable table;
            fill_fog_table(table, t, instructions);
            for (int channel = 0; channel < 256; ++channel) {
                ASSERT_EQ(table.level[channel], reference::shade_channel(static_cast<uint8_t>(channel), t))
                    << "weight " << t << ", channel " << channel << ", " << instructions_name(instructions);
            }
        }
    }
}

// ---- The floor pass given walls ----

// A wall stripe centred on the horizon as the wall pass makes it, for
// projected height `line_height`, flat or textured. (The floor pass takes
// stripes that cover the horizon row off centre too.)
WallStripe stripe_of(int32_t line_height, bool textured, const TextureView &texture, int32_t tex_x) {
    const int32_t start = std::max(HORIZON - line_height / 2, 0);
    const int32_t end = std::min(line_height / 2 + HORIZON, LAST_ROW);
    return WallStripe{start, end, textured, Colour{255, 0, 255, 255}, texture, tex_x, line_height, 1.0};
}

struct ColumnCase {
    WallStripe stripe;
    bool writes_every_row;
    const char *why;
};

// Stripes of every kind side by side, each over a block of columns that
// starts and ends inside a group of 16, so the groups hold mixed columns.
std::vector<ColumnCase> column_cases(const TextureView &texture) {
    return {
        {WallStripe{}, true, "no wall: the ray hit nothing"},
        {stripe_of(10, false, texture, 0), true, "a far flat wall, 10 rows about the horizon"},
        {stripe_of(11, false, texture, 0), true, "odd height: one row shorter below"},
        {stripe_of(300, true, texture, 1), true, "textured, column inside the texture"},
        {stripe_of(300, true, texture, -1), false, "textured, column mirrored to -1: rows skipped"},
        {stripe_of(300, true, texture, texture.width), false, "textured, column at the width: rows skipped"},
        {stripe_of(447, false, texture, 0), true, "ends at row 448: floor row 448 meets it"},
        {stripe_of(448, false, texture, 0), true, "ends at row 449, which no wall writes"},
        {stripe_of(449, false, texture, 0), true, "starts at row 1: ceiling row 0 stays open"},
        {stripe_of(450, false, texture, 0), true, "starts at row 0: only floor row 449 is open"},
        {stripe_of(2250, true, texture, 0), true, "up close: the whole column but row 449"},
        {stripe_of(1, false, texture, 0), true, "line height 1 draws no row"},
        {WallStripe{200, 400, false, {}, texture, 0, 0, 1.0}, true, "off centre: the ceiling opens first"},
        {WallStripe{50, 240, false, {}, texture, 0, 0, 1.0}, true, "off centre: the floor opens first"},
    };
}

WallPlan plan_of(const std::vector<ColumnCase> &cases, int columns_each) {
    WallPlan walls{};
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        walls.stripes[x] = cases[(x / columns_each) % cases.size()].stripe;
    }
    return walls;
}

bool written_in_full(const ColumnCase &c, int y) {
    return c.writes_every_row && y >= c.stripe.draw_start && y < c.stripe.draw_end;
}

TEST(FloorSpans, StripesThatSkipRowsAreTheOnesOutsideTheirTexture) {
    const Image image = render_scenes::make_texture(64, 32, 5);
    const TextureView texture = view_of(image);
    for (const ColumnCase &c : column_cases(texture)) {
        EXPECT_EQ(writes_every_row(c.stripe), c.writes_every_row) << c.why;
    }
    UnloadImage(image);
}

struct SpanTextures {
    const char *name;
    int floor_width;
    int floor_height;
    int ceiling_width;
    int ceiling_height;
};

class FloorWithWalls : public testing::TestWithParam<SpanTextures> {};

// Every pixel whose row and mirrored row a stripe writes in full keeps what
// was there; every other pixel is the whole floor's, poses near and far, the
// fast path (one power-of-two texture for all, or a separate ceiling) and the
// plain one.
TEST_P(FloorWithWalls, ShadesExactlyThePixelsTheWallsLeaveOpen) {
    const SpanTextures &set = GetParam();
    const Image floor_image = render_scenes::make_texture(set.floor_width, set.floor_height, 7);
    const Image ceiling_image = render_scenes::make_texture(set.ceiling_width, set.ceiling_height, 8);
    const bool one_image = set.ceiling_width == 0;
    const FloorTextures textures{{&floor_image, &floor_image}, one_image ? &floor_image : &ceiling_image};
    const std::vector<ColumnCase> cases = column_cases(view_of(floor_image));
    const Player poses[] = {start_player(), render_scenes::camera({-5e8, 7.25}, 0.3f),
                            render_scenes::camera({0.5, 0.5}, 2.4f)};
    for (const int columns_each : {1, 7, 23}) {
        const WallPlan walls = plan_of(cases, columns_each);
        for (const Player &player : poses) {
            std::vector<Colour> whole(VIEW_PIXELS, SENTINEL);
            raycast_floors(player, textures, whole.data());
            std::vector<Colour> open(VIEW_PIXELS, SENTINEL);
            raycast_floors(player, textures, open.data(), &walls);
            for (int y = 0; y < VIEW_HEIGHT; ++y) {
                for (int x = 0; x < VIEW_WIDTH; ++x) {
                    const ColumnCase &column = cases[(x / columns_each) % cases.size()];
                    const bool covered = written_in_full(column, y) && written_in_full(column, LAST_ROW - y);
                    const Colour expected = covered ? SENTINEL : whole[y * VIEW_WIDTH + x];
                    ASSERT_EQ(open[y * VIEW_WIDTH + x], expected)
                        << set.name << ", " << columns_each << " columns a stripe, pose at (" << player.pos.x << ", "
                        << player.pos.y << "), pixel (" << x << ", " << y << "): " << column.why;
                }
            }
        }
    }
    UnloadImage(floor_image);
    UnloadImage(ceiling_image);
}

INSTANTIATE_TEST_SUITE_P(Textures, FloorWithWalls,
                         testing::Values(SpanTextures{"one 64 x 64 image", 64, 64, 0, 0},
                                         SpanTextures{"a smaller ceiling", 16, 16, 4, 2},
                                         SpanTextures{"no power of two", 3, 5, 0, 0}),
                         [](const testing::TestParamInfo<SpanTextures> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// ---- The shading instructions ----

// Every shading path this processor has (byte permutes where it has
// AVX-512) against the reference floor, over random poses
// and floor textures that take each path: one image for all, two floor
// images and a ceiling of its own; and with the walls of the start level
// cast from the pose, against each other.
class FloorShadingsAtRandomPoses : public Slice {};

TEST_P(FloorShadingsAtRandomPoses, EveryPathIsTheReferenceFloor) {
    const Image one = render_scenes::make_texture(64, 64, 51);
    const Image odd = render_scenes::make_texture(16, 8, 52);
    const Image even = render_scenes::make_texture(16, 8, 53);
    const Image ceiling = render_scenes::make_texture(4, 8, 54);
    const FloorTextures sets[] = {{{&one, &one}, &one}, {{&odd, &even}, &ceiling}, {{&odd, &even}, &odd}};
    render_scenes::Scene scene;
    std::mt19937 random(20261225);
    std::uniform_real_distribution<double> on_map(-3.0, 33.0);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    std::uniform_real_distribution<double> plane_length(0.1, 2.0);
    for (int i = 0; i < 30; ++i) {
        Player player = render_scenes::camera({on_map(random), on_map(random)}, angle(random));
        player.camera_plane = player.camera_plane * plane_length(random);
        if (!mine(static_cast<std::size_t>(i))) {
            continue;
        }
        std::vector<double> z_buffer(VIEW_WIDTH, DEPTH_RESET);
        WallPlan walls;
        cast_walls(camera_of(player), scene.world.map, scene.assets, z_buffer.data(), walls);
        for (const FloorTextures &set : sets) {
            const std::string what = "pose " + std::to_string(i) + ", floor " + std::to_string(set.floor[0]->width) +
                                     " x " + std::to_string(set.floor[0]->height);
            const reference::WorldTextures floor_lookup = [&](int32_t index) { return set.floor[index == 1 ? 1 : 0]; };
            const reference::WorldTextures ceiling_lookup = [&](int32_t) { return set.ceiling; };
            std::vector<Colour> expected(VIEW_PIXELS, SENTINEL);
            reference::raycast_floors(player, floor_lookup, ceiling_lookup, expected.data());
            for (const Instructions shading : available_instructions()) {
                std::vector<Colour> whole(VIEW_PIXELS, SENTINEL);
                raycast_floors(player, set, whole.data(), nullptr, shading);
                EXPECT_TRUE(render_scenes::same_pixels(expected, whole)) << what << ", " << instructions_name(shading);
            }
            std::vector<Colour> baseline(VIEW_PIXELS, SENTINEL);
            raycast_floors(player, set, baseline.data(), &walls, Instructions::BASELINE);
            for (const Instructions shading : available_instructions()) {
                std::vector<Colour> open(VIEW_PIXELS, SENTINEL);
                raycast_floors(player, set, open.data(), &walls, shading);
                EXPECT_TRUE(render_scenes::same_pixels(baseline, open))
                    << what << ", with the walls, " << instructions_name(shading);
            }
        }
    }
    for (const Image &image : {one, odd, even, ceiling}) {
        UnloadImage(image);
    }
}

INSTANTIATE_TEST_SUITE_P(, FloorShadingsAtRandomPoses, testing::Range(0, SLICES));

// The sprite pass on every path of instructions this processor has against the reference sprite pass, over the walls of
// random poses and thin posts in front of them: the fifty sprites, the level's two, and sprites up close, far off,
// shifted and squeezed, with textures of several sizes.
TEST(SpriteInstructions, EveryPathDrawsTheReferenceSprites) {
    std::mt19937 random(20261226);
    std::uniform_real_distribution<double> offset(-1.5, 1.5);
    std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
    const struct {
        int width;
        int height;
    } sizes[] = {{64, 64}, {3, 5}, {1, 1}, {256, 8}};
    for (int i = 0; i < 24; ++i) {
        render_scenes::Scene scene;
        render_scenes::add_fifty_sprites(scene);
        scene.add_sprite({scene.player.pos.x - 0.3, scene.player.pos.y + 0.05}, 0, 30.0, {0.5, 2.0});
        scene.add_sprite({scene.player.pos.x - 40.0, scene.player.pos.y}, 0, -5.0, {1.0, 1.0});
        scene.player = render_scenes::turned(
            render_scenes::camera({scene.player.pos.x + offset(random), scene.player.pos.y + offset(random)},
                                  scene.player.dir),
            turn(random));
        const auto size = sizes[i % 4];
        scene.set_texture(render_scenes::make_texture(size.width, size.height, 71 + i));
        std::vector<Colour> background(VIEW_PIXELS);
        std::vector<double> z_buffer(VIEW_WIDTH, DEPTH_RESET);
        raycast_walls(scene.player, scene.world.map, scene.assets, background.data(), z_buffer.data());
        // Thin posts close by, so sprites show between hidden columns.
        for (int x = 0; x < VIEW_WIDTH; x += 37) {
            std::fill(z_buffer.begin() + x, z_buffer.begin() + std::min(x + 1 + i % 5, VIEW_WIDTH), 0.5);
        }
        scene.rebuild_sprites();
        std::vector<Colour> expected = background;
        reference::render_sprites(scene.player, scene.sprites, scene.assets, expected.data(), z_buffer.data());
        for (const Instructions instructions : available_instructions()) {
            scene.rebuild_sprites();
            std::vector<Colour> actual = background;
            SpriteOrder order;
            render_sprites(camera_of(scene.player), scene.sprites, scene.assets, actual.data(), z_buffer.data(), order,
                           instructions);
            EXPECT_TRUE(render_scenes::same_pixels(expected, actual))
                << "scene " << i << ", " << size.width << " x " << size.height << ", "
                << instructions_name(instructions);
        }
    }
}

// ---- Whole frames ----

void expect_frame_of_reference(render_scenes::Scene &scene, const std::string &what) {
    std::vector<Colour> expected(VIEW_PIXELS);
    std::vector<double> expected_z(VIEW_WIDTH);
    scene.rebuild_sprites();
    reference::render_view(scene.world, scene.player, scene.assets, scene.sprites, expected.data(), expected_z.data());
    std::vector<Colour> actual(VIEW_PIXELS);
    std::vector<double> actual_z(VIEW_WIDTH);
    scene.rebuild_sprites();
    render_view(scene.world, scene.player, scene.assets, scene.sprites, actual.data(), actual_z.data());
    EXPECT_TRUE(render_scenes::same_pixels(expected, actual)) << what;
    EXPECT_EQ(actual_z, expected_z) << what;
}

// Only a wall filling map column x = 1, and no sprite: looking along -x from
// x = 2 + d, every column sees it at distance d.
void wall_column_only(render_scenes::Scene &scene, MapCell value) {
    scene.entities.clear();
    std::fill(scene.map.begin(), scene.map.end(), MapCell{0});
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        scene.map[y * MAP_WIDTH + 1] = value;
    }
}

struct MeetingCase {
    double distance;
    int last_wall_row;
    const char *why;
};

class WallMeetsFloor : public testing::TestWithParam<MeetingCase> {};

// The wall's last row and the first floor row below it, and their mirror
// above, flat and textured.
TEST_P(WallMeetsFloor, AtOneRowAsTheReferenceDrawsIt) {
    const MeetingCase &c = GetParam();
    for (const MapCell value : {MapCell{3}, MapCell{1}}) {
        render_scenes::Scene scene;
        scene.set_texture(render_scenes::standard_texture());
        wall_column_only(scene, value);
        scene.player.pos = {2.0 + c.distance, 15.5};
        const std::string what = std::string(c.why) + (value == 1 ? ", textured" : ", flat");
        expect_frame_of_reference(scene, what);
        if (value != 3) {
            continue;
        }
        std::vector<Colour> pixels(VIEW_PIXELS);
        std::vector<double> z_buffer(VIEW_WIDTH);
        render_view(scene.world, scene.player, scene.assets, scene.sprites, pixels.data(), z_buffer.data());
        for (const int x : {200, 399, 600}) {
            EXPECT_EQ(pixels[c.last_wall_row * VIEW_WIDTH + x], reference::FLAT_WALL_COLOUR)
                << what << ", column " << x;
            EXPECT_NE(pixels[(c.last_wall_row + 1) * VIEW_WIDTH + x], reference::FLAT_WALL_COLOUR)
                << what << ", column " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WallMeetsFloor,
    testing::Values(MeetingCase{28.0, 232, "line height 16: the floor opens next to the fog-white rows"},
                    MeetingCase{21.0, 234, "line height 21, odd: the stripe is one row shorter below"},
                    MeetingCase{3.0, 299, "line height 150"}, MeetingCase{2.0, 336, "line height 225, odd"},
                    MeetingCase{450.0 / 447.5, 447, "line height 447: floor row 448 is open"},
                    MeetingCase{450.0 / 448.5, 448, "line height 448: the wall ends at row 449, floor row 449"},
                    MeetingCase{450.0 / 449.5, 448, "line height 449: ceiling row 0 is open, row 449 is floor"},
                    MeetingCase{1.0, 448, "line height 450: only floor row 449 is open"},
                    MeetingCase{0.2, 448, "up close: only floor row 449 is open"}));

// Textured walls up close fill whole blocks of 16 columns with stripes of one
// height, which are drawn a row of the block at a time; next to them, blocks
// where the height changes, or the texture is taller than the stripe, are
// drawn column by column. Texture sizes of a power of two, of none and one
// texel high.
TEST(FloorSpans, TexturedWallsUpCloseAreTheReferences) {
    const struct {
        int width;
        int height;
    } sizes[] = {{64, 64}, {16, 8}, {1, 1}, {5, 3}, {3, 7}, {8, 1024}};
    const Player poses[] = {render_scenes::facing_wall_up_close(), render_scenes::camera({4.5, 5.9}, -1.3f),
                            render_scenes::camera({1.5, 2.9}, 2.0f), render_scenes::camera({4.5, 5.3}, -1.5707964f)};
    for (const auto &size : sizes) {
        for (const Player &player : poses) {
            render_scenes::Scene scene;
            render_scenes::make_walls_textured(scene);
            scene.entities.clear();
            scene.player = player;
            scene.set_texture(render_scenes::make_texture(size.width, size.height, 61));
            expect_frame_of_reference(scene, std::to_string(size.width) + " x " + std::to_string(size.height) +
                                                 " at (" + std::to_string(player.pos.x) + ", " +
                                                 std::to_string(player.pos.y) + ")");
        }
    }
}

// Random poses in the start level with every wall textured or in the value-2
// colour, so stripes of both kinds, of every height, slanted and next to
// columns that hit nothing, meet the floor; with a power-of-two texture and
// one of another size.
class FloorSpansAmongTexturedWalls : public Slice {};

TEST_P(FloorSpansAmongTexturedWalls, RandomPosesAreBitIdentical) {
    std::mt19937 random(20261224);
    std::uniform_real_distribution<double> on_map(-1.0, 31.0);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    for (int i = 0; i < 60; ++i) {
        render_scenes::Scene scene;
        int n = 0;
        for (MapCell &cell : scene.map) {
            if (cell > 0) {
                cell = static_cast<MapCell>(n++ % 4 == 0 ? 2 : 1);
            }
        }
        scene.map[12 * MAP_WIDTH + 4] = 1;
        scene.map[5 * MAP_WIDTH + 9] = 1;
        scene.map[20 * MAP_WIDTH + 20] = 2;
        scene.player = render_scenes::camera({on_map(random), on_map(random)}, angle(random));
        if (!mine(static_cast<std::size_t>(i))) {
            continue;
        }
        scene.set_texture(i % 4 == 3 ? render_scenes::make_texture(5, 3, 41) : render_scenes::standard_texture());
        expect_frame_of_reference(
            scene, "random pose " + std::to_string(i) + " at (" + std::to_string(scene.player.pos.x) + ", " +
                       std::to_string(scene.player.pos.y) + ") angle " + std::to_string(scene.player.dir));
    }
}

INSTANTIATE_TEST_SUITE_P(, FloorSpansAmongTexturedWalls, testing::Range(0, SLICES));

} // namespace
} // namespace gc
