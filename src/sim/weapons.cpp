#include "sim/weapons.h"

#include "core/diagnostics.h"
#include "core/raycast.h"

#include <cstdint>
#include <vector>

namespace gc {

namespace {

constexpr int PROBE_POINTS = 20;
constexpr double PROBE_SPACING = 0.05;

} // namespace

bool World::ray_hits(Vec2 og, Vec2 dir, const EntityList *ents) const {
    if (cast_ray(map, og, dir).hit) {
        return true;
    }
    // The occupied cells become the only solid cells of a scratch grid, so the
    // second cast stops at the first cell that may hold a body.
    std::vector<MapCell> temp_map = GC_ZEROED_BUFFER(MapCell, MAP_CELLS);
    for (const uint64_t index : occupied_cells) {
        // An index past the grid names no cell.
        if (index < static_cast<uint64_t>(MAP_CELLS)) {
            temp_map[index] = 1;
        }
    }
    const RaycastHit hit = cast_ray(temp_map.data(), og, dir);
    if (!hit.hit) {
        return false;
    }
    GC_CHECK(ents != nullptr);
    const Vec2 entry = og + dir * hit.dist;
    // Only the stretch from the entry point to 0.95 cells beyond it is probed.
    for (const Entity &entity : *ents) {
        const Rect box = entity.body.centred_box(entity.pos);
        Vec2 hit_pt = entry;
        for (int i = 0; i < PROBE_POINTS; ++i) {
            if (box.contains(hit_pt)) {
                return true;
            }
            hit_pt = hit_pt + dir * PROBE_SPACING;
        }
    }
    return false;
}

void player_attack(World &world, EntityList &ents, Player &player, bool altfired) {
    if ((altfired && !has_altfire(player.gun)) || player.gun == NONE) {
        return;
    }
    // No weapon defines an alternate-fire action yet.
    if (altfired) {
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
