/*
 * Checks how a moving body is stopped by walls and entities, how a long move is cut into
 * sub-steps, and which boxes are listed for the debug overlay. A step is velocity times frame
 * time; the resolver tries its x and y parts separately and keeps the old coordinate on an axis
 * that hits something. Obstacles come from the 3 x 3 cells around the body and the first ten
 * entities, and are appended to a caller's list that list_obstacles later turns into rectangles.
 * Because calls append, a test that counts obstacles has to start from an empty list. move_body
 * repeats the resolver once per sub-step, as many times as sub_step_count says.
 */
#include "game/level.h"
#include "game/minimap.h"
#include "guarded_map.h"
#include "play_fixture.h"
#include "sim/collision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace gc {
namespace {

constexpr Colour OVERLAY_RED{255, 0, 0, 255};

// Which record process_body_collisions is told is moving.
enum class Mover { PLAYER, ENTITY_0, COPY_OF_ENTITY_0 };

struct MoveCase {
    const char *why;
    std::vector<IntPair> walls;
    std::vector<Entity> entities;
    Mover mover;
    Vec2 pos;
    Vec2 vel;
    Vec2 expected;
};

// Ten entities that never block (they do not collide), so that whatever is
// appended next sits at list position 10.
std::vector<Entity> ten_inert_then(const Entity &eleventh) {
    std::vector<Entity> list(10, make_entity(INDESTRUCTIBLE_DECORATION, {20.0, 20.0}));
    // Clearing the flag is what makes these records harmless: they still take up list positions
    // but are skipped as obstacles.
    for (Entity &e : list) {
        e.body.collides = false;
    }
    list.push_back(eleventh);
    return list;
}

std::vector<Entity> nine_inert_then(const Entity &tenth) {
    std::vector<Entity> list = ten_inert_then(tenth);
    // Dropping one inert record from the front moves the appended one from position 10 to position
    // 9, the last that is looked at.
    list.erase(list.begin());
    return list;
}

// Defined above the table because MOVES copies it: objects in one source file are initialised from
// top to bottom. Its box is one cell wide and centred, so it covers 5 to 6 on both axes.
const Entity BLOCK_AT_5_5 = make_entity(INDESTRUCTIBLE_DECORATION, {5.5, 5.5});

// Frame time 0.5 s throughout, so every step is half the velocity.
const std::vector<MoveCase> MOVES = {
    {"pressing into a wall along x still slides along y",
     {{4, 5}},
     {},
     Mover::PLAYER,
     {3.75, 5.5},
     {0.5, 1.0},
     {3.75, 6.0}},
    {"pressing into a wall along y still slides along x",
     {{3, 6}},
     {},
     Mover::PLAYER,
     {3.5, 5.75},
     {1.0, 0.5},
     {4.0, 5.75}},
    {"diagonally onto a wall corner: neither single-axis box touches it, so both axes move",
     {{4, 6}},
     {},
     Mover::PLAYER,
     {3.75, 5.75},
     {0.5, 0.5},
     {4.0, 6.0}},
    {"already inside a wall cell: refused on both axes",
     {{3, 5}},
     {},
     Mover::PLAYER,
     {3.5, 5.5},
     {0.5, 0.5},
     {3.5, 5.5}},
    {"hitbox corner inside an entity box, backing out by less than the overlap: still refused",
     {},
     {make_entity(INDESTRUCTIBLE_DECORATION, {2.0, 3.0})},
     Mover::PLAYER,
     {2.55, 3.0},
     {0.1, 0.0},
     {2.55, 3.0}},
    {"next x below 0: moves in full, untested, though the y move alone would hit a wall",
     {{1, 6}},
     {},
     Mover::PLAYER,
     {1.5, 5.5},
     {-4.0, 1.0},
     {-0.5, 6.0}},
    {"next x exactly 0 is still tested: the wall below blocks y",
     {{0, 2}},
     {},
     Mover::PLAYER,
     {0.5, 1.5},
     {-1.0, 1.0},
     {0.0, 1.5}},
    {"next x exactly 30 is still tested: the wall below blocks y",
     {{29, 29}},
     {},
     Mover::PLAYER,
     {29.5, 28.5},
     {1.0, 1.0},
     {30.0, 28.5}},
    {"outside the map stepping in: the existing neighbour column blocks",
     {{0, 5}},
     {},
     Mover::PLAYER,
     {-1.5, 5.5},
     {4.0, 0.0},
     {-1.5, 5.5}},
    {"far off the map stepping back in: no neighbour cell exists, so nothing blocks",
     {{0, 5}},
     {},
     Mover::PLAYER,
     {-1e300, 5.5},
     {2e300, 0.0},
     {0.0, 5.5}},
    {"the hitbox offset is subtracted in double, then narrowed: its left edge lands exactly on the wall",
     {{3, 5}},
     {},
     Mover::PLAYER,
     {4.3, 5.5},
     {-0.3999997, 0.0},
     {4.3, 5.5}},
    {"a step that crosses the neighbouring cell is not stopped by a wall beyond it",
     {{5, 5}},
     {},
     Mover::PLAYER,
     {3.5, 5.5},
     {4.0, 0.0},
     {5.5, 5.5}},
    {"no implicit border walls: the moved hitbox reaches past the map's corner",
     {},
     {},
     Mover::PLAYER,
     {0.5, 0.5},
     {-0.9, -0.9},
     {0.05, 0.05}},
    {"the entity at list position 9 blocks",
     {},
     nine_inert_then(BLOCK_AT_5_5),
     Mover::PLAYER,
     {4.5, 5.5},
     {0.8, 0.0},
     {4.5, 5.5}},
    {"the entity at list position 10 is ignored",
     {},
     ten_inert_then(BLOCK_AT_5_5),
     Mover::PLAYER,
     {4.5, 5.5},
     {0.8, 0.0},
     {4.9, 5.5}},
    {"a body is not blocked by its own record",
     {},
     {BLOCK_AT_5_5},
     Mover::ENTITY_0,
     {5.5, 5.5},
     {0.4, 0.4},
     {5.7, 5.7}},
    {"an equal copy of the record is not the record: it blocks",
     {},
     {BLOCK_AT_5_5},
     Mover::COPY_OF_ENTITY_0,
     {5.5, 5.5},
     {0.4, 0.4},
     {5.5, 5.5}},
    {"an identical second record still blocks the first",
     {},
     {BLOCK_AT_5_5, BLOCK_AT_5_5},
     Mover::ENTITY_0,
     {5.5, 5.5},
     {0.4, 0.4},
     {5.5, 5.5}},
    {"zero velocity returns the position unchanged", {{3, 5}}, {}, Mover::PLAYER, {3.5, 5.5}, {0.0, 0.0}, {3.5, 5.5}},
};

class Collision : public PlayFixture {};

TEST_F(Collision, MovesTable) {
    frame_time = 0.5f;
    for (const MoveCase &c : MOVES) {
        SCOPED_TRACE(c.why);
        // The map belongs to the fixture and is reused by every row, so the previous row's walls
        // have to go first.
        std::fill(map.begin(), map.end(), MapCell{0});
        for (const IntPair cell : c.walls) {
            wall(cell.x, cell.y);
        }
        const EntityList entities(c.entities.begin(), c.entities.end());
        // Equal in content to the first record but stored elsewhere, to show that a body is
        // recognised by address and not by value. Rows without entities get a default record, as
        // there is no first element to read.
        const Entity copy = entities.empty() ? Entity{} : entities[0];
        // Stays null for the player, who has no record in the list, so nothing is excluded.
        const Entity *self = nullptr;
        if (c.mover == Mover::ENTITY_0) {
            // Points into the list handed to the resolver. The address of the same record in
            // `c.entities` would match nothing there, and the body would be blocked by itself.
            self = &entities[0];
        } else if (c.mover == Mover::COPY_OF_ENTITY_0) {
            self = &copy;
        }
        Body body = new_body(0.2, 0.2);
        body.vel = c.vel;
        const Vec2 got = process_body_collisions(map.data(), entities, c.pos, body, self, frame_time, tested);
        // Allows for a few units in the last place, because sums such as 5.5 + 0.4 x 0.5 need not
        // round to the same double as the literal in the table.
        EXPECT_DOUBLE_EQ(got.x, c.expected.x);
        EXPECT_DOUBLE_EQ(got.y, c.expected.y);
    }
}

// Only a value above 0 is a wall: 0 and every negative value are open floor,
// neither tested nor drawn.
TEST_F(Collision, OnlyPositiveCellValuesAreWalls) {
    struct Case {
        const char *why;
        MapCell value;
        bool wall;
    };
    const Case cases[] = {
        {"0, the empty cell", 0, false},
        {"-1: a signed cell just below empty", -1, false},
        {"the most negative cell, whose bits are all but the sign clear", INT16_MIN, false},
        {"-3, the flat wall's value negated", -3, false},
        {"1, the lowest wall", 1, true},
        {"the largest cell value", INT16_MAX, true},
    };
    frame_time = 0.5f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Fills the whole map, so the body's own cell holds the value as well as its neighbours.
        std::fill(map.begin(), map.end(), c.value);
        // The list is only appended to, so without this the count below would include the rows
        // before.
        tested.clear();
        Body body = new_body(0.2, 0.2);
        body.vel = {0.6, 0.0}; // into the right-hand neighbour (4, 5), which it would then overlap
        const Vec2 got = process_body_collisions(map.data(), {}, {3.75, 5.5}, body, nullptr, frame_time, tested);
        // A step of 0.6 x 0.5 = 0.3 takes the free body from 3.75 to 4.05; a wall leaves it where
        // it was.
        EXPECT_EQ(got.x, c.wall ? 3.75 : 4.05);
        EXPECT_EQ(tested.size(), c.wall ? 9u : 0u) << "every cell of the 3 x 3 block holds the value";
    }
}

