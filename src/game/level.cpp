/*
 * Supplies the level's fixed starting state in separate parts: none of these functions reads what
 * another one wrote.
 */
#include "game/level.h"

namespace gc {

void build_level_walls(MapCell *map) {
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        for (int x = 0; x < MAP_WIDTH; ++x) {
            // Cell (0, 0) fails the first test but passes the second, so row 0 is filled without a
            // gap.
            if ((y == 0 && x != 0) || x == y) {
                map[y * MAP_WIDTH + x] = 3;
            }
        }
    }
    map[5 * MAP_WIDTH + 1] = 3;
}

Player start_player() { return Player{{3.0, 6.0}, new_body(0.2, 0.2), {0.0, 0.66}, 3.1415927f, 0.0f, NONE}; }

void add_level_entities(EntityList &entities) {
    entities.push_back(
        Entity{new_sprite(2, 0.0, {1.0, 1.0}), {2.0, 3.0}, INDESTRUCTIBLE_DECORATION, new_body(1.0, 1.0), false});
    entities.push_back(Entity{new_sprite(3, 0.0, {0.5, 1.0}), {5.0, 7.0}, PICKUP, new_body(1.0, 1.0), false});
}

} // namespace gc
