#include "sim/collision.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace gc {

namespace {

constexpr std::size_t WALL_SLOTS = 9;
constexpr std::size_t ENTITY_SLOTS = 10;

// Every body, the player's or an entity's, collides as this fixed square,
// whatever its scale says.
Rect hitbox_at(double x, double y) { return {static_cast<float>(x - 0.1), static_cast<float>(y - 0.1), 0.2f, 0.2f}; }

bool inside_map_bounds(Vec2 p) { return 0.0 <= p.x && p.x <= MAP_WIDTH && 0.0 <= p.y && p.y <= MAP_HEIGHT; }

} // namespace

Vec2 process_body_collisions(const MapCell *map, const EntityList &entities, Vec2 pos, Body body, const Entity *self,
                             double frame_time, Obstacles &tested) {
    const double f = frame_time;
    const Vec2 next_pos = pos + body.vel * f;
    // Off the map nothing is gathered or tested: the body flies freely. NaN fails too.
    if (!inside_map_bounds(next_pos)) {
        return next_pos;
    }

    // The position itself is not bounded by the test above (a huge step can
    // come back onto the map); saturating keeps the answer, as a coordinate
    // beyond the int range has no neighbour cell on the map either. The
    // neighbours are counted in 64 bits, past the saturated ends.
    const int64_t mx = truncate_saturated(pos.x);
    const int64_t my = truncate_saturated(pos.y);
    std::array<Rect, WALL_SLOTS + ENTITY_SLOTS> rects{};
    for (int dy = -1; dy <= 1; ++dy) {
        const int64_t cy = my + dy;
        if (cy < 0 || cy >= MAP_HEIGHT) {
            continue;
        }
        for (int dx = -1; dx <= 1; ++dx) {
            const int64_t cx = mx + dx;
            if (cx < 0 || cx >= MAP_WIDTH) {
                continue;
            }
            if (map[cy * MAP_WIDTH + cx] > 0) {
                rects[static_cast<std::size_t>((dy + 1) * 3 + (dx + 1))] =
                    Rect{static_cast<float>(cx), static_cast<float>(cy), 1.0f, 1.0f};
            }
        }
    }
    for (std::size_t k = 0; k < ENTITY_SLOTS && k < entities.size(); ++k) {
        const Entity &other = entities[k];
        if (other.body.collides && !other.dead && &other != self) {
            rects[WALL_SLOTS + k] = other.body.centred_box(other.pos);
        }
    }

    const double next_x = pos.x + body.vel.x * f;
    const double next_y = pos.y + body.vel.y * f;
    const Rect x_hitbox = hitbox_at(next_x, pos.y);
    const Rect y_hitbox = hitbox_at(pos.x, next_y);
    bool can_advance_x = true;
    bool can_advance_y = true;
    for (const Rect &r : rects) {
        // A width of exactly 0 marks an empty slot, also for an entity box.
        if (r.w == 0.0f) {
            continue;
        }
        tested.push_back(r);
        if (r.contains_rect(x_hitbox)) {
            can_advance_x = false;
        }
        if (r.contains_rect(y_hitbox)) {
            can_advance_y = false;
        }
    }

    Vec2 final_pos = pos;
    if (can_advance_x) {
        final_pos.x = next_x;
    }
    if (can_advance_y) {
        final_pos.y = next_y;
    }
    return final_pos;
}

int sub_step_count(Vec2 velocity, double frame_time) {
    const auto longest_step = [&](int n) {
        const double step = frame_time / n;
        const double x = std::fabs(velocity.x * step);
        const double y = std::fabs(velocity.y * step);
        // Not fmax, which passes over a NaN: a NaN on either axis makes the
        // move not finite.
        return x > y || std::isnan(x) ? x : y;
    };
    const double whole = longest_step(1);
    if (!std::isfinite(whole) || whole <= MAX_STEP_CELLS) {
        return 1;
    }
    if (whole >= MAX_STEP_CELLS * MAX_SUB_STEPS) {
        return MAX_SUB_STEPS;
    }
    // The estimate may be one off either way once frame_time / n is rounded.
    int n = static_cast<int>(std::ceil(whole / MAX_STEP_CELLS));
    while (n < MAX_SUB_STEPS && longest_step(n) > MAX_STEP_CELLS) {
        ++n;
    }
    while (n > 1 && longest_step(n - 1) <= MAX_STEP_CELLS) {
        --n;
    }
    return n;
}

Vec2 move_body(const MapCell *map, const EntityList &entities, Vec2 pos, Body body, const Entity *self,
               double frame_time, Obstacles &tested) {
    const int n = sub_step_count(body.vel, frame_time);
    // With one step, frame_time / 1 is frame_time itself: the single call of old.
    const double step = frame_time / n;
    for (int i = 0; i < n; ++i) {
        pos = process_body_collisions(map, entities, pos, body, self, step, tested);
    }
    return pos;
}

} // namespace gc
