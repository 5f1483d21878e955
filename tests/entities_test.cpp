/*
 * Checks two passes over the entity list. update_entities bobs pickups and lets the player collect
 * them, pulls followers by changing their velocity, and warns about unknown types; move_followers
 * turns a follower's velocity into a new position and then damps it. The tests call the passes
 * directly, on a list, a player and a frame counter kept in the fixture. GoogleTest builds a new
 * fixture for each test, so changes to that state do not carry over.
 */
#include "game/level.h"
#include "play_fixture.h"
#include "printed.h"
#include "sim/entities.h"

#include <string>

namespace gc {
namespace {

class Entities : public PlayFixture {
  protected:
    // Runs one update and returns what it printed. The lambda captures by reference, so the
    // fixture's own entities and player change, and two calls in a row act as two updates with the
    // same `time`.
    std::string update_output() {
        return stdout_of([&] { update_entities(entities, player, frame_time, time); });
    }

    EntityList entities;
    Player player = start_player();
    uint64_t time = 0; // the frame counter the pickup bobs with
};

TEST_F(Entities, PickupFlagsAreBothClearedOnTheFirstUpdate) {
    struct Case {
        bool collides;
        bool simulated;
    };
    // The pair false, false is left out, since it could not show a flag being cleared. At (20, 20)
    // the pickup is out of the player's reach and stays alive.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "collides " << c.collides << ", simulated " << c.simulated);
        entities = {make_entity(PICKUP, {20.0, 20.0})};
        entities[0].body.collides = c.collides;
        entities[0].body.simulated = c.simulated;
        update_entities(entities, player, frame_time, time);
        EXPECT_FALSE(entities[0].body.collides);
        EXPECT_FALSE(entities[0].body.simulated);
        EXPECT_FALSE(entities[0].dead);
    }
}

TEST_F(Entities, PickupBobsWithTheFrameCount) {
    struct Case {
        uint64_t time;
        double z;
        const char *why;
    };
    const Case cases[] = {
        {0, 0.0, "phase 0"},
        {20, 84.14709848078965, "one radian: sin(1) x 100"},
        {30, 99.74949866040545, "1.5 radians: the division is not an integer one"},
        {63, -0.8407247367148618, "just past pi: below the rest position"},
        {126, 1.6813900484349713, "just past one period of 2 pi x 20 frames"},
    };
    // Made once and reused while the counter jumps between cases: z must come from the count
    // alone, as sin(time / 20) x 100, and not build up from the last value.
    entities = {make_entity(PICKUP, {20.0, 20.0})};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        time = c.time;
        update_entities(entities, player, frame_time, time);
        EXPECT_NEAR(entities[0].sprite.z, c.z, 1e-12);
    }
}

TEST_F(Entities, PickupTouchedOnlyAtACornerIsCollectedAndPrintsOnce) {
    // The pickup's bottom-right corner is exactly the top-left corner of the
    // player's hitbox at (3, 6).
    entities = {make_entity(PICKUP, {2.4, 5.4})};
    const Rect box = entities[0].body.centred_box(entities[0].pos);
    const Rect hitbox = player.centred_hitbox();
    // Stops the test if the boxes no longer meet exactly at the corner, as the checks below would
    // then say nothing about touching edges.
    ASSERT_EQ(box.x + box.w, hitbox.x);
    ASSERT_EQ(box.y + box.h, hitbox.y);

    EXPECT_EQ(update_output(), "TODO: implement picking up items.\n");
    EXPECT_TRUE(entities[0].dead);
    EXPECT_EQ(player.gun, PISTOL);
    EXPECT_EQ(update_output(), "");
    EXPECT_EQ(update_output(), "");
}

TEST_F(Entities, PickupJustOutOfReachStays) {
    // 0.001 less in x puts the right edge at about 2.999, short of 3, while y still touches: both
    // axes have to meet.
    entities = {make_entity(PICKUP, {2.399, 5.4})};
    EXPECT_EQ(update_output(), "");
    EXPECT_FALSE(entities[0].dead);
    EXPECT_EQ(player.gun, NONE);
}

TEST_F(Entities, DeadPickupIsSkipped) {
    entities = {make_entity(PICKUP, player.pos)};
    entities[0].dead = true;
    // At 30 a live pickup would be raised to about 99.7, so a z of 0 shows that the dead one was
    // skipped.
    time = 30;
    EXPECT_EQ(update_output(), "");
    EXPECT_EQ(entities[0].sprite.z, 0.0);
    EXPECT_TRUE(entities[0].body.collides);
    EXPECT_EQ(player.gun, NONE);
}

TEST_F(Entities, UnknownTypeWarnsEveryFrameAndIsLeftAlone) {
    struct Case {
        int type;
        const char *line;
    };
    for (const Case c : {Case{3, "WARNING: ENTITY TYPE NOT IMPLEMENTED: 3\n"},
                         Case{-7, "WARNING: ENTITY TYPE NOT IMPLEMENTED: -7\n"}}) {
        SCOPED_TRACE(c.type);
        entities = {make_entity(static_cast<EntityType>(c.type), player.pos)};
        entities[0].body.vel = {1.0, 2.0};
        EXPECT_EQ(update_output(), c.line);
        EXPECT_EQ(update_output(), c.line);
        EXPECT_EQ(entities[0].pos, player.pos);
        EXPECT_EQ(entities[0].body.vel, (Vec2{1.0, 2.0}));
        EXPECT_TRUE(entities[0].body.collides);
        EXPECT_FALSE(entities[0].dead);
    }
    // Reuses the entity of type -7 from the last round; once dead it no longer causes a warning.
    entities[0].dead = true;
    EXPECT_EQ(update_output(), "");
}

