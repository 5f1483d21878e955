#include "game/frame.h"
#include "game/level.h"
#include "play_fixture.h"
#include "printed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace gc {
namespace {

class Simulation : public LevelFrameFixture {
  protected:
    // One frame's simulation with exactly `keys` down, all newly pressed;
    // answers what it printed.
    std::string step(std::initializer_list<int> keys = {}) {
        game.time += 1;
        return stdout_of([&] { simulate_frame(game, keys_input(keys, frame_time), out, nullptr); });
    }
};

TEST_F(Simulation, FollowerIsPulledThenMovedInTheSameFrameAndTheIndexSeesItsNewPlace) {
    frame_time = 0.25f;
    entities.push_back(make_entity(FOLLOWER, {3.0, 6.5}));
    step();
    // Pulled by (3 - 3, 6 - 6.5) x 0.25 x 10, then moved by a quarter of that.
    EXPECT_EQ(entities[2].pos, (Vec2{3.0, 6.1875}));
    EXPECT_EQ(entities[2].body.vel, (Vec2{0.0, -1.25 * 0.8999999761581421}));
    // Its box now spans y 5.6875 to 6.6875: the cells of rows 5 and 6 around x 3.
    const IndexList &cells = world.occupied_cells;
    EXPECT_TRUE(list_contains(cells, uint64_t{5 * 30 + 2}));
    EXPECT_TRUE(list_contains(cells, uint64_t{5 * 30 + 3}));
    EXPECT_FALSE(list_contains(cells, uint64_t{7 * 30 + 2}));
}

TEST_F(Simulation, IndexIsRebuiltAfterThePlayerMoves) {
    // Half a second is played as the quarter-second cap: one cell, in two steps.
    frame_time = 0.5f;
    player.body.vel = {0.0, 4.0};
    step();
    EXPECT_EQ(player.pos, (Vec2{3.0, 7.0}));
    EXPECT_EQ(world.occupied_cells.back(), uint64_t{7 * 30 + 3});
}

TEST_F(Simulation, RightAltTogglesTheMinimapOncePerPress) {
    step({KEY_RIGHT_ALT});
    EXPECT_TRUE(game.draw_minimap);
    step({KEY_RIGHT_ALT});
    EXPECT_FALSE(game.draw_minimap);
}

TEST_F(Simulation, FirstFrameThePickupStillBlocksThenItIsInert) {
    // The player moves before the entity update clears the pickup's flags.
    player.pos = {4.35, 7.0};
    frame_time = 0.1f;
    player.body.vel = {1.0, 0.0};
    step();
    EXPECT_EQ(player.pos.x, 4.35);
    EXPECT_FALSE(entities[1].body.collides);
}

TEST_F(Simulation, WalkingOntoThePickupCollectsItOnceAndArmsThePistol) {
    // From (3, 6) facing -x, S walks towards +x, into the pickup at (5, 7)
    // after the player has been moved down a little.
    player.pos = {3.0, 7.0};
    std::string printed;
    for (int frame = 0; frame < 60; ++frame) {
        printed += step({KEY_S});
    }
    EXPECT_EQ(printed, "TODO: implement picking up items.\n");
    EXPECT_TRUE(entities[1].dead);
    EXPECT_EQ(player.gun, PISTOL);
    // Back along -x the ray meets no wall, but the collected pickup is still
    // indexed and still tested by the hit scan.
    EXPECT_EQ(step({KEY_SPACE}), "Raycast hits\n");
}

} // namespace
} // namespace gc

namespace gc {
namespace {

// A long frame (a stalled process, a slow machine) moving a body at the
// walking speed it reaches at that frame rate, into the diagonal wall or
// into an entity's box: it ends on the near side, however long the frame.
class LongFrames : public ::testing::Test {
  protected:
    enum class Mover { PLAYER, FOLLOWER };
    enum class Obstacle { DIAGONAL_WALL, ENTITY_BOX };

