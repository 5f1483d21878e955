/*
 * Runs entity behaviour in two passes over the list. The first lets living entities act, and
 * followers there change only their velocity; the second turns that velocity into a position
 * through move_body, then damps it. Neither pass adds or removes entries: a collected pickup is
 * only marked dead.
 */
#include "sim/entities.h"

#include "core/diagnostics.h"
#include "sim/collision.h"

#include <cmath>
#include <cstddef>

namespace gc {

namespace {

// One full bob lasts 2 pi x 20, about 126 frames.
constexpr double BOB_FRAMES_PER_RADIAN = 20.0;
constexpr double BOB_AMPLITUDE = 100.0;
// A follower 3 cells away gains 3 x 1/60 x 10 = 0.5 cells per second in a 60th of a second.
constexpr double FOLLOW_GAIN = 10.0;

void update_pickup(Entity &pickup, Player &player, uint64_t time) {
    // The resolver skips bodies that do not collide, so clearing this keeps a pickup from blocking
    // anyone.
    if (pickup.body.collides || pickup.body.simulated) {
        pickup.body.collides = false;
        pickup.body.simulated = false;
    }
    // Tied to the frame count, not to elapsed seconds.
    pickup.sprite.z = std::sin(static_cast<double>(time) / BOB_FRAMES_PER_RADIAN) * BOB_AMPLITUDE;
    if (pickup.body.centred_box(pickup.pos).contains_rect(player.centred_hitbox())) {
        // Dead entities are skipped by update_entities, so the gun is given once.
        pickup.dead = true;
        player.gun = PISTOL;
        say_line("TODO: implement picking up items.");
    }
}

void update_follower(Entity &follower, const Player &player, float frame_time) {
    const Vec2 to_player = player.pos - follower.pos;
    const double f = static_cast<double>(frame_time);
    // Proportional to the distance, with no speed limit.
    follower.body.vel = follower.body.vel + (to_player * f) * FOLLOW_GAIN;
}

} // namespace

void update_entities(EntityList &entities, Player &player, float frame_time, uint64_t time) {
    const std::size_t count = entities.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entity &entity = entities[i];
        if (entity.dead) {
            continue;
        }
        switch (entity.type) {
        case INDESTRUCTIBLE_DECORATION:
            break;
        case PICKUP:
            update_pickup(entity, player, time);
            break;
        case FOLLOWER:
            update_follower(entity, player, frame_time);
            break;
        default:
            say_line("WARNING: ENTITY TYPE NOT IMPLEMENTED: %d", static_cast<int>(entity.type));
            break;
        }
    }
}

void move_followers(const MapCell *map, EntityList &entities, float frame_time, Obstacles &tested) {
    const std::size_t count = entities.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entity &entity = entities[i];
        // Dead or alive: a dead follower drifts on its remaining velocity.
        if (entity.type != FOLLOWER) {
            continue;
        }
        // One at a time, so later followers collide with where earlier ones just went.
        entity.pos =
            move_body(map, entities, entity.pos, entity.body, &entity, static_cast<double>(frame_time), tested);
        // Damped after the move, so the step used the full velocity; applied once per call,
        // whatever frame_time is.
        entity.body.vel = entity.body.vel * VELOCITY_DAMPING;
    }
}

} // namespace gc
