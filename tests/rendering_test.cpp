// The three render passes, case by case: projected extents, colours, fog,
// texture addressing, depth clipping and the guards against out-of-range
// values.
#include "render/rendering_internal.h"

#include "core/raycast.h"
#include "game/frame.h"
#include "game/level.h"
#include "reference_renderer.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gc {
namespace {

// Frames start out filled with this colour, so a pixel that still equals it was not written by the
// pass under test. The textures here avoid it, and fog only raises channels, so a drawn pixel is
// not mistaken for an untouched one.
constexpr Colour SENTINEL{1, 2, 3, 4};
constexpr Colour WHITE_PIXEL{255, 255, 255, 255};

using Map = std::vector<MapCell>;

// A map is a flat array of MAP_CELLS cells, and value 0 lets a ray pass. Tests add only the walls
// they need, so a ray can leave the grid without a hit.
Map empty_map() { return Map(MAP_CELLS, 0); }

// Cells are stored row by row: x and y must lie inside the grid, since the index is not checked
// and an x that is too large would land in the next row.
void set_cell(Map &map, int x, int y, MapCell value) { map[y * MAP_WIDTH + x] = value; }

// A wall of `value` filling map column x = 1, for the camera that looks along
// -x: every camera ray then has x component -1 and meets it at one distance.
Map wall_column_at_1(MapCell value) {
    // The face seen from larger x is the plane x = 2, because cell 1 spans x from 1 to 2. A camera
    // at x = 2 + d is therefore d cells from the wall, which is how the tests below choose their
    // distances.
    Map map = empty_map();
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        set_cell(map, 1, y, value);
    }
    return map;
}

// Only the position changes; direction and camera plane stay those of start_player(), and the
// tests that use wall_column_at_1 depend on that view along -x.
Player looking_along_minus_x(Vec2 pos) {
    Player player = start_player();
    player.pos = pos;
    return player;
}

struct Frame {
    std::vector<Colour> pixels = std::vector<Colour>(VIEW_PIXELS, SENTINEL);
    // The constructor is spelled out with parentheses because braces would build a two-element
    // vector holding VIEW_WIDTH and DEPTH_RESET instead of VIEW_WIDTH copies of the reset depth.
    std::vector<double> z_buffer = std::vector<double>(VIEW_WIDTH, DEPTH_RESET);

    Colour at(int x, int y) const { return pixels[y * VIEW_WIDTH + x]; }
};

// An image the test owns.
struct TestImage {
    // Takes over the pixel memory of the image passed in and unloads it once at the end of the
    // scope. Copying is deleted because two owners would unload the same pixels twice.
    Image image;
    explicit TestImage(Image made) : image(made) {}
    ~TestImage() { UnloadImage(image); }
    TestImage(const TestImage &) = delete;
    TestImage &operator=(const TestImage &) = delete;
};

// Copies the Image record, not its pixels, so the returned Assets borrows them: the TestImage
// behind it must live at least as long. With nothing else set, the lookups in these tests end at
// this one image.
Assets assets_with(const Image &missing) {
    Assets assets;
    assets.missing = missing;
    return assets;
}

// ---- Walls ----

