#include "game/controls.h"
#include "game/level.h"
#include "play_fixture.h"
#include "printed.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace gc {
namespace {

// The start-up player (at (3, 6), facing -x, camera plane (0, 0.66)) on an
// empty map, so no wall or entity is in the way.
class Controls : public PlayFixture {
  protected:
    // One frame of the controls with exactly these keys held (all newly pressed).
    Player run_frame(std::initializer_list<int> keys) {
        update_player(world, entities, player, keys_input(keys, frame_time), tested);
        return player;
    }

    EntityList entities;
    Player player = start_player();
};

bool same_motion(const Player &a, const Player &b) {
    return a.pos == b.pos && a.body.vel == b.body.vel && a.dir == b.dir && a.dir_vel == b.dir_vel &&
           a.camera_plane == b.camera_plane;
}

TEST_F(Controls, NoKeyOnlyDampsTheVelocityByTheFloatNineTenths) {
    frame_time = 0.25f;
    player.body.vel = {2.0, -1.0};
    run_frame({});
    EXPECT_EQ(player.pos, (Vec2{3.0 + 0.5, 6.0 - 0.25}));
    EXPECT_EQ(player.body.vel.x, 2.0 * 0.8999999761581421);
    EXPECT_EQ(player.body.vel.y, -1.0 * 0.8999999761581421);
    EXPECT_NE(player.body.vel.x, 1.8);
    EXPECT_EQ(player.dir, 3.1415927f);
}

TEST_F(Controls, SOverridesW) {
    const Player start = player;
    const Player both = run_frame({KEY_W, KEY_S});
    player = start;
    const Player s_only = run_frame({KEY_S});
    EXPECT_TRUE(same_motion(both, s_only));
    // Facing -x, backwards is +x.
    EXPECT_GT(both.body.vel.x, 0.0);
    EXPECT_GT(both.pos.x, 3.0);
}

TEST_F(Controls, WalksForwardAtFiftyUnitsPerSecondSquared) {
    frame_time = 1.0f;
    run_frame({KEY_W});
    EXPECT_NEAR(player.body.vel.x, -50.0 * 0.8999999761581421, 1e-9);
    EXPECT_NEAR(player.body.vel.y, 0.0, 1e-5);
}

TEST_F(Controls, AAndDTogetherCancelExactly) {
    const Player start = player;
    run_frame({KEY_A, KEY_D});
    EXPECT_EQ(player.dir, start.dir);
    EXPECT_EQ(player.dir_vel, 0.0f);
    EXPECT_EQ(player.camera_plane, start.camera_plane);
    EXPECT_EQ(player.pos, start.pos);
}

TEST_F(Controls, DiagonalWalkIsNoFasterThanStraight) {
    frame_time = 1.0f;
    const Player start = player;
    run_frame({KEY_W, KEY_D, KEY_LEFT_ALT});
    const Vec2 diagonal = player.body.vel;
    player = start;
    run_frame({KEY_W});
    const Vec2 straight = player.body.vel;

    EXPECT_NEAR(length(diagonal) / 0.8999999761581421, 50.0, 1e-12);
    EXPECT_NEAR(length(diagonal), length(straight), 1e-12);
    // Forward is -x and the right-hand side +y: half of each.
    EXPECT_NEAR(diagonal.x, -50.0 * 0.8999999761581421 / std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(diagonal.y, 50.0 * 0.8999999761581421 / std::sqrt(2.0), 1e-5);
}

TEST_F(Controls, StrafingMovesSidewaysWithoutTurning) {
    struct Case {
        const char *why;
        int key;
        double sign_of_y; // +y is the right-hand side at start-up
    };
    for (const Case c :
         {Case{"D with left Alt strafes right", KEY_D, 1.0}, Case{"A with left Alt strafes left", KEY_A, -1.0}}) {
        SCOPED_TRACE(c.why);
        player = start_player();
        run_frame({c.key, KEY_LEFT_ALT});
        EXPECT_EQ(player.dir, 3.1415927f);
        EXPECT_EQ(player.dir_vel, 0.0f);
        EXPECT_EQ(player.camera_plane, (Vec2{0.0, 0.66}));
        EXPECT_GT(player.body.vel.y * c.sign_of_y, 0.0);
        EXPECT_NEAR(player.body.vel.x, 0.0, 1e-6);
    }
}

TEST_F(Controls, TurningAloneDoesNotMove) {
    run_frame({KEY_D});
    EXPECT_EQ(player.pos, (Vec2{3.0, 6.0}));
    EXPECT_EQ(player.body.vel, (Vec2{0.0, 0.0}));
    // D turns towards the right-hand side, +y: the angle falls below pi.
    EXPECT_LT(player.dir, 3.1415927f);
    EXPECT_GT(angle_to_cart(player.dir).y, 0.0);
}

TEST_F(Controls, TurnContinuesAfterReleaseByTheSevenTenthsDecay) {
    frame_time = 0.5f;
    run_frame({KEY_D});
    EXPECT_EQ(player.dir, 3.1415927f - 1.5707964f * 0.5f);
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const float dir = player.dir;
        const float carried = player.dir_vel;
        ASSERT_GT(carried, 0.0f);
        run_frame({});
        EXPECT_EQ(player.dir, dir - carried);
        EXPECT_EQ(player.dir_vel, carried * 0.7f);
    }
}

// The turn is float arithmetic throughout: at the game's 1/60 s the same sums
// made in double and rounded to float once land one float step away from the
// second frame on.
TEST_F(Controls, HeldTurnIsFloatArithmeticAtTheGamesFrameTime) {
    frame_time = 1.0f / 60.0f;
    float dir = 3.1415927f;
    float dir_vel = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        run_frame({KEY_D});
        dir_vel = dir_vel + 1.5707964f * frame_time;
        dir = dir - dir_vel;
        dir_vel = dir_vel * 0.7f;
        ASSERT_EQ(player.dir, dir);
        ASSERT_EQ(player.dir_vel, dir_vel);
    }
}

