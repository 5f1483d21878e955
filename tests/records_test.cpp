#include "core/records.h"
#include "game/level.h"

#include <gtest/gtest.h>

namespace gc {
namespace {

TEST(Records, BodyCentredBox) {
    const Body body = new_body(1.0, 1.0);
    const Rect box = body.centred_box({2.0, 3.0});
    EXPECT_TRUE(box.equals(Rect{1.5f, 2.5f, 1.0f, 1.0f}));
}

TEST(Records, BodyCentredBoxNarrowsInputsFirst) {
    const Body body = new_body(0.3, 0.3);
    const Rect box = body.centred_box({0.1, 0.1});
    const float expected = static_cast<float>(static_cast<double>(0.1f) - static_cast<double>(0.3f) / 2.0);
    EXPECT_EQ(box.x, expected);
    EXPECT_EQ(box.w, 0.3f);
}

TEST(Records, PlayerHitboxIgnoresBodyScale) {
    Player player = start_player();
    player.body.scale = {5.0, 5.0};
    const Rect box = player.centred_hitbox();
    EXPECT_TRUE(box.equals(Rect{3.0f - 0.1f, 6.0f - 0.1f, 0.2f, 0.2f}));
    EXPECT_EQ(box.x, 2.9f);
    EXPECT_EQ(box.y, 5.9f);
}

TEST(Records, FactoriesSetDocumentedFields) {
    const Sprite s = new_sprite(7, 2.5, {0.5, 1.0});
    EXPECT_EQ(s.texture_index, 7u);
    EXPECT_EQ(s.z, 2.5);
    EXPECT_EQ(s.uv_scale_division, (Vec2{0.5, 1.0}));
    EXPECT_EQ(s.pos, (Vec2{0.0, 0.0}));
    EXPECT_EQ(s.player_dist, 0.0);

    const Body b = new_body(0.2, 0.4);
    EXPECT_TRUE(b.simulated);
    EXPECT_TRUE(b.collides);
    EXPECT_EQ(b.vel, (Vec2{0.0, 0.0}));
    EXPECT_EQ(b.acc, (Vec2{0.0, 0.0}));
    EXPECT_EQ(b.scale, (Vec2{0.2, 0.4}));
}

TEST(Records, GetSpriteRefreshesOnlyPosition) {
    EntityList entities;
    add_level_entities(entities);
    Entity &e = entities[1];
    e.sprite.player_dist = 4.25;
    e.pos = {8.5, 9.5};
    Sprite *s = e.get_sprite();
    EXPECT_EQ(s, &e.sprite);
    EXPECT_EQ(s->pos, (Vec2{8.5, 9.5}));
    EXPECT_EQ(s->texture_index, 3u);
    EXPECT_EQ(s->z, 0.0);
    EXPECT_EQ(s->uv_scale_division, (Vec2{0.5, 1.0}));
    EXPECT_EQ(s->player_dist, 4.25);
}

TEST(Records, WeaponsHaveNoAltfireAndCarryPaths) {
    EXPECT_FALSE(has_altfire(NONE));
    EXPECT_FALSE(has_altfire(PISTOL));
    EXPECT_STREQ(sprite_path(NONE), "assets/missing.png");
    EXPECT_STREQ(sprite_path(PISTOL), "assets/weapons/pistol.png");
}

TEST(Level, WallsAreRowZeroDiagonalAndOneCell) {
    std::vector<MapCell> map(MAP_CELLS, 0);
    build_level_walls(map.data());
    int walls = 0;
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        for (int x = 0; x < MAP_WIDTH; ++x) {
            const MapCell cell = map[y * MAP_WIDTH + x];
            const bool expected = y == 0 || x == y || (x == 1 && y == 5);
            EXPECT_EQ(cell, expected ? 3 : 0) << "cell (" << x << ", " << y << ")";
            walls += cell != 0;
        }
    }
    EXPECT_EQ(walls, 60);
    EXPECT_EQ(map[151], 3);
}

TEST(Level, StartValues) {
    const Player p = start_player();
    EXPECT_EQ(p.pos, (Vec2{3.0, 6.0}));
    EXPECT_EQ(p.camera_plane, (Vec2{0.0, 0.66}));
    EXPECT_EQ(p.dir, 3.1415927f);
    EXPECT_EQ(p.dir_vel, 0.0f);
    EXPECT_EQ(p.gun, NONE);
    EXPECT_EQ(p.body.scale, (Vec2{0.2, 0.2}));

    EntityList entities;
    add_level_entities(entities);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].type, INDESTRUCTIBLE_DECORATION);
    EXPECT_EQ(entities[0].pos, (Vec2{2.0, 3.0}));
    EXPECT_EQ(entities[0].sprite.texture_index, 2u);
    EXPECT_EQ(entities[1].type, PICKUP);
    EXPECT_EQ(entities[1].pos, (Vec2{5.0, 7.0}));
    EXPECT_EQ(entities[1].sprite.uv_scale_division, (Vec2{0.5, 1.0}));
    for (const Entity &e : entities) {
        EXPECT_EQ(e.body.scale, (Vec2{1.0, 1.0}));
        EXPECT_FALSE(e.dead);
    }
}

} // namespace
} // namespace gc