    // Answers where the mover ends after one frame of frame_time seconds,
    // moving along +x at `speed` (the player walking backwards with S), in a
    // game whose map holds only the diagonal or whose one entity is a box.
    Vec2 one_frame(Mover mover, Obstacle obstacle, float seconds, double speed) {
        Game game;
        start_headless_game(game);
        std::fill(game.map.begin(), game.map.end(), MapCell{0});
        game.entities.clear();
        Vec2 start{3.0, 6.5}; // row 6 only: the diagonal's cell (6, 6) is ahead
        if (obstacle == Obstacle::DIAGONAL_WALL) {
            for (int i = 0; i < MAP_WIDTH; ++i) {
                game.map[static_cast<std::size_t>(i * MAP_WIDTH + i)] = 3;
            }
        } else {
            start = {5.0, 15.0};
            game.entities.push_back(make_entity(INDESTRUCTIBLE_DECORATION, {10.0, 15.0})); // box x 9.5 to 10.5
        }
        FrameOutput out;
        FrameInput input{};
        input.frame_time = seconds;
        // The player stands where the follower starts: no pull, and the
        // player is no obstacle for it.
        game.player.pos = start;
        if (mover == Mover::PLAYER) {
            game.player.body.vel = {speed, 0.0};
            input.held.s = true;
        } else {
            game.entities.push_back(make_entity(FOLLOWER, start));
            game.entities.back().body.vel = {speed, 0.0};
        }
        simulate_frame(game, input, out, nullptr);
        return mover == Mover::PLAYER ? game.player.pos : game.entities.back().pos;
    }
};

TEST_F(LongFrames, BodyNeverPassesTheWallOrTheBoxAhead) {
    struct Case {
        const char *why;
        float seconds;
    };
    const Case cases[] = {
        {"60 frames a second", 1.0f / 60.0f},
        {"30 frames a second", 1.0f / 30.0f},
        {"a 0.3 s hitch, played as 0.25 s", 0.3f},
        {"a one-second stall", 1.0f},
        {"an hour suspended", 3600.0f},
    };
    for (const Case &c : cases) {
        // The steady walking speed at this frame rate, after the cap: the
        // per-frame damping of 0.9 against 50 cells/s² x frame time.
        const double played = std::min(c.seconds, MAX_FRAME_TIME);
        const double speed = 450.0 * played;
        for (const Mover mover : {Mover::PLAYER, Mover::FOLLOWER}) {
            SCOPED_TRACE(testing::Message() << c.why << (mover == Mover::PLAYER ? ", player" : ", follower"));
            const Vec2 at_wall = one_frame(mover, Obstacle::DIAGONAL_WALL, c.seconds, speed);
            EXPECT_LT(at_wall.x + 0.1, 6.0) << "the wall cell (6, 6) begins at x 6";
            EXPECT_GT(at_wall.x, 3.0) << "it did move";
            EXPECT_NEAR(at_wall.y, 6.5, 1e-3) << "S walks along +x";
            const Vec2 at_box = one_frame(mover, Obstacle::ENTITY_BOX, c.seconds, speed);
            EXPECT_LT(at_box.x + 0.1, 9.5) << "the entity's box begins at x 9.5";
            EXPECT_GT(at_box.x, 5.0) << "it did move";
        }
    }
}

TEST(FrameTime, LongFramesArePlayedAsAQuarterOfASecond) {
    struct Case {
        const char *why;
        float frame_time;
        float played;
    };
    const Case cases[] = {
        {"a normal frame is untouched", 1.0f / 60.0f, 1.0f / 60.0f},
        {"exactly the cap", 0.25f, 0.25f},
        {"just over the cap", 0.2500001f, 0.25f},
        {"an hour", 3600.0f, 0.25f},
        {"infinity", std::numeric_limits<float>::infinity(), 0.25f},
        {"no time at all", 0.0f, 0.0f},
        {"NaN, which no clock gives, passes no time", std::nanf(""), 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(simulated_frame_time(c.frame_time), c.played);
    }
}

} // namespace
} // namespace gc
