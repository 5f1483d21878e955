// A fixture for the simulation tests: an empty 30 x 30 map with its World, the
// raylib double reset (no keys, frame time 1/60 s, no drawing recorded) and the
// game's globals back at their start values.
#pragma once

#include "raylib_double.h"
#include "records.h"

#include <gtest/gtest.h>

#include <vector>

namespace gc {

class PlayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        raylib_double::reset();
        time = 0;
        draw_minimap = false;
        draw_floor_and_ceiling = true;
    }

    void wall(int x, int y) { map[static_cast<std::size_t>(y * MAP_WIDTH + x)] = 3; }

    std::vector<MapCell> map = std::vector<MapCell>(MAP_CELLS, 0);
    World world{map.data(), {}};
};

// A living, colliding entity with a box of `scale` centred on `pos`.
inline Entity make_entity(EntityType type, Vec2 pos, Vec2 scale = {1.0, 1.0}) {
    return Entity{new_sprite(0, 0.0, {1.0, 1.0}), pos, type, new_body(scale.x, scale.y), false};
}

} // namespace gc