// Walls fill slots 0 to 8 and entity k slot 9 + k: with all ten entities
// listed, each neighbour wall is still drawn first and still blocks. Each
// body starts in cell (3, 5) near the wall and steps 0.45 towards it on every
// axis it lies off, into the wall on both single-axis tests.
TEST_F(Collision, EveryNeighbourWallKeepsItsSlotBesideTenEntities) {
    struct Case {
        const char *why;
        // Where the wall stands relative to the body's cell (3, 5); (-1, -1) puts it in cell (2,
        // 4).
        IntPair offset;
        Vec2 pos;
        Vec2 vel;
    };
    const Case cases[] = {
        {"up-left, slot 0", {-1, -1}, {3.05, 5.05}, {-0.9, -0.9}},
        {"up, slot 1", {0, -1}, {3.5, 5.5}, {0.0, -0.9}},
        {"up-right, slot 2", {1, -1}, {3.95, 5.05}, {0.9, -0.9}},
        {"left, slot 3", {-1, 0}, {3.5, 5.5}, {-0.9, 0.0}},
        {"the own cell, slot 4: already inside, refused both ways", {0, 0}, {3.5, 5.5}, {0.9, 0.9}},
        {"right, slot 5", {1, 0}, {3.5, 5.5}, {0.9, 0.0}},
        {"down-left, slot 6", {-1, 1}, {3.05, 5.95}, {-0.9, 0.9}},
        {"down, slot 7", {0, 1}, {3.5, 5.5}, {0.0, 0.9}},
        {"down-right, slot 8, the last wall slot before entity 0's", {1, 1}, {3.95, 5.95}, {0.9, 0.9}},
    };
    EntityList entities;
    for (int k = 0; k < 10; ++k) {
        // The boxes lie around row 20, far from the body, so they fill all ten entity slots
        // without ever being what stops it.
        entities.push_back(make_entity(INDESTRUCTIBLE_DECORATION, {10.5 + k, 20.5}));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::fill(map.begin(), map.end(), MapCell{0});
        const IntPair cell{3 + c.offset.x, 5 + c.offset.y};
        wall(cell.x, cell.y);
        tested.clear();
        Body body = new_body(0.2, 0.2);
        body.vel = c.vel;
        const Vec2 got = process_body_collisions(map.data(), entities, c.pos, body, nullptr, 0.5, tested);
        EXPECT_EQ(got, c.pos);
        // One wall plus ten entities. An ASSERT, since the lines below index the list up to 10.
        ASSERT_EQ(tested.size(), 11u);
        EXPECT_EQ(tested[0].x, static_cast<float>(cell.x));
        EXPECT_EQ(tested[0].y, static_cast<float>(cell.y));
        for (std::size_t k = 0; k < 10; ++k) {
            // Boxes are listed by their top-left corner: entity k is centred on x = 10.5 + k and
            // is one cell wide, so its left edge is at 10 + k.
            EXPECT_EQ(tested[1 + k].x, 10.0f + static_cast<float>(k)) << "entity " << k;
            EXPECT_EQ(tested[1 + k].y, 20.0f) << "entity " << k;
        }
    }
}

