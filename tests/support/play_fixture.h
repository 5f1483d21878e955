// Fixtures for the simulation tests: an empty 30 x 30 map with its World, a
// frame time of 1/60 s, an empty debug draw list and the game's globals back
// at their start values; or the start-up level with the records of a frame.
#pragma once

#include "assets.h"
#include "draw_list.h"
#include "frame.h"
#include "input.h"
#include "level.h"
#include "records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace gc {

// The game's three globals back at their start-up values.
inline void reset_globals() {
    time = 0;
    draw_minimap = false;
    draw_floor_and_ceiling = true;
}

class PlayFixture : public ::testing::Test {
  protected:
    void SetUp() override { reset_globals(); }

    void wall(int x, int y) { map[static_cast<std::size_t>(y * MAP_WIDTH + x)] = 3; }
    void build_diagonal() {
        for (int i = 0; i < MAP_WIDTH; ++i) {
            wall(i, i);
        }
    }

    std::vector<MapCell> map = std::vector<MapCell>(MAP_CELLS, 0);
    World world{map.data(), {}};
    float frame_time = 1.0f / 60.0f;
    DrawList debug;
};

// The start-up level, its walls, its two entities and the start player, lent
// to frames without a picture as main lends its own.
class LevelFrameFixture : public PlayFixture {
  protected:
    void SetUp() override {
        PlayFixture::SetUp();
        build_level_walls(world.map);
        add_level_entities(entities);
    }

    EntityList entities;
    Player player = start_player();
    SpriteList sprites;
    Assets assets;
    const FrameState state{&world, &player, &entities, &sprites, &assets, nullptr, nullptr};
    FrameOutput out;
};

// The input of a frame in which exactly `keys` (raylib key codes) are down,
// all of them pressed in this frame.
inline FrameInput keys_input(std::initializer_list<int> keys, float frame_time) {
    FrameInput input{};
    input.frame_time = frame_time;
    for (const int key : keys) {
        input.held.w |= key == KEY_CODE_W;
        input.held.s |= key == KEY_CODE_S;
        input.held.a |= key == KEY_CODE_A;
        input.held.d |= key == KEY_CODE_D;
        input.held.left_alt |= key == KEY_CODE_LEFT_ALT;
        input.pressed.space |= key == KEY_CODE_SPACE;
        input.pressed.right_alt |= key == KEY_CODE_RIGHT_ALT;
    }
    return input;
}

// A living, colliding entity with a box of `scale` centred on `pos`.
inline Entity make_entity(EntityType type, Vec2 pos, Vec2 scale = {1.0, 1.0}) {
    return Entity{new_sprite(0, 0.0, {1.0, 1.0}), pos, type, new_body(scale.x, scale.y), false};
}

} // namespace gc
