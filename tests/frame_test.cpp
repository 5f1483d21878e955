// The drawing half of a frame without a picture: the frame counter and the
// sprite list the renderers are handed.
#include "game/frame.h"
#include "play_fixture.h"

#include <cstddef>
#include <vector>

namespace gc {
namespace {

// Entities at (i + 1, 2i + 1) whose sprites still hold the position (0, 0) of their
// creation, so a refreshed sprite shows.
EntityList entities_with_dead(const std::vector<bool> &dead) {
    EntityList entities;
    for (std::size_t i = 0; i < dead.size(); ++i) {
        Entity entity = make_entity(FOLLOWER, {static_cast<double>(i) + 1.0, 2.0 * static_cast<double>(i) + 1.0});
        entity.dead = dead[i];
        entities.push_back(entity);
    }
    return entities;
}

TEST(SpriteList, HoldsTheLivingEntitiesInListOrderWithTheirPositions) {
    struct Case {
        const char *why;
        std::vector<bool> dead;
    };
    const Case cases[] = {
        {"no entities, no sprites", {}},
        {"all alive: every entity, in list order", {false, false, false}},
        {"the first dead", {true, false, false}},
        {"one dead in the middle", {false, true, false}},
        {"the last dead: the length is not what stops the walk", {false, false, true}},
        {"every other one dead", {true, false, true, false, true}},
        {"all dead: an empty list", {true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EntityList entities = entities_with_dead(c.dead);
        Sprite stale = new_sprite(9, 0.0, {1.0, 1.0});
        SpriteList sprites{&stale};
        rebuild_sprite_list(entities, sprites);
        std::vector<const Sprite *> expected;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            if (!c.dead[i]) {
                expected.push_back(&entities[i].sprite);
                EXPECT_EQ(entities[i].sprite.pos, entities[i].pos) << "entity " << i << " is refreshed";
            } else {
                EXPECT_EQ(entities[i].sprite.pos, (Vec2{0.0, 0.0})) << "entity " << i << " is not asked for its sprite";
            }
        }
        EXPECT_EQ(std::vector<const Sprite *>(sprites.begin(), sprites.end()), expected);
    }
}

class BeginFrame : public LevelFrameFixture {};

TEST_F(BeginFrame, FirstFrameCountsOneAndListsBothLevelEntities) {
    begin_frame(game, out, nullptr);
    EXPECT_EQ(game.time, 1u);
    EXPECT_EQ(sprites, (SpriteList{&entities[0].sprite, &entities[1].sprite}));
}

// Killed between two frames (as the entity update does after drawing), a
// follower has no sprite from the next frame on, yet the simulation still
// moves it.
TEST_F(BeginFrame, AnEntityKilledAfterDrawingIsGoneFromTheNextFrameAndStillMoves) {
    entities.push_back(make_entity(FOLLOWER, {10.5, 20.5}));
    begin_frame(game, out, nullptr);
    ASSERT_EQ(sprites.size(), 3u);
    entities[2].dead = true;
    entities[2].body.vel = {6.0, 0.0};
    player.pos = entities[2].pos; // no pull towards the player
    simulate_frame(game, keys_input({}, 0.25f), out, nullptr);
    EXPECT_EQ(entities[2].pos.x, 12.0);
    begin_frame(game, out, nullptr);
    EXPECT_EQ(game.time, 2u);
    EXPECT_EQ(sprites, (SpriteList{&entities[0].sprite, &entities[1].sprite}));
}

// The output says whether the minimap is shown as the frame began: a toggle
// in the frame's simulation shows from the next frame on.
TEST_F(BeginFrame, TheOutputShowsTheMinimapAsTheFrameBegan) {
    struct Case {
        bool right_alt;
        bool shown_this_frame;
        bool shown_next_frame;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "right Alt " << c.right_alt << ", shown " << c.shown_this_frame);
        game.draw_minimap = c.shown_this_frame;
        begin_frame(game, out, nullptr);
        FrameInput input = keys_input({}, frame_time);
        input.pressed.right_alt = c.right_alt;
        simulate_frame(game, input, out, nullptr);
        EXPECT_EQ(out.minimap_shown, c.shown_this_frame);
        EXPECT_EQ(out.minimap.empty(), !c.shown_this_frame);
        begin_frame(game, out, nullptr);
        EXPECT_EQ(out.minimap_shown, c.shown_next_frame);
    }
}

} // namespace
} // namespace gc
