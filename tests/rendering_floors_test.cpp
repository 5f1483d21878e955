// The floor and ceiling pass, case by case: each cell's texture by parity, the
// integer stepping of texture coordinates against the plain formula, the
// horizon band, fog per row, and the guards against empty textures and
// far-off cameras.
#include "render/rendering_internal.h"

#include "game/level.h"
#include "pixel_compare.h"
#include "reference_renderer.h"
#include "render_pass_frame.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace gc {
namespace {

// Index 1 needs both coordinates even, so one odd axis is enough for index 0. The negative cells
// matter because in C++ -1 % 2 is -1, not 1: a parity test that compares the remainder with 1
// would take cell -1 for even. The two int32_t extremes, one even and one odd, catch arithmetic
// that negates or offsets the coordinate first.
TEST(FloorTextureIndex, EvenCellsOnBothAxesUseTextureOne) {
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
    std::vector<uint32_t> codes;
    // A power of two, so multiplying by it changes just the exponent and adds no rounding of its
    // own to the texel position.
    const double size = std::ldexp(1.0, size_log2);
    double x = start;
    for (int k = 0; k < VIEW_WIDTH; ++k) {
        // floor, not a cast, because a cast truncates towards zero and would put -0.6 in cell 0
        // instead of cell -1.
        const double cell = std::floor(x);
        // The mask is needed just below a whole number. For x = -1e-20 the cell is -1 and x - cell
        // rounds to exactly 1.0, so with 64 texels the product is 64, one past the last texel;
        // masking with 63 wraps it to 0.
        const auto texel =
            static_cast<uint32_t>(static_cast<int64_t>(size * (x - cell)) & ((int64_t{1} << size_log2) - 1));
        // Taking the low bit of the signed cell works below zero too: -1 & 1 is 1 and -2 & 1 is 0.
        const auto odd = static_cast<uint32_t>(static_cast<int64_t>(cell) & 1);
        // The cell's parity sits directly above the texel bits. With start 3.2 and size_log2 6 the
        // cell is 3 and 0.2 * 64 = 12.8 gives texel 12, so the code is 64 | 12 = 76.
        codes.push_back((odd << size_log2) | texel);
        // The point is summed, not computed as start + k * step, because each addition rounds. The
        // stepped versions must reproduce those rounded sums bit for bit, and the product form
        // could land on a neighbouring texel.
        x = x + step;
    }
    return codes;
}

// One row of points along one axis. size_log2 may go up to 30 here, since the parity bit sits at
// that position and still has to fit in a 32-bit code. `why` is printed when a check fails.
struct AxisCase {
    double start;
    double step;
    int size_log2;
    const char *why;
};

// The whole floor row, the longest wall stripe and a few short counts: the
// codes agree with the formula, and nothing past `count` is written.
void expect_plain_axis_codes(const AxisCase &c) {
    // Point k does not depend on how many points are asked for, so one full row of expected codes
    // serves every count below.
    const std::vector<uint32_t> expected = plain_axis_codes(c.start, c.step, c.size_log2);
    for (const int count : {VIEW_WIDTH, VIEW_HEIGHT - 1, 5, 1}) {
        // This value has bit 31 set. The largest size_log2 used is 30, which puts the parity at
        // bit 30, so no expected code can be mistaken for an untouched slot.
        constexpr uint32_t UNTOUCHED = 0xdeadbeefU;
        // One slot more than the longest row, so that a write past the end shows even when count
        // is VIEW_WIDTH.
        std::vector<uint32_t> codes(VIEW_WIDTH + 1, UNTOUCHED);
        stepped_codes(c.start, c.step, c.size_log2, count, codes.data());
        for (int k = 0; k < count; ++k) {
            // A failed ASSERT returns from this helper alone, not from the test that called it; a
            // caller that loops has to look at HasFatalFailure itself.
            ASSERT_EQ(codes[k], expected[k]) << c.why << ": start " << c.start << " step " << c.step << " size 2^"
                                             << c.size_log2 << ", point " << k << " of " << count;
        }
        for (int k = count; k <= VIEW_WIDTH; ++k) {
            ASSERT_EQ(codes[k], UNTOUCHED) << c.why << ": written past " << count << " at " << k;
        }
    }
}

// The same points shaded run by run from a table of a shade for each code
// (the low bits the mask keeps, with the parity and without): each point
// from `first` has its code's shade, the points before `first` are left
// alone, and nothing is written past the 16 spare pixels after `count`
// (point by point, nothing past `count`).
void expect_stepped_shades(const AxisCase &c) {
    const std::vector<uint32_t> expected = plain_axis_codes(c.start, c.step, c.size_log2);
    // Nine bits of index: at most eight texel bits and one more above them, which matches the
    // widest mask below, 511.
    constexpr int TABLE = 512;
    std::vector<Colour> shades(TABLE);
    for (int v = 0; v < TABLE; ++v) {
        // The index is spread over red and green, so two different codes never share a shade, and
        // the fixed blue and alpha keep every shade different from UNTOUCHED.
        shades[v] = Colour{static_cast<uint8_t>(v & 0xff), static_cast<uint8_t>(v >> 8), 7, 9};
    }
    // Sizes above 256 texels are cut to the low eight bits so that a masked code stays inside the
    // table. For those sizes the wider mask keeps a ninth texel bit, not the parity.
    const int kept_log2 = std::min(c.size_log2, 8);
    // The first mask keeps one bit more than the second. For size_log2 6 they are 127, texel and
    // parity, and 63, texel alone; for size_log2 0 they are 1 and 0.
    for (const uint32_t mask : {(uint32_t{2} << kept_log2) - 1, (uint32_t{1} << kept_log2) - 1}) {
        // `count` is the end of the range, not its length: {396, 400} shades four pixels and {5,
        // 5} none. Starting at 13 or 799 checks that the summed point is carried forward correctly
        // to a `first` in the middle of a row.
        for (const auto &[first, count] : {std::pair{0, VIEW_WIDTH}, std::pair{13, VIEW_WIDTH}, std::pair{396, 400},
                                           std::pair{799, VIEW_WIDTH}, std::pair{0, 1}, std::pair{5, 5}}) {
            constexpr Colour UNTOUCHED{1, 2, 3, 4};
            constexpr int SPARE = 16;
            // Room for the spare pixels after a full row and one more behind them, which must stay
            // untouched.
            std::vector<Colour> line(VIEW_WIDTH + SPARE + 1, UNTOUCHED);
            stepped_shades(c.start, c.step, c.size_log2, first, count, shades.data(), mask, line.data());
            for (int k = 0; k < first; ++k) {
                ASSERT_EQ(line[k], UNTOUCHED) << c.why << ": written before " << first << " at " << k;
            }
            for (int k = first; k < count; ++k) {
                ASSERT_EQ(line[k], shades[expected[k] & mask])
                    << c.why << ": start " << c.start << " step " << c.step << " size 2^" << c.size_log2 << ", mask "
                    << mask << ", point " << k << " of " << first << " up to " << count;
            }
            // The pixels from `count` up to the end of the spare ones are not compared, because a
            // run may spill over into them. A caller of stepped_shades therefore needs that much
            // writable room after the range.
            for (int k = std::max(first, count + SPARE); k < static_cast<int>(line.size()); ++k) {
                ASSERT_EQ(line[k], UNTOUCHED) << c.why << ": written past the spare pixels at " << k;
            }
            // Point by point: the same shades, and not a pixel past `count`.
            std::vector<Colour> points(VIEW_WIDTH + 1, UNTOUCHED);
            stepped_point_shades(c.start, c.step, c.size_log2, first, count, shades.data(), mask, points.data());
            for (int k = 0; k < static_cast<int>(points.size()); ++k) {
                // Unlike the run-by-run version this one has no slack: each pixel of the buffer
                // must be either its code's shade or untouched.
                const Colour want = k >= first && k < count ? shades[expected[k] & mask] : UNTOUCHED;
                ASSERT_EQ(points[k], want)
                    << c.why << ": start " << c.start << " step " << c.step << " size 2^" << c.size_log2 << ", mask "
                    << mask << ", point " << k << " of " << first << " up to " << count << ", point by point";
            }
        }
    }
}

// Holds no state; it just carries the AxisCase. The parameterised tests are registered under
// Table/SteppedCodes, while the random-row test further down belongs to the plain suite
// SteppedCodes, which matters when filtering tests by name.
class SteppedCodes : public testing::TestWithParam<AxisCase> {};

TEST_P(SteppedCodes, EqualThePlainFormulaOverSummedPoints) { expect_plain_axis_codes(GetParam()); }

TEST_P(SteppedCodes, ShadeEachRunByItsCode) { expect_stepped_shades(GetParam()); }

// The fraction .375 is 6291456 of those units, an even number, so this is an even unit and adding
// 0x1p-24 gives an odd one. The tie cases in the table rely on that.
constexpr double NEAR_2_28 = 268435456.375; // units of the last place are 2^-24 here

// Many cases aim at the rounding of x + step. Ties go to the even unit, so the start matters: from
// unit 1, steps of 1.5 give 2.5, which rounds to 2, then 3.5, which rounds to 4, and from there
// each step moves two units. Stepping by a constant integer must allow for that shorter first
// step. Others change the unit size during the row, as when crossing 2, or lose the step
// altogether: near 0.7 half a unit is about 5.6e-17, so adding 1e-17 changes nothing.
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
    // A fixed seed, so a failing row comes up again when the test is rerun.
    uint64_t state = 0x9e3779b97f4a7c15U;
    const auto uniform = [&state] {
        state = state * 6364136223846793005U + 1442695040888963407U;
        // Dropping 11 of the 64 bits leaves 53, which a double holds exactly; scaling by 2^-53
        // then gives a value from 0 up to but not including 1.
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (int i = 0; i < 3000; ++i) {
        // Drawing the exponent uniformly gives small and large magnitudes equal weight: starts run
        // from 0.001 to 100 and steps from 1e-7 to 0.1, with either sign.
        const double start = (uniform() < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -3.0 + 5.0 * uniform());
        const double step = (uniform() < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -7.0 + 6.0 * uniform());
        // uniform() stays below 1, so this is 0 to 12, that is, textures of 1 to 4096 texels.
        const int size_log2 = static_cast<int>(uniform() * 13.0);
        expect_plain_axis_codes({start, step, size_log2, "random row"});
        expect_stepped_shades({start, step, size_log2, "random row"});
        // The ASSERTs inside the helpers end the helpers only. Without this check the loop would
        // go on through the remaining rows after the first failure.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Three different one-colour textures, so a pixel tells which texture it shows.
struct FloorColours {
    TestImage odd{render_scenes::make_solid(1, 1, {200, 0, 0, 255})};
    TestImage even{render_scenes::make_solid(1, 1, {0, 200, 0, 255})};
    TestImage ceiling{render_scenes::make_solid(1, 1, {0, 0, 200, 255})};
    // The order matters: slot 0 is the texture for cells with an odd axis and slot 1 the one for
    // even cells, matching floor_texture_index. The result points into this object, so the object
    // must outlive its use.
    FloorTextures textures() const { return {{&odd.image, &even.image}, &ceiling.image}; }
};

// The parameter is the cell that the bottom row of the view is made to look at.
class FloorChecker : public testing::TestWithParam<IntPair> {};

TEST_P(FloorChecker, RowsFloorEachCellByItsParity) {
    const IntPair cell = GetParam();
    const FloorColours colours;
    // Without a camera plane every pixel of a row sees the same floor point:
    // row 449 sees 225/224 cells ahead, here the middle of `cell`.
    const double reach = static_cast<double>(225.0f / 224.0f);
    // The camera stands `reach` short of the cell's centre. For cell (0, 0) that is x = -0.504,
    // inside cell (-1, 0), whose texture is the other one, so using the player's own cell instead
    // of the floor point's would fail.
    Player player = render_scenes::camera({cell.x + 0.5 - reach, cell.y + 0.5}, 0.0f);
    player.camera_plane = {0.0, 0.0};
    Frame frame;
    raycast_floors(player, colours.textures(), frame.pixels.data());
    // The expected parity comes from floor_texture_index itself, which the FloorTextureIndex test
    // checks against fixed values.
    const bool even = floor_texture_index(cell.x, cell.y) == 1;
    for (int x : {0, 400, 799}) {
        const Colour floor = frame.at(x, 449);
        // Fog changes the exact shade, so just the stronger channel is compared: green for the
        // even texture, red for the odd one.
        EXPECT_EQ(floor.g > floor.r, even) << "cell (" << cell.x << ", " << cell.y << ") column " << x;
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
    // Besides differing in size, the odd texture is 3 texels wide, which no size_log2 can
    // describe.
    const TestImage even(render_scenes::make_solid(1, 2, {0, 200, 0, 255}));
    const TestImage ceiling(render_scenes::make_solid(1, 1, {0, 0, 200, 255}));
    const double reach = static_cast<double>(225.0f / 224.0f);
    // Two even cells and two with an odd x, on both sides of zero, so the per-pixel path is also
    // tested on negative cells.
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
    // Rows 215 and 234 mirror each other around the middle of the view (215 + 234 = 449) and are
    // the first on either side where the fog is not yet fully white.
    EXPECT_FALSE(row_is_white(215));
    EXPECT_FALSE(row_is_white(234));
    // Row 234 is 225 / 9 = 25 cells straight ahead, but the fog uses the distance to the left-most
    // point, 29.95. That is just short of 30, so black comes out one step below white.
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
    // Shows that the fog really is weak in this setup, so the white rows above are not owed to it.
    // The camera plane is so small that the straight-ahead distance gives the same shade as the
    // left-most one.
    EXPECT_EQ(frame.at(0, 449), reference::shade(Colour{0, 0, 0, 255}, static_cast<double>(225.0f / 224.0f)));
}

TEST(Floors, OneFogWeightPerRowFromTheLeftMostPoint) {
    const TestImage grey(render_scenes::make_solid(1, 1, {100, 100, 100, 255}));
    const Player player = start_player();
    Frame frame;
    raycast_floors(player, FloorTextures{{&grey.image, &grey.image}, &grey.image}, frame.pixels.data());
    // The view direction minus the camera plane is the ray through the left edge of the view;
    // scaled by the row's distance it leads to the row's left-most floor point.
    const Vec2 fov_left = angle_to_cart(player.dir) - player.camera_plane;
    for (int y : {240, 300, 449}) {
        // The division is done in float and widened afterwards. Dividing in double could give a
        // slightly different distance and so another shade. The three rows lie 15, 3 and about
        // 1.004 cells ahead.
        const double row_distance = static_cast<double>(225.0f / static_cast<float>(y - 225));
        const Vec2 left_most = player.pos + row_distance * fov_left;
        const Colour expected = reference::shade(Colour{100, 100, 100, 255}, distance(left_most, player.pos));
        // Guards the test itself: if both distances gave the same shade, the comparisons below
        // could not tell which of them the floor pass uses.
        ASSERT_FALSE(expected == reference::shade(Colour{100, 100, 100, 255}, row_distance))
            << "the straight-ahead distance would give another shade in row " << y;
        // Columns nearer the middle see closer floor points, yet must have the same shade, because
        // the weight is worked out once for the row.
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            ASSERT_EQ(frame.at(x, y), expected) << "row " << y << " column " << x;
            ASSERT_EQ(frame.at(x, VIEW_HEIGHT - 1 - y), expected) << "mirrored row of " << y << " column " << x;
        }
    }
}

TEST(Floors, TheCeilingMirrorsTheFloorWhenTheTexturesAgree) {
    const TestImage pattern(render_scenes::make_texture(16, 16, 5));
    // The turned camera makes the rows cross the texture at a different angle, so the mirroring is
    // not tied to one direction.
    for (const Player &player : {start_player(), render_scenes::turned(start_player(), 0.4f)}) {
        Frame frame;
        raycast_floors(player, FloorTextures{{&pattern.image, &pattern.image}, &pattern.image}, frame.pixels.data());
        // Starts below the band, which is not symmetric: it covers floor rows 225 to 227 but only
        // ceiling rows 223 and 224, so row 227 and its mirror, row 222, may differ.
        for (int y = 228; y < VIEW_HEIGHT; ++y) {
            for (int x = 0; x < VIEW_WIDTH; ++x) {
                ASSERT_EQ(frame.at(x, y), frame.at(x, VIEW_HEIGHT - 1 - y)) << "row " << y << " column " << x;
            }
        }
    }
}

TEST(Floors, TransparentBlackTexelsAreStillDrawnAndFogged) {
    // Alpha 0 does not make a hole here: the texel must still replace what was in the frame.
    const TestImage clear(render_scenes::make_solid(4, 4, {0, 0, 0, 0}));
    Frame frame;
    raycast_floors(start_player(), FloorTextures{{&clear.image, &clear.image}, &clear.image}, frame.pixels.data());
    const Vec2 fov_left = angle_to_cart(start_player().dir) - start_player().camera_plane;
    const double row_distance = static_cast<double>(225.0f / 224.0f);
    const Vec2 left_most = start_player().pos + row_distance * fov_left;
    // The alpha goes through the reference shading as well, so the comparison covers all four
    // channels.
    const Colour expected = reference::shade(Colour{0, 0, 0, 0}, distance(left_most, start_player().pos));
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        ASSERT_EQ(frame.at(x, 449), expected) << "column " << x;
        ASSERT_EQ(frame.at(x, 0), expected) << "column " << x;
    }
}

TEST(Floors, EmptyTexturesAreNeverRead) {
    const Image empty{};
    const TestImage blue(render_scenes::make_solid(1, 1, {0, 0, 200, 255}));
    Frame frame;
    // The ceiling has to be sampled for itself here; copying the floor's rows would leave it
    // undrawn.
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

// The other way round: floors that can be sampled and a ceiling that cannot.
// Rows whose fog is white are not a reason to paint that ceiling white; only
// its two band rows (223 and 224) are.
TEST(Floors, AnEmptyCeilingTextureKeepsTheCeilingOutsideTheBand) {
    const Image empty{};
    const TestImage blue(render_scenes::make_solid(1, 1, {0, 0, 200, 255}));
    Frame frame;
    raycast_floors(start_player(), FloorTextures{{&blue.image, &blue.image}, &empty}, frame.pixels.data());
    for (int y = 0; y < VIEW_HEIGHT; ++y) {
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            const Colour pixel = frame.at(x, y);
            if (y >= 223 && y <= 227) {
                ASSERT_EQ(pixel, WHITE_PIXEL) << "the band, row " << y << " column " << x;
            } else if (y > 227) {
                ASSERT_FALSE(pixel == SENTINEL) << "the floor is drawn, row " << y << " column " << x;
            } else {
                ASSERT_EQ(pixel, SENTINEL) << "the ceiling keeps its colour, row " << y << " column " << x;
            }
        }
    }
}

// With the camera plane equal to the view direction the left edge of the view
// looks straight down, so no row is fogged: row 227 is white only as the
// floor's band, and its mirror, ceiling row 222, must still be sampled when
// the ceiling's rows are otherwise copies of the floor's.
TEST(Floors, TheCeilingMirroringTheFloorsWhiteBandIsSampled) {
    const TestImage pattern(render_scenes::make_texture(16, 16, 6));
    Player player = start_player();
    // The left edge ray, direction minus plane, becomes zero, so the left-most point of a row is
    // the player's own position and its fog distance is 0.
    player.camera_plane = angle_to_cart(player.dir);
    // The reference asks for a texture by index; it gets the same one for each index, as the pass
    // under test does for both floor slots and the ceiling.
    const reference::WorldTextures textures = [&](int32_t) { return &pattern.image; };
    std::vector<Colour> expected(VIEW_PIXELS, SENTINEL);
    reference::raycast_floors(player, textures, textures, expected.data());
    Frame frame;
    raycast_floors(player, FloorTextures{{&pattern.image, &pattern.image}, &pattern.image}, frame.pixels.data());
    EXPECT_TRUE(render_scenes::same_pixels(expected, frame.pixels));
    const auto whites_in_row = [&](int y) {
        // Counts from the row's first pixel up to, but not including, the first pixel of the next
        // row.
        return std::count(&frame.pixels[y * VIEW_WIDTH], &frame.pixels[(y + 1) * VIEW_WIDTH], WHITE_PIXEL);
    };
    EXPECT_EQ(whites_in_row(227), VIEW_WIDTH) << "the floor's band";
    // One pixel that is not white is enough, so the pattern may contain white texels of its own.
    EXPECT_LT(whites_in_row(222), VIEW_WIDTH) << "the ceiling row it mirrors is textured";
}

TEST(Floors, EveryPixelIsWrittenEvenFarFromTheLevel) {
    const TestImage pattern(render_scenes::make_texture(8, 8, 3));
    // 1e12 does not fit an int32_t cell number, -5e8 fits but lies beyond the points around 2^28
    // in the stepping table, and NAN belongs to no cell at all. What colour comes out is left
    // open; the rule is that no pixel keeps its old value.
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
    // No pixels, a single texel, a power-of-two square and a 3 x 5 texture, so the answer must
    // depend on having pixels and not on the shape.
    for (const Image *missing : {&empty, &one_texel.image, &pattern.image, &odd_size.image}) {
        Assets assets;
        // The rest of Assets stays at its defaults, so this one image decides whether the floors
        // and the ceiling can be drawn.
        assets.missing = *missing;
        Frame frame;
        raycast_floors(start_player(), assets, frame.pixels.data());
        // A single pixel left at SENTINEL makes the view count as not covered.
        const bool covered =
            std::none_of(frame.pixels.begin(), frame.pixels.end(), [](Colour pixel) { return pixel == SENTINEL; });
        // A wrong "covered" would leave old pixels on screen, since the background fill is
        // skipped; a wrong "not covered" would merely cost a needless fill. Both are ruled out by
        // comparing with what was really drawn.
        EXPECT_EQ(floors_cover_view(assets), covered) << missing->width << " x " << missing->height;
        EXPECT_EQ(covered, has_pixels(*missing)) << missing->width << " x " << missing->height;
    }
}

} // namespace
} // namespace gc
