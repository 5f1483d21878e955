// Firing the player's weapon. The pistol's shot is a hit scan along the view
// direction (World::ray_hits, with the World in core/records.h) whose outcome
// is one line on standard output; a hit changes nothing in the world.
#pragma once

#include "core/records.h"

namespace gc {

void player_attack(World &world, EntityList &ents, Player &player, bool altfired);

} // namespace gc