struct StripeCase {
    // Both row bounds are inclusive. The height is 450 / distance, cut to an integer, and half of
    // it, again cut, goes above and below row 225: distance 2 gives 225, half 112, so rows 113 to
    // 336, which is 224 rows.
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
        // Written as 2.0 + d - 2.0 rather than d so that the expectation carries the same rounding
        // as the camera position. With d = 1e-12 the sum is rounded to a neighbouring double, and
        // an exact comparison with d itself would fail.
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
    // The camera at x = 17 is 15 cells from the face, so the stripe is 30 rows high and covers
    // rows 210 to 239. Both probed pixels, rows 225 and 220, lie inside it, one in the middle
    // column and one in the first.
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
    // One wall cell stands straight ahead: its face is at x = 2 and the camera at x = 3.5, hence
    // the depth 1.5 in the middle column. The two outermost columns must keep both the sentinel
    // pixels and the reset depth, because a miss writes neither.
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

// The fog weight is distance / 30, held at 1, and each channel becomes channel + (255 - channel) *
// weight, truncated. For 100 at distance 15 that is 100 + 155 * 0.5 = 177.5, stored as 177.
struct FogCase {
    uint8_t channel;
    double distance;
    uint8_t expected;
    const char *why;
};

class WallFog : public testing::TestWithParam<FogCase> {};

TEST_P(WallFog, MovesEveryChannelTowardsWhite) {
    const FogCase &c = GetParam();
    // All four channels carry the same value so that one number checks them together, alpha
    // included. A single texel takes texture addressing out of the picture: whatever is sampled
    // has the same colour.
    const TestImage texel(render_scenes::make_solid(1, 1, {c.channel, c.channel, c.channel, c.channel}));
    const Map map = wall_column_at_1(1);
    Frame frame;
    raycast_walls(looking_along_minus_x({2.0 + c.distance, 15.5}), map.data(), assets_with(texel.image),
                  frame.pixels.data(), frame.z_buffer.data());
    const Colour expected{c.expected, c.expected, c.expected, c.expected};
    EXPECT_EQ(frame.at(400, 225), expected);
    // The ray of column 390 is slanted and travels further than the one of column 400, yet must be
    // fogged alike: the distance used is the one along the view direction, which is equal in all
    // columns for this wall.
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
        // The pixels are edited through the raw pointer before the TestImage takes the image over.
        // Red steps by 10 per row, up to 150, so it identifies the row without overflowing a byte.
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
    // The 900-row stripe starts 225 rows above the view, so row 448 is row 673 of the stripe: 673
    // * 16 / 900 is 11 after truncation. Sampling from the first visible row instead of the
    // stripe's real top would give other texels.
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
        // Red takes the values 40, 90, 140 and 190, far enough apart that the slight fog at one
        // cell cannot make one column look like another.
        static_cast<Colour *>(image.data)[u] = {static_cast<uint8_t>(40 + 50 * u), 20, 30, 255};
    }
    const TestImage texture(image);
    Map map = empty_map();
    // Both ends of wall_line are included, so the same loops fill a vertical or a horizontal row
    // of cells.
    for (int y = c.wall_line.first.y; y <= c.wall_line.second.y; ++y) {
        for (int x = c.wall_line.first.x; x <= c.wall_line.second.x; ++x) {
            set_cell(map, x, y, 1);
        }
    }
    Frame frame;
    raycast_walls(render_scenes::camera(c.pos, c.angle), map.data(), assets_with(texture.image), frame.pixels.data(),
                  frame.z_buffer.data());
    // A tolerance is needed because most of these angles are floats close to, but not exactly, a
    // multiple of a quarter turn. The view then leans a trace to the side and the distance differs
    // from 1 in its last digits.
    EXPECT_NEAR(frame.z_buffer[400], 1.0, 1e-12);
    EXPECT_EQ(frame.at(400, 225), reference::shade(render_scenes::texel(texture.image, c.expected_column, 0), 1.0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WallMirroring,
    testing::Values(MirrorCase{"x side, ray towards -x: as is", {3.0, 15.3}, 3.1415927f, {{1, 0}, {1, 29}}, 1},
                    MirrorCase{"x side, ray towards +x: mirrored", {27.0, 15.3}, 0.0f, {{28, 0}, {28, 29}}, 2},
                    MirrorCase{"y side, ray towards -y: mirrored", {15.3, 3.0}, -1.5707964f, {{0, 1}, {29, 1}}, 2},
                    MirrorCase{"y side, ray towards +y: as is", {15.3, 27.0}, 1.5707964f, {{0, 28}, {29, 28}}, 1}));

TEST(Walls, AnEmptyTextureDrawsNothingButStillStoresTheDepth) {
    // Value 1 is a textured wall and the default Assets hold no pixels for it. The depth must be
    // stored even so, since render_sprites compares with it and the wall would otherwise stop
    // hiding the sprites behind it.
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

// ---- Floor and ceiling ----

TEST(FloorTextureIndex, EvenCellsOnBothAxesUseTextureOne) {
    // The negative odd cells matter because the remainder of a negative odd number divided by 2 is
    // -1 in C++, so a test for a remainder of 1 would misjudge them. The int32_t limits check that
    // the parity is found without overflow.
    const struct {
        int32_t x;
        int32_t y;
        int32_t index;
    } cases[] = {
        {0, 0, 1},   {2, 0, 1},  {0, 2, 1},  {-2, 4, 1},  {-2, -2, 1}, {INT32_MIN, 0, 1}, // even, negatives too
        {1, 0, 0},   {0, 1, 0},  {-1, 2, 0}, {-1, -1, 0}, {-3, -4, 0}, {INT32_MAX, 0, 0}, // any odd axis
        {30, 30, 1}, {31, 2, 0},                                                          // beyond the grid
    };
    for (const auto &c : cases) {
        EXPECT_EQ(floor_texture_index(c.x, c.y), c.index) << "cell (" << c.x << ", " << c.y << ")";
    }
}

// The plain formula at the points summed one step at a time.
std::vector<uint32_t> plain_axis_codes(double start, double step, int size_log2) {
    // Each code packs the parity of the cell above the texel index within it. For x = 3.2 and size
    // 2^6 the cell is 3, the texel is 0.2 * 64 = 12.8 cut to 12, and the code is 64 | 12 = 76.
    std::vector<uint32_t> codes;
    const double size = std::ldexp(1.0, size_log2);
    double x = start;
    for (int k = 0; k < VIEW_WIDTH; ++k) {
        const double cell = std::floor(x);
        // The mask is needed for points just below an integer. For x = -1e-20 the floor is -1 and
        // x + 1 rounds to exactly 1.0, so the product is the full size, one past the last texel,
        // and the mask wraps it to 0.
        const auto texel =
            static_cast<uint32_t>(static_cast<int64_t>(size * (x - cell)) & ((int64_t{1} << size_log2) - 1));
        // Taking the lowest bit gives 1 for negative odd cells too, since -1 has all bits set; the
        // cell number must fit in an int64_t for the cast to be defined.
        const auto odd = static_cast<uint32_t>(static_cast<int64_t>(cell) & 1);
        codes.push_back((odd << size_log2) | texel);
        // Adding the step to the running sum is part of the definition. Computing start + k * step
        // would round differently and can give another texel near a border, so stepped_codes has
        // to reproduce the rounding of every single addition.
        x = x + step;
    }
    return codes;
}

struct AxisCase {
    // The size is given as its base-two logarithm, because the codes are only defined for textures
    // whose side is a power of two; 0 means a single texel, which leaves just the parity bit.
    double start;
    double step;
    int size_log2;
    const char *why;
};

// The whole floor row, the longest wall stripe and a few short counts: the
// codes agree with the formula, and nothing past `count` is written.
void expect_plain_axis_codes(const AxisCase &c) {
    const std::vector<uint32_t> expected = plain_axis_codes(c.start, c.step, c.size_log2);
    // VIEW_HEIGHT - 1 is the longest wall stripe, rows 0 to 448. The codes do not depend on the
    // count, so one expected row serves the shorter ones as a prefix.
    for (const int count : {VIEW_WIDTH, VIEW_HEIGHT - 1, 5, 1}) {
        // Bit 31 is set here, while the largest size used, 2^30, puts the parity in bit 30. No
        // genuine code can equal this value, so a stray write cannot hide behind it.
        constexpr uint32_t UNTOUCHED = 0xdeadbeefU;
        // One element more than the longest count, so that even a full row has a guard element
        // behind it to show a write past the end.
        std::vector<uint32_t> codes(VIEW_WIDTH + 1, UNTOUCHED);
        stepped_codes(c.start, c.step, c.size_log2, count, codes.data());
        for (int k = 0; k < count; ++k) {
            ASSERT_EQ(codes[k], expected[k]) << c.why << ": start " << c.start << " step " << c.step << " size 2^"
                                             << c.size_log2 << ", point " << k << " of " << count;
        }
        for (int k = count; k <= VIEW_WIDTH; ++k) {
            ASSERT_EQ(codes[k], UNTOUCHED) << c.why << ": written past " << count << " at " << k;
        }
    }
}

class SteppedCodes : public testing::TestWithParam<AxisCase> {};

TEST_P(SteppedCodes, EqualThePlainFormulaOverSummedPoints) { expect_plain_axis_codes(GetParam()); }

// Here a step of 1.5 units lands halfway between two doubles, and such ties go to the even one.
// From an odd unit the first sum moves 1 unit and lands on an even one; from there each sum moves
// 2. Starting on an even unit moves 2 at once, hence the separate cases.
constexpr double NEAR_2_28 = 268435456.375; // units of the last place are 2^-24 here

// Between two powers of two the spacing of doubles is constant, so most cases aim at the places
// where it changes. Below 1 the spacing is 2^-53, half of that above: a step of -0.3 * 2^-52 is
// 0.6 of it and rounds to a full unit, although upwards from 1 the same size would round away to
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SteppedCodes,
    testing::Values(AxisCase{3.2, 0.0013, 6, "inside one binade"}, AxisCase{-3.2, 0.0013, 6, "negative, rising"},
                    AxisCase{-0.6, 0.0013, 6, "through (-1, 0), where x - floor(x) rounds, and across 0"},
                    AxisCase{0.5, -0.0013, 6, "down across 0 into (-1, 0)"},
                    AxisCase{1.999, 0.0001, 4, "up across the power of two 2"},
                    AxisCase{2.001, -0.0001, 4, "down across 2 into the finer binade below"},
                    AxisCase{1.0, -0.3 * 0x1p-52, 6, "a third of a unit down from a power of two still moves"},
                    AxisCase{2.0 + 3 * 0x1p-51, -1.3 * 0x1p-51, 4, "steps landing on a power of two from above"},
                    AxisCase{0.7, 1e-17, 6, "a step under half a unit never moves the point"},
                    AxisCase{1e-300, 1e-310, 3, "tiny point, subnormal step"}, AxisCase{0.0, 0.0, 6, "zero"},
                    AxisCase{-0.0, 1e-3, 6, "negative zero"}, AxisCase{-0.25, 0.0, 6, "constant inside (-1, 0)"},
                    AxisCase{5.0, 0.0, 6, "constant"}, AxisCase{1.0, 1.0, 0, "steps as large as the point"},
                    AxisCase{3.0, 7.25, 2, "a new binade every few steps"},
                    AxisCase{-300.0, 0.75, 1, "across 0 in large steps"},
                    AxisCase{NEAR_2_28 + 0x1p-24, 1.5 * 0x1p-24, 30, "ties from an odd unit, no shift"},
                    AxisCase{NEAR_2_28 + 0x1p-24, 2.5 * 0x1p-24, 24, "ties from an odd unit"},
                    AxisCase{NEAR_2_28, 1.5 * 0x1p-24, 24, "ties from an even unit"},
                    AxisCase{-NEAR_2_28 - 0x1p-24, 1.5 * 0x1p-24, 24, "ties on the negative side"},
                    AxisCase{-NEAR_2_28, -0.5 * 0x1p-24, 26, "ties of half a unit"},
                    AxisCase{268435455.0, 1.0 / 3.0, 10, "near the limit"}));

TEST(SteppedCodes, EqualThePlainFormulaForRandomRows) {
    // A fixed start value makes the sequence the same in each run, so a failing row can be
    // reproduced.
    uint64_t state = 0x9e3779b97f4a7c15U;
    const auto uniform = [&state] {
        // The arithmetic is meant to wrap modulo 2^64, which is defined for unsigned types; a
        // signed state would make the overflow undefined.
        state = state * 6364136223846793005U + 1442695040888963407U;
        // Dropping 11 bits leaves 53, which a double holds exactly, so the scaled result lies in
        // [0, 1) and can never round up to 1. The size below relies on that: 13 times it,
        // truncated, stays within 0 to 12.
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (int i = 0; i < 3000; ++i) {
        // The exponent is drawn uniformly rather than the number, so small and large magnitudes
        // come equally often: starts from 0.001 to 100 and steps from 1e-7 to 0.1, both with
        // either sign.
        const double start = (uniform() < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -3.0 + 5.0 * uniform());
        const double step = (uniform() < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -7.0 + 6.0 * uniform());
        const int size_log2 = static_cast<int>(uniform() * 13.0);
        expect_plain_axis_codes({start, step, size_log2, "random row"});
        // A fatal assertion inside the helper returns only from the helper. Without this check the
        // loop would go on and could report thousands of further rows after the first failure.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Three different one-colour textures, so a pixel tells which texture it shows.
struct FloorColours {
    // Each texture has its own dominant channel, and comparing channels still tells them apart
    // after fog has raised all of them.
    TestImage odd{render_scenes::make_solid(1, 1, {200, 0, 0, 255})};
    TestImage even{render_scenes::make_solid(1, 1, {0, 200, 0, 255})};
    TestImage ceiling{render_scenes::make_solid(1, 1, {0, 0, 200, 255})};
    // The order follows floor_texture_index: entry 0 is for cells with an odd axis, entry 1 for
    // cells even on both. The result points into this object, so it must not outlive it.
    FloorTextures textures() const { return {{&odd.image, &even.image}, &ceiling.image}; }
};

class FloorChecker : public testing::TestWithParam<IntPair> {};

TEST_P(FloorChecker, RowsFloorEachCellByItsParity) {
    const IntPair cell = GetParam();
    const FloorColours colours;
    // Without a camera plane every pixel of a row sees the same floor point:
    // row 449 sees 225/224 cells ahead, here the middle of `cell`.
    const double reach = static_cast<double>(225.0f / 224.0f);
    Player player = render_scenes::camera({cell.x + 0.5 - reach, cell.y + 0.5}, 0.0f);
    // Setting the plane to zero makes the left and right edge rays equal to the view direction, so
    // the three probed columns must agree.
    player.camera_plane = {0.0, 0.0};
    Frame frame;
    raycast_floors(player, colours.textures(), frame.pixels.data());
    const bool even = floor_texture_index(cell.x, cell.y) == 1;
    for (int x : {0, 400, 799}) {
        const Colour floor = frame.at(x, 449);
        // The fog here is weak, about 1/30, so 0 and 200 become 8 and 201. Comparing the two
        // channels therefore decides the texture without repeating the fog formula.
        EXPECT_EQ(floor.g > floor.r, even) << "cell (" << cell.x << ", " << cell.y << ") column " << x;
        // Row 0 is the ceiling's counterpart of row 449 and looks at the same point, but the
        // parity of the cell must not matter there.
        const Colour ceiling = frame.at(x, 0);
        EXPECT_GT(ceiling.b, ceiling.r) << "the ceiling has one texture everywhere";
        EXPECT_GT(ceiling.b, ceiling.g);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, FloorChecker,
                         testing::Values(IntPair{0, 0}, IntPair{2, 0}, IntPair{0, 2}, IntPair{-2, 4}, IntPair{1, 0},
                                         IntPair{0, 1}, IntPair{-1, 2}, IntPair{-1, -1}, IntPair{-2, -2},
                                         IntPair{-3, -4}, IntPair{40, -40}, IntPair{-41, 7}));

TEST(Floors, ParityHoldsForTexturesOfDifferentSizes) {
    // Floor textures of unequal sizes take the plain per-pixel path.
    const TestImage odd(render_scenes::make_solid(3, 1, {200, 0, 0, 255}));
    const TestImage even(render_scenes::make_solid(1, 2, {0, 200, 0, 255}));
    const TestImage ceiling(render_scenes::make_solid(1, 1, {0, 0, 200, 255}));
    const double reach = static_cast<double>(225.0f / 224.0f);
    for (const IntPair cell : {IntPair{-2, 4}, IntPair{-1, 2}, IntPair{6, 8}, IntPair{7, 8}}) {
        Player player = render_scenes::camera({cell.x + 0.5 - reach, cell.y + 0.5}, 0.0f);
        player.camera_plane = {0.0, 0.0};
        Frame frame;
        raycast_floors(player, FloorTextures{{&odd.image, &even.image}, &ceiling.image}, frame.pixels.data());
        const Colour floor = frame.at(400, 449);
        EXPECT_EQ(floor.g > floor.r, floor_texture_index(cell.x, cell.y) == 1)
            << "cell (" << cell.x << ", " << cell.y << ")";
    }
}

TEST(Floors, HorizonBandAndFogWhiteness) {
    // Black opaque textures: only the band and the fog make white.
    const TestImage black(render_scenes::make_solid(1, 1, {0, 0, 0, 255}));
    Frame frame;
    raycast_floors(start_player(), FloorTextures{{&black.image, &black.image}, &black.image}, frame.pixels.data());
    const auto row_is_white = [&](int y) {
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            // Alpha is compared as well, so a row counts as white only if it is opaque. Colour is
            // tested here through == alone, hence the negated form.
            if (!(frame.at(x, y) == WHITE_PIXEL)) {
                return false;
            }
        }
        return true;
    };
    // 223-227 are the band; 216-222 and 228-233 look 30 cells or further.
    for (int y = 216; y <= 233; ++y) {
        EXPECT_TRUE(row_is_white(y)) << "row " << y;
    }
    // Rows 215 and 234 mirror each other, since 215 = 449 - 234, and are the first on either side
    // that are closer than 30 cells.
    EXPECT_FALSE(row_is_white(215));
    EXPECT_FALSE(row_is_white(234));
    // The weight is 29.95 / 30, so black reaches 254.6 and is truncated to 254. Alpha starts at
    // 255 and stays there.
    EXPECT_EQ(frame.at(400, 234), (Colour{254, 254, 254, 255})) << "29.95 cells away";
}

TEST(Floors, BandRowsAreWhiteWhateverTheTexturesWhenTheFogIsWeak) {
    // A tiny camera plane keeps row 225's distance at about 1, so only the
    // band can make it white; its neighbours are fogged black.
    const TestImage black(render_scenes::make_solid(2, 2, {0, 0, 0, 255}));
    Player player = start_player();
    player.camera_plane = {0.0, 1e-6};
    Frame frame;
    raycast_floors(player, FloorTextures{{&black.image, &black.image}, &black.image}, frame.pixels.data());
    for (int y = 223; y <= 227; ++y) {
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            ASSERT_EQ(frame.at(x, y), WHITE_PIXEL) << "row " << y << " column " << x;
        }
    }
    // The leftmost point is off the view axis by only a millionth of the distance, so the plain
    // row distance gives the same shade here. The test after this one covers the wide plane, where
    // it does not.
    EXPECT_EQ(frame.at(0, 449), reference::shade(Colour{0, 0, 0, 255}, static_cast<double>(225.0f / 224.0f)));
}

TEST(Floors, OneFogWeightPerRowFromTheLeftMostPoint) {
    const TestImage grey(render_scenes::make_solid(1, 1, {100, 100, 100, 255}));
    const Player player = start_player();
    Frame frame;
    raycast_floors(player, FloorTextures{{&grey.image, &grey.image}, &grey.image}, frame.pixels.data());
    // The direction of the view's left edge; adding the plane instead would give the right edge. A
    // row's floor points run from one edge to the other, and the fog is taken at this end for the
    // whole row.
    const Vec2 fov_left = angle_to_cart(player.dir) - player.camera_plane;
    for (int y : {240, 300, 449}) {
        const double row_distance = static_cast<double>(225.0f / static_cast<float>(y - 225));
        const Vec2 left_most = player.pos + row_distance * fov_left;
        const Colour expected = reference::shade(Colour{100, 100, 100, 255}, distance(left_most, player.pos));
        // Guards the test itself: if both distances gave one shade, the loop below could not tell
        // which of them was used. In row 449 they are about 1.20 and 1.004 cells, which turn 100
        // into 106 and 105.
        ASSERT_FALSE(expected == reference::shade(Colour{100, 100, 100, 255}, row_distance))
            << "the straight-ahead distance would give another shade in row " << y;
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            ASSERT_EQ(frame.at(x, y), expected) << "row " << y << " column " << x;
            ASSERT_EQ(frame.at(x, VIEW_HEIGHT - 1 - y), expected) << "mirrored row of " << y << " column " << x;
        }
    }
}

TEST(Floors, TheCeilingMirrorsTheFloorWhenTheTexturesAgree) {
    const TestImage pattern(render_scenes::make_texture(16, 16, 5));
    // The second view is turned away from the grid axes, so that both coordinates change along a
    // row and not just one.
    for (const Player &player : {start_player(), render_scenes::turned(start_player(), 0.4f)}) {
        Frame frame;
        raycast_floors(player, FloorTextures{{&pattern.image, &pattern.image}, &pattern.image}, frame.pixels.data());
        // Rows start at 228 because the white band, 223 to 227, is not symmetric under this
        // mirroring: row 227 is in it, but its mirror 222 belongs to the ceiling pass.
        for (int y = 228; y < VIEW_HEIGHT; ++y) {
            for (int x = 0; x < VIEW_WIDTH; ++x) {
                ASSERT_EQ(frame.at(x, y), frame.at(x, VIEW_HEIGHT - 1 - y)) << "row " << y << " column " << x;
            }
        }
    }
}

TEST(Floors, TransparentBlackTexelsAreStillDrawnAndFogged) {
    // The floor pass ignores alpha when deciding what to draw, unlike the sprite pass, which skips
    // texels of alpha 0. The expected colour is the fogged texel, with alpha raised like the other
    // channels.
    const TestImage clear(render_scenes::make_solid(4, 4, {0, 0, 0, 0}));
    Frame frame;
    raycast_floors(start_player(), FloorTextures{{&clear.image, &clear.image}, &clear.image}, frame.pixels.data());
    const Vec2 fov_left = angle_to_cart(start_player().dir) - start_player().camera_plane;
    const double row_distance = static_cast<double>(225.0f / 224.0f);
    const Vec2 left_most = start_player().pos + row_distance * fov_left;
    const Colour expected = reference::shade(Colour{0, 0, 0, 0}, distance(left_most, start_player().pos));
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        ASSERT_EQ(frame.at(x, 449), expected) << "column " << x;
        ASSERT_EQ(frame.at(x, 0), expected) << "column " << x;
    }
}

TEST(Floors, EmptyTexturesAreNeverRead) {
    // A value-initialised Image has a null data pointer and zero size, so sampling it even once
    // would read through null. The ceiling gets a real texture to show that one empty image does
    // not stop the other half.
    const Image empty{};
    const TestImage blue(render_scenes::make_solid(1, 1, {0, 0, 200, 255}));
    Frame frame;
    raycast_floors(start_player(), FloorTextures{{&empty, &empty}, &blue.image}, frame.pixels.data());
    for (int y = 0; y < VIEW_HEIGHT; ++y) {
        for (int x = 0; x < VIEW_WIDTH; x += 7) {
            const Colour pixel = frame.at(x, y);
            if (y >= 223 && y <= 227) {
                ASSERT_EQ(pixel, WHITE_PIXEL) << "the band needs no texture, row " << y;
            } else if (y > 227) {
                ASSERT_EQ(pixel, SENTINEL) << "the floor keeps its colour, row " << y;
            } else {
                ASSERT_FALSE(pixel == SENTINEL) << "the ceiling is drawn, row " << y;
            }
        }
    }
}

TEST(Floors, EveryPixelIsWrittenEvenFarFromTheLevel) {
    const TestImage pattern(render_scenes::make_texture(8, 8, 3));
    // The first position does not fit a 32-bit integer, the second lies beyond 2^28, near which
    // the SteppedCodes table ends, and NaN compares false with everything. None of them may leave
    // a pixel unwritten.
    for (const Vec2 pos : {Vec2{1e12, -3e11}, Vec2{-5e8, 2.5}, Vec2{NAN, 4.0}}) {
        Frame frame;
        raycast_floors(render_scenes::camera(pos, 0.7f),
                       FloorTextures{{&pattern.image, &pattern.image}, &pattern.image}, frame.pixels.data());
        for (const Colour &pixel : frame.pixels) {
            ASSERT_FALSE(pixel == SENTINEL) << "player at (" << pos.x << ", " << pos.y << ")";
        }
    }
}

// The frame skips its background fill when floors_cover_view says the floor
// pass overwrites it: the answer must hold pixel for pixel.
TEST(Floors, CoverTheViewExactlyWhenTheirTexturesHavePixels) {
    const Image empty{};
    const TestImage one_texel(render_scenes::make_solid(1, 1, {5, 6, 7, 8}));
    const TestImage pattern(render_scenes::make_texture(16, 16, 4));
    const TestImage odd_size(render_scenes::make_texture(3, 5, 4));
    // One image without pixels, one single texel, one with power-of-two sides and one with odd
    // sides, so the answer is checked for each kind of texture size.
    for (const Image *missing : {&empty, &one_texel.image, &pattern.image, &odd_size.image}) {
        Assets assets;
        assets.missing = *missing;
        Frame frame;
        raycast_floors(start_player(), assets, frame.pixels.data());
        // A single remaining sentinel means the pass did not cover the view. Fog cannot create one
        // by accident from the single texel {5, 6, 7, 8}, because it never lowers a channel.
        const bool covered =
            std::none_of(frame.pixels.begin(), frame.pixels.end(), [](Colour pixel) { return pixel == SENTINEL; });
        EXPECT_EQ(floors_cover_view(assets), covered) << missing->width << " x " << missing->height;
        EXPECT_EQ(covered, has_pixels(*missing)) << missing->width << " x " << missing->height;
    }
}

// ---- Sprites ----

struct SpriteScene {
    // Members are initialised in the order they are declared, so texture has to stay above assets,
    // which copies its image record. The start player stands at (3, 6) and looks along -x, so a
    // sprite at (1, 6) is 2 cells straight ahead.
    Player player = start_player();
    TestImage texture{render_scenes::make_solid(1, 1, {90, 120, 150, 255})};
    Assets assets = assets_with(texture.image);
    std::vector<Sprite> records;
    Frame frame;

    // add() returns references and list() hands out pointers into this vector. The reserved room
    // keeps them valid by preventing reallocation, so a scene must not hold more than 64 sprites.
    SpriteScene() { records.reserve(64); }
    Sprite &add(Vec2 pos, double z = 0.0, Vec2 division = {1.0, 1.0}) {
        records.push_back(new_sprite(0, z, division));
        records.back().pos = pos;
        return records.back();
    }
    SpriteList list() {
        SpriteList sprites;
        for (Sprite &sprite : records) {
            sprites.push_back(&sprite);
        }
        return sprites;
    }
    void render() {
        // The list is a temporary that render_sprites may reorder. Tests that check the drawing
        // order call list() and render_sprites themselves to keep the sorted list.
        SpriteList sprites = list();
        render_sprites(player, sprites, assets, frame.pixels.data(), frame.z_buffer.data());
    }
};

struct Extent {
    int first_row;
    int last_row;
    int first_column;
    int last_column;
};

bool operator==(Extent a, Extent b) {
    return a.first_row == b.first_row && a.last_row == b.last_row && a.first_column == b.first_column &&
           a.last_column == b.last_column;
}

// Lets a failed EXPECT_EQ print rows and columns; GoogleTest would otherwise show the bytes of the
// struct.
std::ostream &operator<<(std::ostream &out, Extent e) {
    return out << "rows " << e.first_row << "-" << e.last_row << ", columns " << e.first_column << "-" << e.last_column;
}

// The bounding box of the drawn pixels, and whether it is drawn solid.
Extent drawn_extent(const Frame &frame, bool &solid) {
    // The box starts inside out, so the first drawn pixel replaces all four bounds through min and
    // max. If nothing is drawn it stays that way.
    Extent e{VIEW_HEIGHT, -1, VIEW_WIDTH, -1};
    int drawn = 0;
    for (int y = 0; y < VIEW_HEIGHT; ++y) {
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            if (!(frame.at(x, y) == SENTINEL)) {
                e = {std::min(e.first_row, y), std::max(e.last_row, y), std::min(e.first_column, x),
                     std::max(e.last_column, x)};
                ++drawn;
            }
        }
    }
    // The drawn pixels all lie in the box, so their count equals its area only when there is no
    // gap. With nothing drawn the two negative sides multiply to a positive area, which differs
    // from 0, and solid is false.
    solid = drawn == (e.last_row - e.first_row + 1) * (e.last_column - e.first_column + 1);
    return e;
}

// The expected bounds follow from 450 / depth. At 2 cells the size is 225 and its half 112, giving
// rows 113 to 336 around row 225 and columns 288 to 511 around column 400. A divisor shrinks the
// size before it is halved: 225 / 2 is 112, half 56, so rows 169 to 280.
struct ProjectionCase {
    const char *why;
    Vec2 pos;
    double z;
    Vec2 division;
    Extent expected;
};

class SpriteProjection : public testing::TestWithParam<ProjectionCase> {};

TEST_P(SpriteProjection, DrawsTheProjectedRectangle) {
    const ProjectionCase &c = GetParam();
    SpriteScene scene;
    scene.add(c.pos, c.z, c.division);
    scene.render();
    bool solid = false;
    EXPECT_EQ(drawn_extent(scene.frame, solid), c.expected);
    EXPECT_TRUE(solid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpriteProjection,
    testing::Values(
        ProjectionCase{"2 cells ahead: 225 x 225", {1, 6}, 0, {1, 1}, {113, 336, 288, 511}},
        ProjectionCase{"divided by 2 both ways", {1, 6}, 0, {2, 2}, {169, 280, 344, 455}},
        ProjectionCase{"z 100 moves it 50 rows down", {1, 6}, 100, {1, 1}, {163, 386, 288, 511}},
        ProjectionCase{"a 0 divisor leaves the size", {1, 6}, 0, {0, 0}, {113, 336, 288, 511}},
        ProjectionCase{"x divisor 0.5 doubles the width", {1, 6}, 0, {0.5, 1}, {113, 336, 175, 624}},
        ProjectionCase{"column 0 is never drawn", {1, 5}, 0, {1, 1}, {113, 336, 1, 207}},
        ProjectionCase{"column 799 and row 449 are never drawn", {2.5, 6}, 0, {1, 1}, {0, 448, 1, 798}},
        ProjectionCase{
            "nearly on the camera plane the size saturates", {2.9999999999, 6}, 0, {1, 1}, {0, 448, 1, 798}}));

TEST(Sprites, NothingBehindTheCameraOrInAnEmptyImage) {
    SpriteScene behind;
    // The player at x = 3 looks towards smaller x, so x = 5 is 2 cells behind it.
    behind.add({5, 6});
    behind.render();
    SpriteScene empty;
    empty.assets.missing = Image{};
    empty.add({1, 6});
    empty.render();
    for (int i = 0; i < VIEW_PIXELS; ++i) {
        ASSERT_EQ(behind.frame.pixels[i], SENTINEL);
        ASSERT_EQ(empty.frame.pixels[i], SENTINEL);
    }
    // Sorting needs the distance of every sprite before it is known which ones can be drawn, so it
    // is set for undrawable sprites too.
    EXPECT_EQ(empty.records[0].player_dist, 2.0) << "the distance is written all the same";
}

TEST(Sprites, ADegenerateCameraProjectsNothing) {
    SpriteScene scene;
    scene.player = render_scenes::camera({3, 6}, 0.0f);
    // With both vectors parallel the determinant of the projection is 0 and its inverse does not
    // exist. The sprite is straight ahead, so it is the camera alone that prevents the drawing.
    scene.player.camera_plane = {0.66, 0.0}; // parallel to the view (1, 0)
    scene.add({5, 6});
    scene.render();
    for (const Colour &pixel : scene.frame.pixels) {
        ASSERT_EQ(pixel, SENTINEL);
    }
    EXPECT_EQ(scene.records[0].player_dist, 2.0);
}

TEST(Sprites, DepthClippingIsStrict) {
    SpriteScene scene;
    // A camera plane of length 0.5 makes the inverse determinant exactly 2,
    // so the sprite 2 cells ahead has depth exactly 2.
    scene.player.camera_plane = {0.0, 0.5};
    scene.add({1, 6});
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        // Even columns hold exactly the sprite's depth and odd ones the next larger double. Only a
        // strict comparison hides the sprite in the first and shows it in the second, and any
        // rounding in the depth would upset the pattern.
        scene.frame.z_buffer[x] = x % 2 == 0 ? 2.0 : std::nextafter(2.0, 3.0);
    }
    scene.render();
    for (int x = 288; x <= 511; ++x) {
        EXPECT_EQ(scene.frame.at(x, 225) == SENTINEL, x % 2 == 0) << "column " << x;
    }
}

TEST(Sprites, TransparentTexelsAreSkippedAndFaintOnesFogged) {
    SpriteScene scene;
    Image image = render_scenes::make_solid(2, 1, {9, 9, 9, 0});
    // The left texel is fully transparent although its colour is not black, and the right one has
    // the smallest alpha above 0. Skipping must therefore depend on alpha being 0, not on a low
    // alpha or on the colour.
    static_cast<Colour *>(image.data)[1] = {50, 60, 70, 1};
    const TestImage texture(image);
    scene.assets.missing = texture.image;
    scene.add({1, 6});
    scene.render();
    // Columns 288-400 show texel 0, columns 401-511 texel 1.
    EXPECT_EQ(scene.frame.at(300, 225), SENTINEL);
    // Column 400 is the 112th from the left edge, and 112 * 2 / 225 is 0, while 113 * 2 / 225 is
    // 1. The divisor is the full size 225, not the 224 columns drawn.
    EXPECT_EQ(scene.frame.at(400, 225), SENTINEL);
    const Colour drawn = scene.frame.at(401, 225);
    EXPECT_EQ(drawn, reference::shade(Colour{50, 60, 70, 1}, 2.0));
    // The weight at 2 cells is 2 / 30, so alpha goes from 1 to 1 + 254 / 15 = 17.9, stored as 17.
    EXPECT_GT(drawn.a, 1) << "alpha moves towards 255 with the fog";
}

TEST(Sprites, FarOnesAreDrawnFirstSoTheNearOneShows) {
    SpriteScene scene;
    // The near sprite is added first on purpose, so the sort has to change the order. It covers
    // columns 325 to 474 and the larger far one 310 to 489, which leaves column 315 to the far one
    // alone. The depth buffer holds only walls, so between sprites just the order decides.
    Sprite &near = scene.add({0, 6});                  // 3 cells: 150 x 150
    Sprite &far = scene.add({-2, 6}, 0.0, {0.5, 0.5}); // 5 cells: 180 x 180
    SpriteList sprites = scene.list();
    render_sprites(scene.player, sprites, scene.assets, scene.frame.pixels.data(), scene.frame.z_buffer.data());
    EXPECT_EQ(near.player_dist, 3.0);
    EXPECT_EQ(far.player_dist, 5.0);
    ASSERT_EQ(sprites.size(), 2U);
    EXPECT_EQ(sprites[0], &far);
    EXPECT_EQ(sprites[1], &near);
    const Colour texel{90, 120, 150, 255};
    EXPECT_EQ(scene.frame.at(400, 225), reference::shade(texel, 3.0)) << "where both are drawn the near one shows";
    EXPECT_EQ(scene.frame.at(315, 225), reference::shade(texel, 5.0)) << "the far one shows beside it";
}

TEST(Sprites, SortingCopesWithAComparatorThatIsNotAnOrder) {
    SpriteScene scene;
    // Neighbours less than 1/1000 apart compare equal while their ends do
    // not; a NaN and a huge distance give keys outside any order.
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so i * 17 % 40 visits each of 0 to 39 once: 40 different
        // positions in shuffled order, spread over 0.0156 cells.
        scene.add({-10.0 + 0.0004 * ((i * 17) % 40), 6});
    }
    scene.add({NAN, 6});
    scene.add({-1e300, 6});
    scene.add({1e300, 6});
    SpriteList sprites = scene.list();
    // The standard sort has undefined behaviour when its comparator is not a strict weak ordering.
    // No particular order is expected afterwards; the pointers are remembered to check that the
    // same ones come back.
    const std::set<Sprite *> before(sprites.begin(), sprites.end());
    render_sprites(scene.player, sprites, scene.assets, scene.frame.pixels.data(), scene.frame.z_buffer.data());
    EXPECT_EQ(std::set<Sprite *>(sprites.begin(), sprites.end()), before);
    // A set drops duplicates, so it alone would not notice a pointer that appears twice. Equal
    // sizes together with equal sets mean that each sprite is there exactly once.
    EXPECT_EQ(sprites.size(), before.size());
}

