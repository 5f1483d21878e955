#include "game/controls.h"

#include "sim/collision.h"
#include "sim/weapons.h"

namespace gc {

namespace {

constexpr double QUARTER_TURN = 1.5707963267948966;
constexpr float TURN_ACCELERATION = 1.5707964f;
constexpr double WALK_ACCELERATION = 50.0;
constexpr float TURN_DAMPING = 0.7f;

} // namespace

void update_player(World &world, EntityList &entities, Player &player, const FrameInput &input, Obstacles &tested) {
    const KeysHeld &held = input.held;
    Vec2 acc{0.0, 0.0};
    float turn_acc = 0.0f;

    if (held.w) {
        acc = angle_to_cart(player.dir);
    }
    if (held.s) {
        acc = -angle_to_cart(player.dir);
    }
    if (held.d) {
        if (held.left_alt) {
            acc = acc - rotate(angle_to_cart(player.dir), QUARTER_TURN);
        } else {
            turn_acc = turn_acc + TURN_ACCELERATION;
        }
    }
    if (held.a) {
        if (held.left_alt) {
            acc = acc - rotate(angle_to_cart(player.dir), -QUARTER_TURN);
        } else {
            turn_acc = turn_acc - TURN_ACCELERATION;
        }
    }

    // The shot leaves from where the player stood at the start of the frame.
    if (input.pressed.space) {
        player_attack(world, entities, player, false);
    }

    // Normalised so that walking diagonally is no faster than straight ahead.
    acc = normalize(acc) * WALK_ACCELERATION;
    const double dt = static_cast<double>(input.frame_time);
    player.body.vel = player.body.vel + acc * dt;
    player.pos = move_body(world.map, entities, player.pos, player.body, nullptr, dt, tested);
    player.body.vel = player.body.vel * VELOCITY_DAMPING;

    // dir_vel is a turn per frame: it is subtracted from dir without the frame time.
    const float turn_dt = input.frame_time;
    player.dir_vel = player.dir_vel + turn_acc * turn_dt;
    player.dir = player.dir - player.dir_vel;
    player.camera_plane = rotate(player.camera_plane, -static_cast<double>(player.dir_vel));
    player.dir_vel = player.dir_vel * TURN_DAMPING;
}

} // namespace gc