TEST_F(Controls, CameraPlaneTurnsWithTheView) {
    frame_time = 0.25f;
    for (int frame = 0; frame < 40; ++frame) {
        run_frame({frame < 20 ? KEY_D : KEY_A});
        const Vec2 forward = angle_to_cart(static_cast<double>(player.dir));
        EXPECT_NEAR(dot(forward, player.camera_plane), 0.0, 1e-5);
        EXPECT_NEAR(length(player.camera_plane), 0.66, 1e-9);
        // Still on the right-hand side of the view, where it started.
        EXPECT_GT(dot(rotate(forward, -1.5707963267948966), player.camera_plane), 0.0);
    }
}

class Firing : public Controls {
  protected:
    std::string frame_output(std::initializer_list<int> keys) {
        return stdout_of([&] { run_frame(keys); });
    }
};

// The shot from (3, 6) along -x starts on a grid corner, steps into row 5
// first, and meets the wall at (0, 5).
TEST_F(Firing, SpaceFiresOnThePressFrameOnly) {
    wall(0, 5);
    player.gun = PISTOL;
    EXPECT_EQ(frame_output({KEY_SPACE}), "Raycast hits\n");

    // Space still held: a press is one frame's event, the later frames carry none.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(frame_output({}), "");
    }
}

TEST_F(Firing, SpaceWithoutAGunPrintsNothing) {
    wall(0, 5);
    EXPECT_EQ(frame_output({KEY_SPACE}), "");
}

TEST_F(Firing, ShotLeavesBeforeTheFramesMove) {
    // The wall lies ahead from the start position; the frame's move carries
    // the player far below the map, from where the ray would meet nothing.
    wall(0, 5);
    player.gun = PISTOL;
    player.body.vel = {0.0, 100.0};
    frame_time = 0.5f;
    EXPECT_EQ(frame_output({KEY_SPACE}), "Raycast hits\n");
    EXPECT_GT(player.pos.y, 50.0);
    EXPECT_EQ(frame_output({KEY_SPACE}), "Raycast MISSES\n");
}

TEST_F(Controls, WalkingIntoAWallSlidesAlongIt) {
    // Forward (-x) and right (+y) together into the wall column x = 2: x is
    // held just clear of the wall, y keeps going.
    for (int y = 5; y < 12; ++y) {
        wall(2, y);
    }
    player.pos = {3.5, 6.0};
    for (int frame = 0; frame < 40; ++frame) {
        run_frame({KEY_W, KEY_D, KEY_LEFT_ALT});
        ASSERT_GT(player.pos.x - 0.1, 3.0);
    }
    EXPECT_LT(player.pos.x, 3.2);
    EXPECT_GT(player.pos.y, 7.0);
}

} // namespace
} // namespace gc
