#include "frame.h"
#include "level.h"
#include "play_fixture.h"

#include <string>

namespace gc {
namespace {

class Simulation : public PlayFixture {
  protected:
    void SetUp() override {
        PlayFixture::SetUp();
        build_level_walls(world.map);
        add_level_entities(entities);
    }

    // One frame's simulation with exactly `keys` down, all newly pressed;
    // answers what it printed.
    std::string step(std::initializer_list<int> keys = {}) {
        testing::internal::CaptureStdout();
        time += 1;
        simulate_frame(state, keys_input(keys, frame_time), out, nullptr);
        return testing::internal::GetCapturedStdout();
    }

    EntityList entities;
    Player player = start_player();
    SpriteList sprites;
    Assets assets;
    const FrameState state{&world, &player, &entities, &sprites, &assets, nullptr, nullptr};
    FrameOutput out;
};

TEST_F(Simulation, FollowerIsPulledThenMovedInTheSameFrameAndTheIndexSeesItsNewPlace) {
    frame_time = 0.5f;
    entities.push_back(make_entity(FOLLOWER, {3.0, 10.0}));
    step();
    // Pulled by (3 - 3, 6 - 10) x 0.5 x 10, then moved by half of that.
    EXPECT_EQ(entities[2].pos, (Vec2{3.0, 0.0}));
    EXPECT_EQ(entities[2].body.vel, (Vec2{0.0, -20.0 * 0.8999999761581421}));
    // Its box now spans y -0.5 to 0.5: the cells of row 0 around x 3.
    const IndexList &cells = world.occupied_cells;
    EXPECT_TRUE(list_contains(cells, uint64_t{2}));
    EXPECT_TRUE(list_contains(cells, uint64_t{3}));
    EXPECT_FALSE(list_contains(cells, uint64_t{9 * 30 + 2}));
}

TEST_F(Simulation, IndexIsRebuiltAfterThePlayerMoves) {
    frame_time = 0.5f;
    player.body.vel = {0.0, 2.0};
    step();
    EXPECT_EQ(player.pos, (Vec2{3.0, 7.0}));
    EXPECT_EQ(world.occupied_cells.back(), uint64_t{7 * 30 + 3});
}

TEST_F(Simulation, RightAltTogglesTheMinimapOncePerPress) {
    step({KEY_CODE_RIGHT_ALT});
    EXPECT_TRUE(draw_minimap);
    step({KEY_CODE_RIGHT_ALT});
    EXPECT_FALSE(draw_minimap);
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
        printed += step({KEY_CODE_S});
    }
    EXPECT_EQ(printed, "TODO: implement picking up items.\n");
    EXPECT_TRUE(entities[1].dead);
    EXPECT_EQ(player.gun, PISTOL);
    // Back along -x the ray meets no wall, but the collected pickup is still
    // indexed and still tested by the hit scan.
    EXPECT_EQ(step({KEY_CODE_SPACE}), "Raycast hits\n");
}

} // namespace
} // namespace gc