TEST(Sprites, WellSeparatedDistancesEndFarToNear) {
    SpriteScene scene;
    for (int d : {4, 9, 1, 7, 3, 10, 2, 8, 6, 5}) {
        // The player stands at x = 3, so the sprite is exactly d cells away and place i of the
        // sorted list must hold the distance 10 - i.
        scene.add({3.0 - d, 6});
    }
    SpriteList sprites = scene.list();
    render_sprites(scene.player, sprites, scene.assets, scene.frame.pixels.data(), scene.frame.z_buffer.data());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(sprites[i]->player_dist, 10.0 - static_cast<double>(i)) << "place " << i;
    }
}

// Inputs the game never makes but must survive: textures of odd shapes as the
// missing image, sprites on and next to the camera plane. Under
// AddressSanitizer and UBSan (float-cast-overflow included) these also prove
// that no buffer is read or written outside its bounds and that no conversion
// leaves its range.

constexpr Colour TEXEL{40, 90, 160, 255};

// The start-up level with one textured wall (value 1) and one of value 2
// near the player, so that every wall path runs.
std::vector<MapCell> level_with_every_wall_kind() {
    std::vector<MapCell> map(MAP_CELLS, 0);
    // The level must be built before the two cells are set, so that its walls cannot overwrite
    // them. The textured cell is (1, 8), which is where several of the poses stand or look.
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
            // The block has exactly the size of the texture, so that AddressSanitizer reports a
            // read even one texel past the end. It comes from malloc because TearDown releases it
            // with free.
            auto *texels = static_cast<Colour *>(std::malloc(count * sizeof(Colour)));
            for (std::size_t i = 0; i < count; ++i) {
                texels[i] = TEXEL;
            }
            // Skipped for the empty shape, whose image keeps its null data pointer; the tests
            // recognise that shape by the pointer, and free accepts null.
            assets.missing = Image{texels, shape.width, shape.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
        }
        // This flag is shared state outside the fixture. Setting it for each test makes the floor
        // appear whatever value an earlier test left in it.
        draw_floor_and_ceiling = true;
    }
    void TearDown() override { std::free(assets.missing.data); }

    Assets assets;
    std::vector<MapCell> map = level_with_every_wall_kind();
    std::vector<Colour> pixels = std::vector<Colour>(VIEW_PIXELS);
    std::vector<double> z_buffer = std::vector<double>(VIEW_WIDTH);
};

