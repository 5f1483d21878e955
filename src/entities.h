// Entity behaviour: decorations do nothing, a pickup bobs and gives the pistol
// when the player touches it, followers accelerate towards the player and then
// move with collision.
#pragma once

#include "records.h"

namespace gc {

// Gives every living entity the behaviour of its type, in list order.
void update_entities(EntityList &entities, Player &player);
// Moves every follower, dead or alive, through the collision resolver and damps its velocity.
void move_followers(const MapCell *map, EntityList &entities);

} // namespace gc
