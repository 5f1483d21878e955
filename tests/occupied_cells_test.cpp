/*
 * Checks the list of map cells that update_world_occupied_cells leaves in world.occupied_cells. A
 * cell's index is y * 30 + x. The cells touched by the corners of entity boxes come first, in
 * increasing order and without repeats; the player's rounded cell is appended last, even when it
 * is already listed. Hand-worked tables, run by expect_indices, fix the rounding and edge rules.
 * Two further tests compare the result with occupied_cells_of_every_cell, once over edge values
 * and once over random boxes.
 */
#include "game/level.h"
#include "occupied_cells_reference.h"
#include "play_fixture.h"
#include "sim/occupied_cells.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace gc {
namespace {

// Far enough off the map that the player lists nothing.
constexpr Vec2 AWAY{-5.0, -5.0};

// One table row. The lists are compared element by element, so the order in expected matters as
// much as its contents.
struct IndexCase {
    const char *why;
    std::vector<Entity> entities;
    Vec2 player_pos;
    IndexList expected;
};

// The table expects a dead entity to list its cells like a living one, so this flag must not act
// as a filter.
Entity dead_at(Vec2 pos) {
    Entity e = make_entity(FOLLOWER, pos);
    e.dead = true;
    return e;
}

// Both flags are cleared, so a filter on either of them would drop cells 184, 185, 214 and 215
// from the row that uses this.
Entity inert_pickup_at(Vec2 pos) {
    Entity e = make_entity(PICKUP, pos);
    e.body.collides = false;
    e.body.simulated = false;
    return e;
}

// Every ordered comparison with NaN is false, so a test for being below 0 or above the limit does
// not catch it; a test for being within the range does.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Boxes are centred on the position: 1 x 1 at (2, 3) has corners at x 1.5 and 2.5 and y 2.5 and
// 3.5, so columns 1 and 2 of rows 2 and 3, starting at 2 * 30 + 1 = 61. An entity counts while its
// rounded coordinates are 0 to 30, one further than the player's 0 to 29: at x = 30.4 the left
// corners, at 29.9, are still in column 29, whereas 30.5 rounds to 31 and lists nothing.
const std::vector<IndexCase> CASES = {
    {"a 1 x 1 box at (2, 3) holds one corner in each of four cells",
     {make_entity(INDESTRUCTIBLE_DECORATION, {2.0, 3.0})},
     AWAY,
     {61, 62, 91, 92}},
    {"two entities on the same cells list them once; the player's cell repeats one",
     {make_entity(INDESTRUCTIBLE_DECORATION, {2.0, 3.0}), make_entity(FOLLOWER, {2.0, 3.0})},
     {1.6, 2.4},
     {61, 62, 91, 92, 62}},
    {"entities are listed in increasing index order whatever the list order",
     {make_entity(FOLLOWER, {20.0, 20.0}), make_entity(FOLLOWER, {2.0, 3.0})},
     AWAY,
     {61, 62, 91, 92, 589, 590, 619, 620}},
    {"dead, non-colliding and pickup entities are listed like any other",
     {dead_at({2.0, 3.0}), inert_pickup_at({5.0, 7.0})},
     AWAY,
     {61, 62, 91, 92, 184, 185, 214, 215}},
    {"box corners on grid points touch all four cells around each, borders included",
     {make_entity(FOLLOWER, {2.5, 3.5})},
     AWAY,
     {61, 62, 63, 91, 92, 93, 121, 122, 123}},
    {"a corner touching cell (0, 0) at a single point there is ZERO, not listed",
     {make_entity(FOLLOWER, {-0.4, -0.4}, {0.8, 0.8})},
     AWAY,
     {}},
    {"a corner touching cell (0, 0) at a point elsewhere is listed",
     {make_entity(FOLLOWER, {1.5, 1.5})},
     AWAY,
     {0, 1, 2, 30, 31, 32, 60, 61, 62}},
    {"a box larger than a cell lists only the cells of its corners",
     {make_entity(FOLLOWER, {5.0, 5.0}, {3.0, 3.0})},
     AWAY,
     {93, 96, 183, 186}},
    {"rounded x exactly 30 still lists the cells its box touches",
     {make_entity(FOLLOWER, {30.4, 5.0})},
     AWAY,
     {149, 179}},
    {"rounded x 31: nothing, though the box still overlaps column 29",
     {make_entity(FOLLOWER, {30.5, 5.0}, {2.0, 1.0})},
     AWAY,
     {}},
    {"x -0.5 rounds away from zero to -1: nothing, though the box reaches column 0",
     {make_entity(FOLLOWER, {-0.5, 5.0})},
     AWAY,
     {}},
    {"x -0.4 rounds to 0: listed", {make_entity(FOLLOWER, {-0.4, 5.0})}, AWAY, {120, 150}},
    {"a NaN position lists nothing", {make_entity(FOLLOWER, {NaN, 5.0})}, AWAY, {}},
    {"a box in the bottom-right corner lists row and column 29",
     {make_entity(FOLLOWER, {29.0, 29.0})},
     AWAY,
     {868, 869, 898, 899}},
    {"a box over the bottom edge lists its cells in row 29 and nothing below",
     {make_entity(FOLLOWER, {15.0, 29.6})},
     AWAY,
     {884, 885}},
    {"a box over the right edge lists its cells in column 29, not column 0 of the next rows",
     {make_entity(FOLLOWER, {29.6, 15.0})},
     AWAY,
     {449, 479}},
    {"no entities: only the player's cell", {}, {3.0, 6.0}, {183}},
    {"the player's cell is rounded, not truncated", {}, {5.6, 3.2}, {96}},
    {"halves round away from zero for the player", {}, {5.5, 2.5}, {96}},
    {"player at -0.4 rounds to 0 and lists column 0", {}, {-0.4, 5.0}, {150}},
    {"player at -0.5 rounds to -1: nothing", {}, {-0.5, 5.0}, {}},
    {"player at 29.4 rounds to 29", {}, {3.0, 29.4}, {873}},
    {"player in the bottom-right cell", {}, {29.4, 29.4}, {899}},
    {"player at 29.5 rounds to 30: nothing", {}, {29.5, 3.0}, {}},
    {"player far beyond the uint64 range: nothing", {}, {1e300, 3.0}, {}},
    {"player at -infinity: nothing", {}, {3.0, -std::numeric_limits<double>::infinity()}, {}},
    {"player at NaN: nothing", {}, {NaN, 3.0}, {}},
};

// The same world serves all the rows in turn, so cells left over from one row would show up in the
// next, above all in a row that expects an empty list.
void expect_indices(World &world, const std::vector<IndexCase> &cases) {
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.why);
        // The table keeps plain vectors, while the update takes an EntityList.
        const EntityList entities(c.entities.begin(), c.entities.end());
        Player player = start_player();
        player.pos = c.player_pos;
        update_world_occupied_cells(world, entities, player);
        EXPECT_EQ(world.occupied_cells, c.expected);
    }
}