// TEXEL moved some way towards white by fog, channel by channel alike: the
// share of the way each colour channel went agrees within truncation.
bool is_fogged_texel(Colour c) {
    // Fog only moves channels up towards 255, so a channel below the texel's, or an alpha other
    // than 255, rules the colour out at once.
    if (c.a != 255 || c.r < TEXEL.r || c.g < TEXEL.g || c.b < TEXEL.b) {
        return false;
    }
    const double t_r = (c.r - TEXEL.r) / (255.0 - TEXEL.r);
    const double t_g = (c.g - TEXEL.g) / (255.0 - TEXEL.g);
    const double t_b = (c.b - TEXEL.b) / (255.0 - TEXEL.b);
    // Truncation loses less than one level per channel, at most 1/95 of the way for blue, which
    // has the shortest way to go, so 0.025 leaves room. Half-way fog gives 147, 172 and 207, whose
    // shares are 0.498, 0.497 and 0.495. Pure white passes as well, with all shares equal to 1.
    return std::fabs(t_r - t_g) < 0.025 && std::fabs(t_g - t_b) < 0.025;
}

struct Pose {
    const char *why;
    Player player;
};

// The poses put rays and divisions at their limits: a start exactly on cell borders, a start
// inside a wall, a wall at distance 0, a ray that has to enter the grid from outside, and camera
// planes so wide or narrow that products become huge or vanish.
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
        // Entities and sprite list are made anew for each pose, so one pose cannot pass on its
        // sorting or distances. The list holds pointers, so entities is declared first and
        // destroyed last.
        EntityList entities;
        add_level_entities(entities);
        SpriteList sprites;
        rebuild_sprite_list(entities, sprites);
        World world{map.data(), {}};
        // The buffers are not cleared between poses: render_view receives them as the last pose
        // left them.
        render_view(world, pose.player, assets, sprites, pixels.data(), z_buffer.data());
        int textured = 0;
        for (int i = 0; i < VIEW_PIXELS; ++i) {
            const Colour c = pixels[static_cast<std::size_t>(i)];
            const bool allowed = c == BACKGROUND || c == WHITE_PIXEL || c == reference::FLAT_WALL_COLOUR ||
                                 c == reference::WALL_2_COLOUR || (has_texels && is_fogged_texel(c));
            // White is left out of the count because is_fogged_texel accepts it too, while the
            // band and distant fog are white without showing a texture. The conditional operator
            // binds loosest, so the whole conjunction is its condition.
            textured += has_texels && c != WHITE_PIXEL && is_fogged_texel(c) ? 1 : 0;
            ASSERT_TRUE(allowed) << "pixel (" << i % VIEW_WIDTH << ", " << i / VIEW_WIDTH << ") is " << int{c.r} << " "
                                 << int{c.g} << " " << int{c.b} << " " << int{c.a};
        }
        EXPECT_EQ(textured > 0, has_texels);
        for (const double depth : z_buffer) {
            // Written as >= 0 so that NaN fails as well, since each comparison with NaN is false.
            ASSERT_TRUE(depth >= 0.0);
        }
    }
}

