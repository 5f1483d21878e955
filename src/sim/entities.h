// Entity behaviour: decorations do nothing, a pickup bobs and gives the pistol
// when the player touches it, followers accelerate towards the player and then
// move with collision.
#pragma once

#include "core/records.h"
#include "sim/collision.h"

#include <cstdint>

namespace gc {

// Gives every living entity the behaviour of its type, in list order;
// followers accelerate over frame_time seconds, and a pickup bobs with the
// frame counter `time` (the frames started, 1 during the first).
void update_entities(EntityList &entities, Player &player, float frame_time, uint64_t time);
// Moves every follower, dead or alive, by frame_time seconds through the
// collision resolver (its obstacles appended to `tested`) and damps its velocity.
void move_followers(const MapCell *map, EntityList &entities, float frame_time, Obstacles &tested);

} // namespace gc
