/*
 * Turns an attack into at most one printed line: a guard drops attacks that cannot fire, the
 * pistol casts its ray, and another kind reports its sprite path.
 */
#include "sim/weapons.h"

#include "core/diagnostics.h"

namespace gc {

const char *sprite_path(Weapon weapon) {
    switch (weapon) {
    case NONE:
        return "assets/missing.png";
    case PISTOL:
        return "assets/weapons/pistol.png";
    }
    // Reached by values matching no case, as the switch has no default.
    return "assets/missing.png";
}

bool has_altfire(Weapon) { return false; }

void player_attack(World &world, EntityList &ents, Player &player, bool altfired) {
    if ((altfired && !has_altfire(player.gun)) || player.gun == NONE) {
        return;
    }
    if (player.gun == PISTOL) {
        if (world.ray_hits(player.pos, angle_to_cart(player.dir), &ents)) {
            say_line("Raycast hits");
        } else {
            say_line("Raycast MISSES");
        }
        return;
    }
    say_line("ERROR: attempt to fire weapon that has not yet been implemented. (Sprite: %s)", sprite_path(player.gun));
}

} // namespace gc