// Flat walls do not depend on the texture: every column whose ray meets a
// value-3 wall shows magenta at the horizon and records the wall's distance.
TEST_P(TextureExtremes, FlatWallsAreDrawnWhateverTheTexture) {
    // Looking along -y at the diagonal wall.
    const Player player = render_scenes::camera({20.5, 25.5}, -1.5707964f);
    // raycast_walls leaves a column alone when its ray misses, so both buffers need known contents
    // before the call.
    std::fill(pixels.begin(), pixels.end(), BACKGROUND);
    std::fill(z_buffer.begin(), z_buffer.end(), DEPTH_RESET);
    raycast_walls(player, map.data(), assets, pixels.data(), z_buffer.data());
    const Vec2 view = angle_to_cart(player.dir);
    const Vec2 fov_left = view - player.camera_plane;
    const Vec2 fov_right = view + player.camera_plane;
    int checked = 0;
    for (int i = 0; i < VIEW_WIDTH; ++i) {
        // The ray is rebuilt as left edge plus i / 800 of the way to the right edge. It has to use
        // the same arithmetic as the pass, because the depth is compared for exact equality
        // further down.
        const RaycastHit hit = cast_ray(map.data(), player.pos, fov_left + (fov_right - fov_left) * (i / 800.0));
        // Between these distances the stripe is at least 2 rows high and
        // does not reach the top or bottom of the view.
        if (!hit.hit || map[static_cast<std::size_t>(hit.map_pos.y * MAP_WIDTH + hit.map_pos.x)] != 3 ||
            hit.dist < 1.1 || hit.dist > 200.0) {
            // hit.hit is tested first, so the map is indexed only for a ray that met a wall. The
            // distance limits keep row 225 inside the stripe: at 200 cells the height is 2.25, cut
            // to 2, which covers rows 224 and 225.
            continue;
        }
        ++checked;
        EXPECT_EQ(pixels[static_cast<std::size_t>(225 * VIEW_WIDTH + i)], reference::FLAT_WALL_COLOUR)
            << "column " << i;
        EXPECT_EQ(z_buffer[static_cast<std::size_t>(i)], hit.dist) << "column " << i;
    }
    // The loop checks nothing for columns it skips, so without this line a change of level or pose
    // could let the test pass without testing a single column.
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TextureExtremes,
                         testing::Values(TextureShape{"empty: the file could not be read", 0, 0},
                                         TextureShape{"a single texel", 1, 1},
                                         TextureShape{"odd sizes, not powers of two", 3, 5},
                                         TextureShape{"one texel high, masks to row 0", 1024, 1}),
                         [](const testing::TestParamInfo<TextureShape> &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique within the suite, so the name is built from the size,
                             // such as 3x5, and not from the description. Two shapes of equal size
                             // would clash.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Billboards in front of a 1 x 1 opaque texture with no wall anywhere: a
// sprite on or behind the camera plane draws nothing, and neither does one
// too far to cover a pixel; one in front draws TEXEL (unfogged this close)
// and nothing else, however near it is. So close that its size or texture
// products leave the int range, a sprite may be clamped or skipped.
TEST(SpriteExtremes, NearTheCameraPlaneDrawsTheTexelOrNothing) {
    // MAY leaves the number of drawn pixels open, but their colour is still checked, so a sprite
    // in that group can vanish yet never show anything other than the texel.
    enum Draws { MUST_NOT, MAY, MUST };
    struct Case {
        const char *why;
        // The sprite at player + view x along + camera plane x across.
        double along;
        double across;
        Draws draws;
    };
    const Case cases[] = {
        {"on the player: depth exactly 0", 0.0, 0.0, MUST_NOT},
        {"on the camera plane beside the player", 0.0, 0.5, MUST_NOT},
        {"on the camera plane at its end", 0.0, 1.0, MUST_NOT},
        {"behind the camera", -2.0, 0.0, MUST_NOT},
        {"just behind the plane", -1e-12, 0.0, MUST_NOT},
        {"1e-300 in front: 450 / depth overflows every integer", 1e-300, 0.0, MAY},
        {"1e-9 in front: sizes beyond the int range", 1e-9, 0.0, MAY},
        {"1e-6 in front, off to the side: texture products beyond the int range", 1e-6, 0.7, MAY},
        {"0.01 in front: far larger than the view, every product within the int range", 0.01, 0.0, MUST},
        {"2 cells ahead, the plain case", 2.0, 0.0, MUST},
        {"a million cells ahead: smaller than a pixel", 1e6, 0.0, MUST_NOT},
    };
    Colour texel = TEXEL;
    Assets assets;
    // The image points at a local variable and owns nothing, so it must not be passed to
    // UnloadImage, and texel has to outlive the calls below.
    assets.missing = Image{&texel, 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    const Player player = start_player();
    const Vec2 view = angle_to_cart(player.dir);
    // The buffer is const because render_sprites only reads the depths, so one set of reset
    // values, which hides nothing, serves all cases.
    const std::vector<double> z_buffer(VIEW_WIDTH, DEPTH_RESET);
    std::vector<Colour> pixels(VIEW_PIXELS);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Sprite sprite = new_sprite(0, 0.0, {1.0, 1.0});
        // The offset is expressed in the camera's own axes, so along is the depth the projection
        // should find, and across moves the sprite sideways without changing it: across = 1 is the
        // right edge of the view at depth 1.
        sprite.pos = player.pos + view * c.along + player.camera_plane * c.across;
        SpriteList sprites{&sprite};
        // Refilled for each case, since the count below takes any pixel that differs from the
        // background as drawn by the current sprite.
        std::fill(pixels.begin(), pixels.end(), BACKGROUND);
        render_sprites(player, sprites, assets, pixels.data(), z_buffer.data());
        int drawn = 0;
        for (const Colour pixel : pixels) {
            if (pixel == BACKGROUND) {
                continue;
            }
            ++drawn;
            ASSERT_TRUE(is_fogged_texel(pixel));
        }
        if (c.draws == MUST_NOT) {
            EXPECT_EQ(drawn, 0);
        } else if (c.draws == MUST) {
            EXPECT_GT(drawn, 0);
        }
        EXPECT_EQ(sprites.size(), 1u);
    }
}

} // namespace
} // namespace gc
