// The player's controls, run once per frame after drawing: W/S walk, A/D turn
// (or strafe while left Alt is held), Space fires. Walking and turning are
// velocity based with per-frame damping.
#pragma once

#include "draw_list.h"
#include "input.h"
#include "records.h"

namespace gc {

// Fires on a press of Space, then moves the player through the collision
// resolver (its obstacles listed in `debug`), damps its velocity and turns it.
void update_player(World &world, EntityList &entities, Player &player, const FrameInput &input, DrawList &debug);

} // namespace gc
