// The player's controls, run once per frame after drawing: W/S walk, A/D turn
// (or strafe while left Alt is held), Space fires. Walking and turning are
// velocity based with per-frame damping.
#pragma once

#include "core/records.h"
#include "game/input.h"
#include "sim/collision.h"

namespace gc {

// Fires on a press of Space, then moves the player through the collision
// resolver (its obstacles appended to `tested`), damps its velocity and turns it.
void update_player(World &world, EntityList &entities, Player &player, const FrameInput &input, Obstacles &tested);

} // namespace gc