TEST_F(Entities, DecorationDoesNothing) {
    entities = {make_entity(INDESTRUCTIBLE_DECORATION, player.pos)};
    const Entity before = entities[0];
    time = 40;
    EXPECT_EQ(update_output(), "");
    EXPECT_EQ(entities[0].pos, before.pos);
    EXPECT_EQ(entities[0].sprite.z, before.sprite.z);
    EXPECT_TRUE(entities[0].body.collides);
    EXPECT_EQ(player.gun, NONE);
}

TEST_F(Entities, FollowerPullIsProportionalToTheDistance) {
    frame_time = 0.5f;
    player.pos = {12.0, 10.0};
    struct Case {
        Vec2 pos;
        Vec2 vel;
        const char *why;
    };
    const Case cases[] = {
        {{12.0, 10.0}, {0.0, 0.0}, "on the player: no pull"},
        {{10.0, 10.0}, {10.0, 0.0}, "two cells away: (2 x 0.5) x 10"},
        {{8.0, 13.0}, {20.0, -15.0}, "twice as far along x, and along y too"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        entities = {make_entity(FOLLOWER, c.pos)};
        entities[0].body.vel = {1.0, 1.0};
        update_entities(entities, player, frame_time, time);
        // c.vel is the velocity gained, distance x 0.5 x 10 per axis, on top of the (1, 1) it had.
        // From (8, 13) to (12, 10) that is (4, -3) x 5 = (20, -15).
        EXPECT_EQ(entities[0].body.vel, (Vec2{1.0, 1.0} + c.vel));
        EXPECT_EQ(entities[0].pos, c.pos);
    }
}

TEST_F(Entities, DeadFollowerIsNotPulledButStillMovedAndDamped) {
    frame_time = 0.5f;
    player.pos = {20.0, 20.0};
    entities = {make_entity(FOLLOWER, {10.0, 10.0})};
    entities[0].dead = true;
    entities[0].body.vel = {2.0, -1.0};
    update_entities(entities, player, frame_time, time);
    EXPECT_EQ(entities[0].body.vel, (Vec2{2.0, -1.0}));
    // The move uses the velocity from before the damping: 10 + 2 x 0.5 = 11 and 10 - 1 x 0.5 =
    // 9.5. The damping factor below is the float 0.9 widened to double.
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_EQ(entities[0].pos, (Vec2{11.0, 9.5}));
    EXPECT_EQ(entities[0].body.vel, (Vec2{2.0 * 0.8999999761581421, -1.0 * 0.8999999761581421}));
}

TEST_F(Entities, OnlyFollowersAreMoved) {
    frame_time = 0.5f;
    entities = {make_entity(INDESTRUCTIBLE_DECORATION, {5.0, 5.0}), make_entity(PICKUP, {8.0, 8.0})};
    entities[0].body.vel = {1.0, 0.0};
    entities[1].body.vel = {1.0, 0.0};
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_EQ(entities[0].pos, (Vec2{5.0, 5.0}));
    EXPECT_EQ(entities[1].pos, (Vec2{8.0, 8.0}));
    EXPECT_EQ(entities[0].body.vel, (Vec2{1.0, 0.0}));
}

TEST_F(Entities, FollowersMoveInListOrderAgainstEarlierFollowersNewPositions) {
    // The first follower steps into the second one's path; the second is
    // tested against that new box, not the old one, and is held back.
    frame_time = 0.25f;
    entities = {make_entity(FOLLOWER, {5.0, 5.5}), make_entity(FOLLOWER, {6.3, 5.5})};
    entities[0].body.vel = {2.0, 0.0};
    entities[1].body.vel = {-2.0, 0.0};
    // The first goes from 5.0 to 5.5, still 0.8 from the second. The second wants 6.3 - 0.5 = 5.8,
    // only 0.3 from the new 5.5 though 0.8 from the old 5.0, so it stays.
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_EQ(entities[0].pos, (Vec2{5.5, 5.5}));
    EXPECT_EQ(entities[1].pos, (Vec2{6.3, 5.5}));
    // A blocked follower keeps its velocity, only damped.
    EXPECT_EQ(entities[1].body.vel.x, -2.0 * 0.8999999761581421);

    // In the other order the second-listed one is the one held back.
    entities = {make_entity(FOLLOWER, {6.3, 5.5}), make_entity(FOLLOWER, {5.0, 5.5})};
    entities[0].body.vel = {-2.0, 0.0};
    entities[1].body.vel = {2.0, 0.0};
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_EQ(entities[0].pos, (Vec2{5.8, 5.5}));
    EXPECT_EQ(entities[1].pos, (Vec2{5.0, 5.5}));
}

TEST_F(Entities, FollowerIsNotBlockedByItsOwnBox) {
    // Its own box holds its hitbox all the time; only other records block it.
    frame_time = 0.5f;
    entities = {make_entity(FOLLOWER, {10.0, 10.0})};
    entities[0].body.vel = {1.0, 1.0};
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_EQ(entities[0].pos, (Vec2{10.5, 10.5}));
}

TEST_F(Entities, FollowerPassesThroughThePlayer) {
    frame_time = 0.5f;
    player.pos = {6.0, 5.5};
    entities = {make_entity(FOLLOWER, {5.0, 5.5})};
    entities[0].body.vel = {4.0, 0.0};
    // 4 x 0.5 = 2 cells take the follower from x 5 to 7, across the player at 6. The player is not
    // among the arguments, so it does not block the move.
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_EQ(entities[0].pos, (Vec2{7.0, 5.5}));
}

TEST_F(Entities, NoEntitiesNothingHappens) {
    EXPECT_EQ(update_output(), "");
    move_followers(map.data(), entities, frame_time, tested);
    EXPECT_TRUE(entities.empty());
    EXPECT_EQ(player.gun, NONE);
}

} // namespace
} // namespace gc
