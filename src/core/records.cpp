#include "core/records.h"

#include "core/diagnostics.h"
#include "core/raycast.h"

#include <cstdint>
#include <vector>

namespace gc {

namespace {

constexpr int PROBE_POINTS = 20;
constexpr double PROBE_SPACING = 0.05;

} // namespace

Rect Body::centred_box(Vec2 pos) const {
    const float px = static_cast<float>(pos.x);
    const float py = static_cast<float>(pos.y);
    const float sx = static_cast<float>(scale.x);
    const float sy = static_cast<float>(scale.y);
    const double left = static_cast<double>(px) - static_cast<double>(sx) / 2.0;
    const double top = static_cast<double>(py) - static_cast<double>(sy) / 2.0;
    return {static_cast<float>(left), static_cast<float>(top), sx, sy};
}

Sprite *Entity::get_sprite() {
    sprite.pos = pos;
    return &sprite;
}

Rect Player::centred_hitbox() const {
    return {static_cast<float>(pos.x) - 0.1f, static_cast<float>(pos.y) - 0.1f, 0.2f, 0.2f};
}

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

Sprite new_sprite(uint64_t texture_index, double z, Vec2 uv_scale_division) {
    return {texture_index, uv_scale_division, z, {0.0, 0.0}, 0.0};
}

Body new_body(double w, double h) { return {true, true, {0.0, 0.0}, {0.0, 0.0}, {w, h}}; }

} // namespace gc