// Adds nothing to PlayFixture: TEST_F takes the suite's name from the fixture class, so a separate
// suite needs a class of its own.
class OccupiedCells : public PlayFixture {};

TEST_F(OccupiedCells, IndexTable) { expect_indices(world, CASES); }

TEST_F(OccupiedCells, RebuiltFromScratchEachCall) {
    EntityList entities;
    add_level_entities(entities);
    const Player player = start_player();
    // Stale contents, with 900 one past the last cell index 899, must be replaced and not added
    // to.
    world.occupied_cells = {5, 900, 7};
    update_world_occupied_cells(world, entities, player);
    const IndexList first = world.occupied_cells;
    // The eight entity cells are sorted, but the player's cell, 6 * 30 + 3 = 183, stays at the end
    // although it is smaller than 184. The list as a whole is therefore not sorted.
    EXPECT_EQ(first, (IndexList{61, 62, 91, 92, 184, 185, 214, 215, 183}));
    update_world_occupied_cells(world, entities, player);
    EXPECT_EQ(world.occupied_cells, first);
}

const double INF = std::numeric_limits<double>::infinity();

// Rounded positions outside the map list nothing, however far outside;
// boxes whose corners all lie outside every cell list nothing either.
const std::vector<IndexCase> EXTREMES = {
    {"just beyond the int range", {make_entity(FOLLOWER, {2147483648.0, 3.0})}, {-2147483649.0, 3.0}, {}},
    {"beyond int64, and a player beyond uint64", {make_entity(FOLLOWER, {9.3e18, -9.3e18})}, {1.9e19, 2.0}, {}},
    {"infinite", {make_entity(FOLLOWER, {INF, -INF})}, {-INF, INF}, {}},
    {"NaN", {make_entity(FOLLOWER, {NaN, 3.0})}, {3.0, NaN}, {}},
    {"the largest double, a player on the map", {make_entity(FOLLOWER, {DBL_MAX, 3.0})}, {29.4, 0.4}, {29}},
    {"a box of 1e30 has no corner in any cell", {make_entity(FOLLOWER, {15.0, 15.0}, {1e30, 1e30})}, {-0.4, -0.4}, {0}},
    {"an infinite box has NaN corners", {make_entity(FOLLOWER, {15.0, 15.0}, {INF, INF})}, {-100.0, 3.0}, {}},
    {"a negative scale mirrors the box: its corners still list their cells",
     {make_entity(FOLLOWER, {15.0, 15.0}, {-1.0, -1.0})},
     {-100.0, 3.0},
     {434, 435, 464, 465}},
};

