#include "core/records.h"

namespace gc {

uint64_t time = 0;
bool draw_minimap = false;
bool draw_floor_and_ceiling = true;

const char *sprite_path(Weapon weapon) {
    switch (weapon) {
    case NONE:
        return "assets/missing.png";
    case PISTOL:
        return "assets/weapons/pistol.png";
    }
    return "assets/missing.png";
}

bool has_altfire(Weapon) { return false; }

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

Sprite new_sprite(uint64_t texture_index, double z, Vec2 uv_scale_division) {
    return {texture_index, uv_scale_division, z, {0.0, 0.0}, 0.0};
}

Body new_body(double w, double h) { return {true, true, {0.0, 0.0}, {0.0, 0.0}, {w, h}}; }

} // namespace gc