// The last row and column are read like any other, and nothing beyond them:
// the guard cells around the map and the walls down column 0 (where a read
// one column past the right edge lands) would stop the body.
TEST(CollisionAtTheMapEdges, RowAndColumn29AreTheLastRead) {
    struct Case {
        const char *why;
        std::vector<IntPair> walls;
        Vec2 pos;
        Vec2 vel;
        Vec2 expected;
    };
    // The velocities are picked so that results are exact in binary: 0.875 x 0.5 = 0.4375 takes
    // 29.5 to 29.9375 with no rounding, which lets the positions be compared with plain equality.
    const Case cases[] = {
        {"towards the bottom edge: there is no row 30", {}, {15.5, 29.5}, {0.0, 0.875}, {15.5, 29.9375}},
        {"towards the right edge: there is no column 30", {}, {29.5, 15.5}, {0.875, 0.0}, {29.9375, 15.5}},
        {"into the bottom-right corner", {}, {29.5, 29.5}, {0.875, 0.875}, {29.9375, 29.9375}},
        {"onto the corner point (30, 30), still on the map", {}, {29.5, 29.5}, {1.0, 1.0}, {30.0, 30.0}},
        {"a wall in row 29 stops a body coming down", {{15, 29}}, {15.5, 28.5}, {0.0, 0.875}, {15.5, 28.5}},
        {"a wall in column 29 stops a body coming from the left", {{29, 15}}, {28.5, 15.5}, {0.875, 0.0}, {28.5, 15.5}},
        {"the corner wall (29, 29) stops a body coming along row 29",
         {{29, 29}},
         {28.5, 29.5},
         {0.875, 0.0},
         {28.5, 29.5}},
        {"the corner wall (29, 29) stops a body coming down column 29",
         {{29, 29}},
         {29.5, 28.5},
         {0.0, 0.875},
         {29.5, 28.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Built anew for each row, so walls and guard cells do not carry over; the obstacle list
        // below is likewise fresh.
        GuardedMap guarded(c.walls);
        Body body = new_body(0.2, 0.2);
        body.vel = c.vel;
        Obstacles tested;
        const Vec2 got = process_body_collisions(guarded.map(), {}, c.pos, body, nullptr, 0.5, tested);
        EXPECT_EQ(got, c.expected);
        // Each listed wall lies in the 3 x 3 block around its row's start, so the counts must
        // match. A larger count would mean that a cell off the map had been read as a wall.
        EXPECT_EQ(tested.size(), c.walls.size()) << "only the walls on the map are obstacles";
    }
}

TEST_F(Collision, BlockedAxisKeepsItsExactCoordinateAndFreeAxisMovesByTheFullStep) {
    wall(4, 5);
    frame_time = 0.25f;
    Body body = new_body(0.2, 0.2);
    body.vel = {0.6, 0.3};
    const Vec2 got = process_body_collisions(map.data(), {}, {3.8, 5.3}, body, nullptr, frame_time, tested);
    EXPECT_EQ(got.x, 3.8);
    // Written as the sum itself rather than as a rounded literal, so that plain equality holds
    // only if the free axis moved by the full step. The blocked axis likewise has to come back as
    // the very double that went in.
    EXPECT_EQ(got.y, 5.3 + 0.3 * 0.25);
}

TEST_F(Collision, HitboxIsFixedWhateverTheBodyScale) {
    wall(4, 5);
    frame_time = 0.5f;
    // A box five cells wide around x = 3.5 would reach from 1 to 6 and hit the wall in column 4.
    // The body still moves by 0.2 x 0.5 = 0.1, so its scale plays no part in the test.
    Body huge = new_body(5.0, 5.0);
    huge.vel = {0.2, 0.0};
    const Vec2 got = process_body_collisions(map.data(), {}, {3.5, 5.5}, huge, nullptr, frame_time, tested);
    EXPECT_EQ(got.x, 3.6);
}

TEST_F(Collision, NanOrInfiniteStepLeavesWithoutTestingOrDrawing) {
    // The wall is in the body's own cell, where a finite step would be refused and the wall
    // listed. A position that moves on and an empty list show that the resolver returned before
    // looking at any cell.
    wall(3, 5);
    Body body = new_body(0.2, 0.2);
    body.vel = {std::nan(""), 0.0};
    const Vec2 nan_step = process_body_collisions(map.data(), {}, {3.5, 5.5}, body, nullptr, frame_time, tested);
    EXPECT_TRUE(std::isnan(nan_step.x));
    EXPECT_EQ(nan_step.y, 5.5);

    body.vel = {0.0, std::numeric_limits<double>::infinity()};
    const Vec2 infinite_step = process_body_collisions(map.data(), {}, {3.5, 5.5}, body, nullptr, frame_time, tested);
    EXPECT_EQ(infinite_step.x, 3.5);
    EXPECT_TRUE(std::isinf(infinite_step.y));
    // Covers both calls, as the list is not cleared between them.
    EXPECT_TRUE(tested.empty());
}

TEST_F(Collision, DrawsEveryNonEmptySlotInSlotOrderAndOnlyThose) {
    wall(2, 4); // slot 0
    wall(4, 4); // slot 2
    wall(3, 6); // slot 7
    wall(5, 5); // outside the 3 x 3 block: not an obstacle
    EntityList entities;
    entities.push_back(make_entity(INDESTRUCTIBLE_DECORATION, {10.0, 10.0}));
    Entity not_colliding = make_entity(PICKUP, {12.0, 12.0});
    not_colliding.body.collides = false;
    entities.push_back(not_colliding);
    Entity dead = make_entity(FOLLOWER, {14.0, 14.0});
    dead.dead = true;
    entities.push_back(dead);
    entities.push_back(make_entity(FOLLOWER, {16.0, 16.0}, {0.0, 1.0})); // width 0: an empty slot
    entities.push_back(make_entity(FOLLOWER, {7.5, 8.25}, {0.5, 0.25})); // products truncated: 362.5, 12.5
    entities.push_back(make_entity(FOLLOWER, {3.5, 5.5}));               // the mover itself
    // Pads the list to ten so that the next record lands at position 10, past the last one looked
    // at.
    while (entities.size() < 10) {
        Entity filler = make_entity(INDESTRUCTIBLE_DECORATION, {20.0, 20.0});
        filler.body.collides = false;
        entities.push_back(filler);
    }
    entities.push_back(make_entity(INDESTRUCTIBLE_DECORATION, {22.0, 22.0})); // list position 10
    // Taken after the last push_back, so that growth of the list cannot leave the pointer
    // dangling. Position 5 is the record standing where the body starts.
    const Entity *self = &entities[5];

    // Zero velocity: nothing moves, yet every obstacle is drawn.
    const Vec2 got =
        process_body_collisions(map.data(), entities, {3.5, 5.5}, new_body(0.2, 0.2), self, frame_time, tested);
    EXPECT_EQ(got, (Vec2{3.5, 5.5}));

    struct Expected {
        int x, y, w, h;
    };
    // Pixels at 50 per cell, in slot order: walls 0, 2 and 7, then entities 0 and 4. Wall (2, 4)
    // gives 100, 200. The last box starts at (7.5 - 0.25) x 50 = 362.5 and (8.25 - 0.125) x 50 =
    // 406.25 and is 0.25 x 50 = 12.5 high; each fraction is cut off, not rounded.
    const std::vector<Expected> expected = {
        {100, 200, 50, 50}, {200, 200, 50, 50}, {150, 300, 50, 50}, {475, 475, 50, 50}, {362, 406, 25, 12},
    };
    DrawList drawn;
    list_obstacles(tested, drawn);
    // Stops the test on a mismatch, because the loop indexes `drawn` by the expected count.
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].x0, expected[i].x);
        EXPECT_EQ(drawn[i].y0, expected[i].y);
        // For these entries x1 and y1 carry the width and height, not a second corner.
        EXPECT_EQ(drawn[i].x1, expected[i].w);
        EXPECT_EQ(drawn[i].y1, expected[i].h);
        EXPECT_EQ(drawn[i].colour.r, OVERLAY_RED.r);
        EXPECT_EQ(drawn[i].colour.g, OVERLAY_RED.g);
        EXPECT_EQ(drawn[i].colour.b, OVERLAY_RED.b);
        EXPECT_EQ(drawn[i].colour.a, OVERLAY_RED.a);
    }
}