class OccupiedCellsExtremes : public PlayFixture {};

// In C++, converting a double to an integer type that cannot hold its value is undefined
// behaviour, so the range has to be decided before a position becomes an index.
TEST_F(OccupiedCellsExtremes, BodiesBeyondEveryIntegerRange) { expect_indices(world, EXTREMES); }

// Coordinates that put a box's corners on cell edges, just inside and outside
// the map, on the rounding limits, and beyond every range; and sizes from
// nothing to beyond the map, mirrored, infinite and NaN.
const std::vector<double> EDGE_COORDINATES = {-1e30, -1.0, -0.5, -0.4, -0.0, 0.0,  0.25, 0.5, 1.0, 2.75,   15.0,
                                              29.25, 29.5, 29.6, 30.0, 30.4, 30.5, 31.0, INF, NaN, DBL_MAX};
// A size of 60 x 60 at (15, 15) covers the whole map with its corners at -15 and 45, outside it.
// The size 0.8 at -0.4 puts a corner on 0, and 1e-45 is lost in rounding beside 15.0 but not
// beside 0.0.
const std::vector<Vec2> EDGE_SCALES = {{1.0, 1.0},  {0.5, 0.5},   {1.5, 0.5},  {0.0, 0.0},     {0.0, 1.0},
                                       {2.0, 3.0},  {-1.0, -1.0}, {-2.5, 1.0}, {31.0, 1.0},    {60.0, 60.0},
                                       {1e30, 1.0}, {INF, 1.0},   {1.0, NaN},  {1e-45, 1e-45}, {0.8, 0.8}};

class OccupiedCellsAsEveryCell : public PlayFixture {};

// The index looks only at the cells a box's corners lie in: it must list
// exactly what testing every cell lists.
TEST_F(OccupiedCellsAsEveryCell, OneBoxAtEveryEdge) {
    Player player = start_player();
    // With the player listing nothing, the compared lists hold the box's cells alone.
    player.pos = AWAY;
    for (const double x : EDGE_COORDINATES) {
        // 21 coordinates on each axis and 15 sizes make 6615 boxes.
        for (const double y : EDGE_COORDINATES) {
            for (const Vec2 scale : EDGE_SCALES) {
                const EntityList entities{make_entity(FOLLOWER, {x, y}, scale)};
                update_world_occupied_cells(world, entities, player);
                // The first mismatch ends the test, and the message gives the box to add to a
                // table.
                ASSERT_EQ(world.occupied_cells, occupied_cells_of_every_cell(entities, player))
                    << "box at (" << x << ", " << y << ") of " << scale.x << " x " << scale.y;
            }
        }
    }
}

// Several boxes, overlapping or apart, at quarter cells on and around the map
// (so many corners lie on edges) or anywhere within it, with the player too.
TEST_F(OccupiedCellsAsEveryCell, ManyBoxesAtRandom) {
    // The fixed seed makes the same build replay the same rounds, so the round number in a failure
    // is enough to find it again.
    std::mt19937_64 random(24);
    // -8 to 128 quarters are -2.0 to 32.0 cells, past the map on both sides. A value of 6 gives
    // 1.5, where a box 1 wide has its corners on the cell edges 1.0 and 2.0.
    std::uniform_int_distribution<int> quarter(-8, 4 * MAP_WIDTH + 8);
    std::uniform_real_distribution<double> anywhere(-1.0, MAP_WIDTH + 1.0);
    std::uniform_int_distribution<std::size_t> scale_of(0, EDGE_SCALES.size() - 1);
    std::uniform_int_distribution<int> count_of(0, 6);
    std::bernoulli_distribution on_quarters(0.5);
    // The choice is made anew for each coordinate, so one box can have x on a quarter and y
    // anywhere.
    const auto coordinate = [&] { return on_quarters(random) ? quarter(random) / 4.0 : anywhere(random); };
    for (int round = 0; round < 1000; ++round) {
        EntityList entities;
        // The count is drawn once, when the loop starts. Zero is possible and leaves only the
        // player's cell to list.
        for (int count = count_of(random); count > 0; --count) {
            entities.push_back(make_entity(FOLLOWER, {coordinate(), coordinate()}, EDGE_SCALES[scale_of(random)]));
        }
        Player player = start_player();
        player.pos = {coordinate(), coordinate()};
        update_world_occupied_cells(world, entities, player);
        ASSERT_EQ(world.occupied_cells, occupied_cells_of_every_cell(entities, player)) << "round " << round;
    }
}

} // namespace
} // namespace gc
