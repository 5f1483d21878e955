// The grid ray caster, case by case: entry distances, the tie rule, the two
// limits, origins on grid lines, outside the grid and beyond the int range.
#include "core/raycast.h"
#include "game/level.h"
#include "guarded_map.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace gc {
namespace {

using Map = std::vector<MapCell>;

// One row: a map that is 0 everywhere but in `cells`, one ray cast through it, and the record
// expected back. Every field is compared on a miss too, so a row that misses spells out zeros.
struct RayCase {
    const char *why;
    Vec2 og;
    Vec2 dir;
    std::vector<std::pair<IntPair, MapCell>> cells;
    bool hit;
    IntPair map_pos;
    // 0 when the wall was entered by a step in x, 1 by a step in y.
    int32_t side;
    // Counted in lengths of `dir`, not in cells: from x = 0.5 along (0.1, 0) the wall at x = 6 is
    // 5.5 cells away, and its distance is 5.5 / 0.1 = 55.
    double dist;
};

// Failures name the row by its reason.
void PrintTo(const RayCase &c, std::ostream *os) { *os << c.why; }

class CastRay : public testing::TestWithParam<RayCase> {};

TEST_P(CastRay, MarchesToTheExpectedCell) {
    const RayCase &c = GetParam();
    Map map(MAP_CELLS, 0);
    for (const auto &[cell, value] : c.cells) {
        map[cell.y * MAP_WIDTH + cell.x] = value;
    }
    const RaycastHit hit = cast_ray(map.data(), c.og, c.dir);
    EXPECT_EQ(hit.hit, c.hit);
    EXPECT_EQ(hit.map_pos.x, c.map_pos.x);
    EXPECT_EQ(hit.map_pos.y, c.map_pos.y);
    EXPECT_EQ(hit.side, c.side);
    // No tolerance: reordering the caster's arithmetic can change the last bit and fail a row. A
    // zero's sign goes unnoticed here, since -0.0 == 0.0; same_hit below does tell the two apart.
    EXPECT_EQ(hit.dist, c.dist);
}

// Both limits in numbers. Distance: along (0.1, 0) from x = 0.5 the cells 5, 6 and 7 are entered
// at 45, 55 and 65; the march goes on after 45, tests cell 6 at 55 and stops before cell 7. Steps:
// from (0.5, 0.25) along (1, 1) the x lines are crossed at 0.5, 1.5, ... and the y lines at 0.75,
// 1.75, ..., so the steps alternate, x first. The 51st step is the 26th in x and enters (26, 25)
// at 25.5; the 52nd would enter (26, 26).
INSTANTIATE_TEST_SUITE_P(
    Table, CastRay,
    testing::Values(
        RayCase{"enters (2, 6) at 0.5 and the wall at 1.5", {3.5, 6.5}, {-1, 0}, {{{1, 6}, 1}}, true, {1, 6}, 0, 1.5},
        RayCase{"a zero x component never steps in x", {2.5, 2.5}, {0, 1}, {{{2, 7}, 3}}, true, {2, 7}, 1, 4.5},
        RayCase{"through a grid corner the tie steps in y first",
                {0.5, 0.5},
                {1, 1},
                {{{1, 0}, 1}, {{0, 1}, 1}},
                true,
                {0, 1},
                1,
                0.5},
        RayCase{"origin on a grid line enters the next cell at 0",
                {3.0, 6.5},
                {-1, 0},
                {{{2, 6}, 2}},
                true,
                {2, 6},
                0,
                0.0},
        RayCase{
            "a negative cell is open floor", {3.5, 6.5}, {-1, 0}, {{{2, 6}, -1}, {{1, 6}, 1}}, true, {1, 6}, 0, 1.5},
        RayCase{"the origin's own wall cell is never tested",
                {1.5, 6.5},
                {-1, 0},
                {{{1, 6}, 1}, {{0, 6}, 1}},
                true,
                {0, 6},
                0,
                0.5},
        RayCase{"an entry at exactly 45 does not stop the march",
                {0.5, 3.5},
                {0.1, 0},
                {{{6, 3}, 1}},
                true,
                {6, 3},
                0,
                55.0},
        RayCase{"after the entry at 55 no further cell is examined",
                {0.5, 3.5},
                {0.1, 0},
                {{{7, 3}, 1}},
                false,
                {0, 0},
                0,
                0.0},
        RayCase{"a wall on the 51st step still counts", {0.5, 0.25}, {1, 1}, {{{26, 25}, 1}}, true, {26, 25}, 0, 25.5},
        RayCase{"the 52nd step is never taken", {0.5, 0.25}, {1, 1}, {{{26, 26}, 1}}, false, {0, 0}, 0, 0.0},
        RayCase{"leaving the grid answers the all-zero miss", {3.5, 6.5}, {-1, 0}, {}, false, {0, 0}, 0, 0.0},
        RayCase{
            "an origin outside the grid can hit inside it", {-3.5, 6.5}, {1, 0}, {{{1, 6}, 1}}, true, {1, 6}, 0, 4.5},
        RayCase{
            "an origin far beyond the int range misses", {1e300, 6.5}, {-1, 0}, {{{1, 6}, 1}}, false, {0, 0}, 0, 0.0},
        RayCase{"an origin left of the grid starts in cell -1, by floor: truncation would skip cell 0",
                {-0.5, 6.5},
                {1, 0},
                {{{0, 6}, 1}},
                true,
                {0, 6},
                0,
                0.5},
        RayCase{"an origin above the grid starts in row -1, by floor",
                {6.5, -0.5},
                {0, 1},
                {{{6, 0}, 1}},
                true,
                {6, 0},
                1,
                0.5},
        RayCase{
            "a NaN origin starts in no cell, not in cell 0", {NAN, 0.5}, {0, 1}, {{{0, 1}, 1}}, false, {0, 0}, 0, 0.0},
        RayCase{"a NaN y starts in no row, not in row 0", {0.5, NAN}, {0, 1}, {{{0, 1}, 1}}, false, {0, 0}, 0, 0.0},
        RayCase{"a start cell saturated at the top of the range is never stepped outwards",
                {1e300, 6.5},
                {0, 1},
                {{{29, 6}, 1}},
                false,
                {0, 0},
                0,
                0.0},
        RayCase{"a start cell saturated at the bottom, moving away", {-3e9, 6.5}, {-1, 0}, {}, false, {0, 0}, 0, 0.0},
        RayCase{"beyond the int range towards the grid: past every limit",
                {-3e9, 6.5},
                {1, 0},
                {{{0, 6}, 1}},
                false,
                {0, 0},
                0,
                0.0},
        RayCase{"a wall in the last cell of a row", {25.5, 12.5}, {1, 0}, {{{29, 12}, 1}}, true, {29, 12}, 0, 3.5}));

// Rays along and out of the map's last row and column: the cells beyond them
// are guard walls (and a read one column past the right edge lands on the
// walls down column 0), so only the walls inside the map may be hit.
TEST(CastRayAtTheMapEdges, RowAndColumn29AreTheLastCellsRead) {
    // `side` has no field here and is not compared; the table above covers it.
    struct Case {
        const char *why;
        std::vector<IntPair> walls;
        Vec2 og;
        Vec2 dir;
        bool hit;
        IntPair map_pos;
        double dist;
    };
    // A distance runs to the edge the ray enters by: from x = 20.5 the corner cell begins at 29,
    // 8.5 away, while from y = 31.5 towards smaller y row 29 begins at its far edge 30, 1.5 away.
    // The row 15 ray would show a wrapped read: (30, 15) gives index 15 * 30 + 30 = 480, which is
    // (0, 16) in column 0.
    const Case cases[] = {
        {"along row 29 out of the right edge", {}, {0.5, 29.5}, {1, 0}, false, {0, 0}, 0.0},
        {"along column 29 out of the bottom edge", {}, {29.5, 0.5}, {0, 1}, false, {0, 0}, 0.0},
        {"along row 15 out of the right edge", {}, {20.5, 15.5}, {1, 0}, false, {0, 0}, 0.0},
        {"down the diagonal out of the bottom-right corner", {}, {20.25, 20.5}, {1, 1}, false, {0, 0}, 0.0},
        {"along row 29 to the corner wall", {{29, 29}}, {20.5, 29.5}, {1, 0}, true, {29, 29}, 8.5},
        {"along column 29 to the corner wall", {{29, 29}}, {29.5, 20.5}, {0, 1}, true, {29, 29}, 8.5},
        {"from below the map back into row 29", {{15, 29}}, {15.5, 31.5}, {0, -1}, true, {15, 29}, 1.5},
        {"from right of the map back into column 29", {{29, 15}}, {31.5, 15.5}, {-1, 0}, true, {29, 15}, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        GuardedMap guarded(c.walls);
        const RaycastHit hit = cast_ray(guarded.map(), c.og, c.dir);
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_EQ(hit.map_pos.x, c.map_pos.x);
        EXPECT_EQ(hit.map_pos.y, c.map_pos.y);
        EXPECT_EQ(hit.dist, c.dist);
    }
}

// Every pairing of these as origin and direction, in the start-up level: a
// hit always names a wall cell inside the grid, a miss answers zeros.
TEST(CastRayExtremes, HitsOnlyWallsInsideTheGrid) {
    struct Value {
        const char *why;
        Vec2 v;
    };
    const double INF = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Each value serves as origin and as direction, 15 * 15 = 225 rays. No expected cell is
    // written down for them; the loop checks only rules that hold whatever the ray.
    const Value values[] = {
        {"zero", {0.0, 0.0}},
        {"negative zero", {-0.0, 1.0}},
        {"1e-300: its inverse overflows", {1e-300, -1.0}},
        {"the smallest subnormal", {4.9e-324, 1.0}},
        {"the largest doubles", {DBL_MAX, -DBL_MAX}},
        {"an infinite x", {INF, 0.5}},
        {"a NaN x", {NaN, 1.0}},
        {"a NaN y", {1.0, NaN}},
        {"NaN on both axes", {NaN, NaN}},
        {"the start position", {3.0, 6.0}},
        {"beyond the int range", {-3e9, 5.5}},
        {"huge and tiny", {1e300, 1e-300}},
        {"the last grid point inside the map", {29.0, 29.0}},
        {"on the map's right edge", {30.0, 0.0}},
        {"minus infinity on both axes", {-INF, -INF}},
    };
    Map map(MAP_CELLS, 0);
    build_level_walls(map.data());
    int hits = 0;
    for (const Value &og : values) {
        for (const Value &dir : values) {
            SCOPED_TRACE(testing::Message() << "from " << og.why << " along " << dir.why);
            const RaycastHit hit = cast_ray(map.data(), og.v, dir.v);
            if (!hit.hit) {
                EXPECT_TRUE(hit.dist == 0.0 && hit.side == 0 && hit.map_pos.x == 0 && hit.map_pos.y == 0);
                continue;
            }
            ++hits;
            // ASSERT, not EXPECT: the position is used as an index on the next line, so a cell off
            // the grid has to end the test first.
            ASSERT_TRUE(hit.map_pos.x >= 0 && hit.map_pos.x < MAP_WIDTH && hit.map_pos.y >= 0 &&
                        hit.map_pos.y < MAP_HEIGHT);
            // Above 0 rather than unequal to 0, because a negative cell is open floor.
            EXPECT_GT(map[static_cast<std::size_t>(hit.map_pos.y * MAP_WIDTH + hit.map_pos.x)], 0);
            EXPECT_TRUE(hit.side == 0 || hit.side == 1);
        }
    }
    // Without a hit the loop would prove only the miss rule, and a caster that always misses would
    // pass. One sure hit is (3, 6) along (30, 0): it stays in row 6 and meets the diagonal wall
    // (6, 6) at 3 / 30 = 0.1.
    EXPECT_GT(hits, 0) << "the start position sees the level's walls";
}

// The same record bit for bit: the distance's sign of zero included.
bool same_hit(const RaycastHit &a, const RaycastHit &b) {
    // memcmp tells -0.0 from 0.0, which == does not, and finds a NaN equal to the same NaN, which
    // == never does. It is applied to the distance alone, as over the whole record it could also
    // compare padding bytes.
    return std::memcmp(&a.dist, &b.dist, sizeof a.dist) == 0 && a.side == b.side && a.map_pos.x == b.map_pos.x &&
           a.map_pos.y == b.map_pos.y && a.hit == b.hit;
}

// cast_rays against cast_ray one ray at a time: every pairing of the extreme
// values above as the origin and the directions of one batch, then many
// rays from random origins (on grid lines, inside and outside the grid) into
// a random map, in batches of every size around the batch's own.
TEST(CastRays, AnswersWhatCastRayAnswersForEachRay) {
    const double INF = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Both signs of zero appear on each axis: 1 / 0.0 and 1 / -0.0 are infinities of opposite
    // sign, so the sign of a zero component can reach the result. The 24 values make 24 batches of
    // 24 rays.
    const std::vector<Vec2> extremes = {
        {0.0, 0.0},      {-0.0, 1.0},  {-0.0, -0.0}, {1e-300, -1.0}, {4.9e-324, 1.0}, {DBL_MAX, -DBL_MAX},
        {INF, 0.5},      {NaN, 1.0},   {1.0, NaN},   {NaN, NaN},     {3.0, 6.0},      {-3e9, 5.5},
        {1e300, 1e-300}, {29.0, 29.0}, {30.0, 0.0},  {-INF, -INF},   {0.5, -0.0},     {-1.0, 0.0},
        {15.5, 15.5},    {-0.5, 29.5}, {31.0, -1.0}, {2.0, 2.0},     {-0.0, 3.0},     {3.0, -0.0}};
    Map level(MAP_CELLS, 0);
    build_level_walls(level.data());
    for (const Vec2 og : extremes) {
        std::vector<RaycastHit> hits(extremes.size());
        cast_rays(level.data(), og, extremes.data(), static_cast<int>(extremes.size()), hits.data());
        for (std::size_t i = 0; i < extremes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "from (" << og.x << ", " << og.y << ") along (" << extremes[i].x << ", "
                                            << extremes[i].y << ")");
            EXPECT_TRUE(same_hit(hits[i], cast_ray(level.data(), og, extremes[i])));
        }
    }

    // The engine gives the same sequence for a seed on every platform, but the distributions may
    // differ between standard libraries, so the hit count at the end is a loose floor and not an
    // exact number.
    std::mt19937 random(26);
    Map map(MAP_CELLS, 0);
    std::uniform_int_distribution<int> cell_value(-1, 4);
    for (MapCell &cell : map) {
        // The first draw passes 2 one time in three, and then a second draw gives the value, from
        // -1 to 4. Walls (1 to 4) thus fill about 1/3 * 4/6 = 2/9 of the map, some 200 of 900
        // cells, and some cells hold the negative open floor.
        cell = static_cast<MapCell>(cell_value(random) > 2 ? cell_value(random) : 0);
    }
    std::uniform_real_distribution<double> position(-40.0, 70.0);
    std::uniform_real_distribution<double> direction(-2.0, 2.0);
    std::uniform_int_distribution<int> whole(-3, 33);
    int hits_seen = 0;
    // 0 + 1 + ... + 100 makes 5050 rays. The batch of 0 passes empty vectors, whose data() may be
    // null.
    for (int count = 0; count <= 100; ++count) {
        // Every third origin on a grid point, every third on a vertical line.
        Vec2 og{position(random), position(random)};
        if (count % 3 == 0) {
            og = {static_cast<double>(whole(random)), static_cast<double>(whole(random))};
        } else if (count % 3 == 1) {
            og.x = whole(random);
        }
        std::vector<Vec2> dirs(static_cast<std::size_t>(count));
        for (Vec2 &dir : dirs) {
            dir = {direction(random), direction(random)};
            // A uniform double is practically never exactly 0, so about one ray in eight is made
            // parallel to the y axis by hand.
            if (random() % 8 == 0) {
                dir.x = 0.0;
            }
        }
        std::vector<RaycastHit> hits(dirs.size());
        cast_rays(map.data(), og, dirs.data(), count, hits.data());
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            const RaycastHit one = cast_ray(map.data(), og, dirs[i]);
            hits_seen += one.hit ? 1 : 0;
            ASSERT_TRUE(same_hit(hits[i], one)) << "ray " << i << " of " << count << " from (" << og.x << ", " << og.y
                                                << ") along (" << dirs[i].x << ", " << dirs[i].y << ")";
        }
    }
    // Two misses agree trivially, so the comparison means little unless many rays hit: more than
    // 1000 of the 5050 must.
    EXPECT_GT(hits_seen, 1000) << "most rays from inside the grid hit a wall";
}

} // namespace
} // namespace gc