TEST_F(Collision, ExcludedSelfIsNotDrawn) {
    EntityList entities{make_entity(FOLLOWER, {5.5, 5.5}), make_entity(FOLLOWER, {8.5, 5.5})};
    process_body_collisions(map.data(), entities, {5.5, 5.5}, new_body(0.2, 0.2), &entities[0], frame_time, tested);
    ASSERT_EQ(tested.size(), 1u);
    // The one box left starts at 8.5 - 0.5 = 8, so it belongs to the second record; the mover's
    // own would start at 5.
    EXPECT_EQ(tested[0].x, 8.0f);
}

TEST_F(Collision, FarOffObstacleBoxesDrawSaturatedInsteadOfOverflowing) {
    // Distance does not keep an entity off the list, so its box reaches the drawing code.
    // Converting such a value straight to int is undefined in C++, hence the expected clamp to the
    // int limits.
    Entity far = make_entity(FOLLOWER, {1e30, -1e30});
    const EntityList entities{far};
    process_body_collisions(map.data(), entities, {5.5, 5.5}, new_body(0.2, 0.2), nullptr, frame_time, tested);
    ASSERT_EQ(tested.size(), 1u);
    DrawList drawn;
    list_obstacles(tested, drawn);
    EXPECT_EQ(drawn[0].x0, std::numeric_limits<int>::max());
    EXPECT_EQ(drawn[0].y0, std::numeric_limits<int>::min());
}

} // namespace
} // namespace gc

