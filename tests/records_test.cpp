/*
 * Checks bodies, sprites, the player and entities, and the level they start in. The record tests
 * compare boxes and fields with values worked out by hand, down to the float rounding, since
 * positions are doubles and boxes are floats. The level tests build the walls into a zeroed map
 * and look up the cells where the player and the entities stand, through the helpers level_map and
 * cell_under, so a start inside a wall or off the map fails.
 */
#include "core/records.h"

#include "game/level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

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
    // Position and size are narrowed to float, the subtraction runs in double, and the result is
    // narrowed again. With 0.1 and 0.3 left as doubles the result would be -0.05f, one float step
    // away from the value expected here.
    const float expected = static_cast<float>(static_cast<double>(0.1f) - static_cast<double>(0.3f) / 2.0);
    EXPECT_EQ(box.x, expected);
    EXPECT_EQ(box.w, 0.3f);
}

TEST(Records, PlayerHitboxIgnoresBodyScale) {
    Player player = start_player();
    // Were the scale used, the box would start at 3 - 2.5 = 0.5 and not at 2.9.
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
    // A fresh sprite has a player_dist of 0, so a call that rebuilt the sprite instead of updating
    // it would show.
    e.sprite.player_dist = 4.25;
    e.sprite.z = -1.5;
    e.pos = {8.5, 9.5};
    const Sprite before = e.sprite;
    Sprite *s = e.get_sprite();
    EXPECT_EQ(s, &e.sprite);
    EXPECT_EQ(s->pos, (Vec2{8.5, 9.5}));
    EXPECT_EQ(s->texture_index, before.texture_index);
    EXPECT_EQ(s->z, before.z);
    EXPECT_EQ(s->uv_scale_division, before.uv_scale_division);
    EXPECT_EQ(s->player_dist, before.player_dist);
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
    // 30 cells in row 0 and 30 on the diagonal share (0, 0), which leaves 59, and (1, 5) makes 60;
    // its index is 5 * 30 + 1 = 151.
    EXPECT_EQ(walls, 60);
    EXPECT_EQ(map[151], 3);
}

// The map cell under `p`, or -1 off the map.
MapCell cell_under(const std::vector<MapCell> &map, Vec2 p) {
    // floor, as a cast alone truncates towards 0: x = -0.5 would land in column 0 and pass for on
    // the map.
    const int x = static_cast<int>(std::floor(p.x));
    const int y = static_cast<int>(std::floor(p.y));
    return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT ? map[y * MAP_WIDTH + x] : -1;
}

std::vector<MapCell> level_map() {
    std::vector<MapCell> map(MAP_CELLS, 0);
    build_level_walls(map.data());
    return map;
}

TEST(Level, ThePlayerStartsUnarmedAtRestClearOfTheWalls) {
    const std::vector<MapCell> map = level_map();
    const Player p = start_player();
    const Rect hitbox = p.centred_hitbox();
    for (const RectCorner corner : {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT}) {
        // The corners are enough as the box is narrower than a cell: 2.9 to 3.1 by 5.9 to 6.1
        // touches just the cells (2, 5), (3, 5), (2, 6) and (3, 6).
        EXPECT_EQ(cell_under(map, hitbox.corner(corner)), 0) << "corner " << corner;
    }
    // Looking along -x, with a camera plane across the view: one along it
    // would project nothing.
    EXPECT_EQ(p.dir, std::numbers::pi_v<float>);
    EXPECT_NEAR(dot(angle_to_cart(p.dir), p.camera_plane), 0.0, 1e-6);
    // A plane of length 0 would pass the dot product above as well.
    EXPECT_GT(length(p.camera_plane), 0.0);
    EXPECT_EQ(p.dir_vel, 0.0f);
    EXPECT_EQ(p.body.vel, (Vec2{0.0, 0.0}));
    EXPECT_EQ(p.gun, NONE);
}

TEST(Level, EntitiesStartOnOpenCellsAndThePickupOutOfReach) {
    const std::vector<MapCell> map = level_map();
    const Player player = start_player();
    EntityList entities;
    add_level_entities(entities);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].type, INDESTRUCTIBLE_DECORATION);
    EXPECT_EQ(entities[1].type, PICKUP);
    for (const Entity &e : entities) {
        EXPECT_EQ(cell_under(map, e.pos), 0) << "entity of type " << e.type;
        EXPECT_FALSE(e.dead);
    }
    // Else the first frame would hand the player the pistol.
    EXPECT_FALSE(entities[1].body.centred_box(entities[1].pos).contains_rect(player.centred_hitbox()));
}

} // namespace
} // namespace gc
