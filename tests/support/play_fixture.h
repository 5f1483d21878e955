// Fixtures for the simulation tests: an empty 30 x 30 map with its World, a
// frame time of 1/60 s and an empty list of tested obstacles; or the start-up
// level in a game.
#pragma once

#include "core/assets.h"
#include "core/records.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/input.h"
#include "game/keys.h"
#include "game/level.h"
#include "sim/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace gc {

class PlayFixture : public ::testing::Test {
  protected:
    void wall(int x, int y) { map[static_cast<std::size_t>(y * MAP_WIDTH + x)] = 3; }
    void build_diagonal() {
        for (int i = 0; i < MAP_WIDTH; ++i) {
            wall(i, i);
        }
    }

    std::vector<MapCell> map = std::vector<MapCell>(MAP_CELLS, 0);
    World world{map.data(), {}};
    float frame_time = 1.0f / 60.0f;
    Obstacles tested;
};

// A game as the programs start it, without a picture and with an empty
// asset store.
inline void start_headless_game(Game &game) {
    start_game(game, {[] { return Assets{}; }, {}, false});
}

// The start-up level (its walls, its two entities and the start player) in a
// game without a picture, with the records of a frame.
class LevelFrameFixture : public ::testing::Test {
  protected:
    void SetUp() override { start_headless_game(game); }

    Game game;
    World &world = game.world;
    Player &player = game.player;
    EntityList &entities = game.entities;
    SpriteList &sprites = game.sprites;
    float frame_time = 1.0f / 60.0f;
    FrameOutput out;
};

// The input of a frame in which exactly `keys` (raylib key codes of the key
// table) are down, all of them pressed in this frame.
inline FrameInput keys_input(std::initializer_list<int> keys, float frame_time) {
    FrameInput input{};
    input.frame_time = frame_time;
    for (const int code : keys) {
        const GameKey *key = key_of_raylib_code(code);
        if (key == nullptr) {
            ADD_FAILURE() << "raylib key " << code << " is no key of the game";
            continue;
        }
        key_flag(*key, input.held, input.pressed) = true;
    }
    return input;
}

// Whether `value` is an element of `list`.
template <class T> bool list_contains(const std::vector<T> &list, const T &value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A living, colliding entity with a box of `scale` centred on `pos`.
inline Entity make_entity(EntityType type, Vec2 pos, Vec2 scale = {1.0, 1.0}) {
    return Entity{new_sprite(0, 0.0, {1.0, 1.0}), pos, type, new_body(scale.x, scale.y), false};
}

} // namespace gc