namespace gc {
namespace {

// The longer axis sets the count, with a minimum of 1 and a cap of MAX_SUB_STEPS. For (1, -10)
// over 0.25 s the y move is 2.5 cells, which takes five steps of half a cell. A move that is not
// finite gets one step, as no division would make it short enough.
TEST(SubSteps, CountIsTheSmallestThatKeepsEveryStepWithinHalfACell) {
    struct Case {
        const char *why;
        Vec2 vel;
        double frame_time;
        int expected;
    };
    const double NaN = std::nan("");
    const double INF = std::numeric_limits<double>::infinity();
    // The two rows with long decimals pin rounding from both sides: an estimate from the total
    // distance can be one step short or one too many, so what counts is the length of the step as
    // computed. The 8192 row covers 8192 x 0.25 = 2048 cells, which is 4096 half cells.
    const Case cases[] = {
        {"exactly half a cell is still one step", {2.0, 0.0}, 0.25, 1},
        {"just over half a cell takes two", {2.0000001, 0.0}, 0.25, 2},
        {"a whole cell: two halves", {0.0, -4.0}, 0.25, 2},
        {"just over a cell takes three", {4.04, 0.0}, 0.25, 3},
        {"the longer axis decides", {1.0, -10.0}, 0.25, 5},
        {"a negative frame time moves backwards, counted the same", {4.0, 0.0}, -0.25, 2},
        {"no time, no move", {1e300, 1e300}, 0.0, 1},
        {"7.5 cells at the game's 1/60 s, where frame_time / 15 rounds up: each of 15 steps is just over half a "
         "cell",
         {449.99997653067237, 0.0},
         static_cast<double>(1.0f / 60.0f),
         16},
        {"3 cells and a rounding error, where the estimate says 7: each of 6 steps is exactly half a cell",
         {44.304809396748553, 0.0},
         static_cast<double>(0x1.1559f4p-4f),
         6},
        {"a NaN velocity: one step, which the resolver lets fly", {NaN, 0.0}, 0.25, 1},
        {"NaN across a long move: not finite, one step", {NaN, 100.0}, 0.25, 1},
        {"a long move across NaN: one step", {-100.0, NaN}, 0.25, 1},
        {"an infinite velocity: one step", {0.0, -INF}, 0.25, 1},
        {"an infinite frame time: one step", {1.0, 0.0}, INF, 1},
        {"a finite but enormous move stops at the bound", {1e300, 0.0}, 0.25, MAX_SUB_STEPS},
        {"the last move the bound still splits into half cells", {8192.0, 0.0}, 0.25, MAX_SUB_STEPS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Exact on purpose: one step too many would still be short enough, but it would not be the
        // smallest count.
        EXPECT_EQ(sub_step_count(c.vel, c.frame_time), c.expected);
    }
}

class MoveBody : public PlayFixture {};

TEST_F(MoveBody, MoveWithinHalfACellIsExactlyOneResolverCall) {
    build_diagonal();
    const EntityList entities{make_entity(INDESTRUCTIBLE_DECORATION, {6.0, 9.0})};
    struct Case {
        Vec2 pos;
        Vec2 vel;
        double frame_time;
    };
    // Every move stays within half a cell on its longer axis: 8.3 / 60 is about 0.14, 14.9 / 30
    // about 0.497 and 3 x 0.125 = 0.375.
    const Case cases[] = {
        {{4.3, 6.7}, {8.3, 0.1}, 1.0 / 60.0},  // walking speed at 60 frames a second, towards the diagonal
        {{5.3, 8.6}, {0.0, 14.9}, 1.0 / 30.0}, // just under half a cell, into the entity's box
        {{5.7, 6.3}, {3.0, -2.0}, 0.125},      // pressed against the wall
    };
    for (const Case &c : cases) {
        Body body = new_body(0.2, 0.2);
        body.vel = c.vel;
        // The direct call fills a list of its own, so the two obstacle counts can be compared.
        Obstacles single;
        const Vec2 expected = process_body_collisions(map.data(), entities, c.pos, body, nullptr, c.frame_time, single);
        const Vec2 got = move_body(map.data(), entities, c.pos, body, nullptr, c.frame_time, tested);
        // Plain equality, with no tolerance: for a single step, move_body has to do the same
        // arithmetic as the resolver, not merely land close by.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(tested.size(), single.size());
        tested.clear();
    }
}

TEST_F(MoveBody, SubStepsListTheObstaclesOfEveryStep) {
    wall(6, 6);
    Body body = new_body(0.2, 0.2);
    body.vel = {0.0, 0.0};
    move_body(map.data(), {}, {5.5, 6.5}, body, nullptr, 0.25, tested);
    ASSERT_EQ(tested.size(), 1u) << "a still body: one step, one obstacle";
    tested.clear();
    body.vel = {0.0, 3.0}; // 0.75 cells down along the wall: two steps, each testing it
    const Vec2 got = move_body(map.data(), {}, {5.5, 6.5}, body, nullptr, 0.25, tested);
    // Two steps of 0.375 go from 6.5 over 6.875 to 7.25. Both start in row 6 with the wall in the
    // neighbouring column, so it is listed twice and duplicates are kept.
    EXPECT_EQ(got, (Vec2{5.5, 7.25}));
    ASSERT_EQ(tested.size(), 2u);
    EXPECT_EQ(tested[0].x, tested[1].x);
    EXPECT_EQ(tested[0].y, 6.0f);
}

// Bodies and obstacles at coordinates beyond the int range, infinite and NaN
// values: each axis still moves by its whole step or not at all, and under
// the sanitizers no far-off coordinate reaches an int conversion.
class CollisionExtremes : public PlayFixture {};

TEST_F(CollisionExtremes, EachAxisMovesWholeOrNotAtAll) {
    // What each axis should do. The test computes the coordinate from this, which lets rows with
    // infinities and NaN state their outcome without spelling it out.
    enum Axis { STAYS, MOVES };
    struct Case {
        const char *why;
        Vec2 pos;
        Vec2 vel;
        float frame_time;
        Axis x;
        Axis y;
    };
    const double INF = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Large values are paired so that the sum is known: -1e10 + (2e10 + 20) x 0.5 is 10, and
    // DBL_MAX minus itself is 0. In the last row x would step by 27 / 60 = 0.45 to 6.95, against
    // cell (7, 7), while y only moves by 0.1.
    const Case cases[] = {
        {"far off, stepping back in to (10, 6) by a huge velocity: no neighbour cell exists",
         {-1e10, 5.5},
         {2e10 + 20.0, 1.0},
         0.5f,
         MOVES,
         MOVES},
        {"beyond the int range, staying there: flies untested", {3e9, -3e9}, {-1.0, 1.0}, 1.0f / 60.0f, MOVES, MOVES},
        {"from the largest double onto the map's corner (0, 0)",
         {DBL_MAX, DBL_MAX},
         {-DBL_MAX, -DBL_MAX},
         1.0f,
         MOVES,
         MOVES},
        {"an infinite position stays off the map and flies", {INF, 5.0}, {0.0, 1.0}, 1.0f / 60.0f, MOVES, MOVES},
        {"an infinite velocity from inside the map leaves it untested",
         {5.5, 5.5},
         {-INF, 1.0},
         1.0f / 60.0f,
         MOVES,
         MOVES},
        {"a NaN position: NaN fails the bounds test, so it flies on as NaN",
         {NaN, NaN},
         {1.0, 1.0},
         1.0f / 60.0f,
         MOVES,
         MOVES},
        {"a zero frame time inside the diagonal's cell (2, 2): refused, and nowhere to go anyway",
         {2.1, 2.5},
         {-100.0, 50.0},
         0.0f,
         STAYS,
         STAYS},
        {"a negative frame time steps back, out of the diagonal's cell (5, 5) and clear of (4, 4)",
         {5.5, 5.5},
         {1.0, 1.0},
         -1.0f,
         MOVES,
         MOVES},
        {"an infinite frame time with no velocity: 0 x inf is NaN, off the map",
         {5.5, 5.5},
         {0.0, 0.0},
         std::numeric_limits<float>::infinity(),
         MOVES,
         MOVES},
        {"the far-off and NaN boxes listed: the diagonal's cell (7, 7) still blocks x, y slides",
         {6.5, 7.5},
         {27.0, 6.0},
         1.0f / 60.0f,
         STAYS,
         MOVES},
    };
    build_level_walls(world.map);
    EntityList entities;
    add_level_entities(entities);
    // These boxes join the level's own entities in every row, so the overlap tests meet huge,
    // infinite and NaN edges even where the body itself is at an ordinary place.
    entities.push_back(make_entity(FOLLOWER, {1e300, -1e300}));
    entities.push_back(make_entity(FOLLOWER, {5.5, 5.5}, {INF, NaN}));
    // NaN compares unequal to itself, so a result that is rightly NaN needs this extra case;
    // infinities of the same sign pass the plain comparison.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Body body = new_body(0.2, 0.2);
        body.vel = c.vel;
        // Widened before multiplying, so that the expected position uses the same double as the
        // resolver and can be compared without tolerance.
        const double f = static_cast<double>(c.frame_time);
        const Vec2 got = process_body_collisions(world.map, entities, c.pos, body, nullptr, f, tested);
        // A blocked axis has to return its starting coordinate, and a free one the full step;
        // anything in between, such as stopping at the wall's edge, fails.
        const double x = c.x == MOVES ? c.pos.x + c.vel.x * f : c.pos.x;
        const double y = c.y == MOVES ? c.pos.y + c.vel.y * f : c.pos.y;
        EXPECT_TRUE(same(got.x, x)) << "x " << got.x << ", expected " << x;
        EXPECT_TRUE(same(got.y, y)) << "y " << got.y << ", expected " << y;
        tested.clear();
    }
}

} // namespace
} // namespace gc
