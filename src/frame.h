// The steps of one frame that main() runs between its raylib calls: the
// sprite list rebuilt from the living entities, the 3-D view computed into the
// pixel buffer, and the simulation run after drawing has ended.
#pragma once

#include "assets.h"
#include "records.h"

namespace gc {

// Empties the list (releasing its storage) and appends the sprite of every
// living entity, in list order, with its position refreshed.
void rebuild_sprite_list(EntityList &entities, SpriteList &sprites);
// Background, floor and ceiling (while draw_floor_and_ceiling is set), depth
// reset, walls, sprites.
void render_view(const World &world, const Player &player, const Assets &assets, SpriteList &sprites, Colour *pixels,
                 double *z_buffer);
// The minimap key, the player's controls, entity behaviour, follower
// movement and the occupied-cell index, in that order.
void step_simulation(World &world, EntityList &entities, Player &player);

} // namespace gc
