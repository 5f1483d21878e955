// The weapon kinds' own data and firing the player's weapon. The pistol's
// shot is a hit scan along the view direction (World::ray_hits, with the
// World in core/records.h) whose outcome is one line on standard output; a
// hit changes nothing in the world.
#pragma once

#include "core/records.h"

namespace gc {

// The image path each weapon kind carries; a kind the game does not know
// carries the missing image's.
const char *sprite_path(Weapon weapon);
// No weapon kind has an alternate fire.
bool has_altfire(Weapon weapon);

// Fires the player's gun (its alternate fire with `altfired`); nothing
// happens without a gun or without that fire.
void player_attack(World &world, EntityList &ents, Player &player, bool altfired);

} // namespace gc
