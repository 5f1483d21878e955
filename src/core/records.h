// The records every subsystem passes around: the level map and the World that
// holds it (with its hit scan), bodies, sprites, entities, the player, the
// weapon kinds and the growable lists. The game's switches and frame counter
// are fields of its Game record (game/game.h).
// Positions, directions and velocities are doubles (Vec2); rectangles are
// floats; the player's view angle and turning speed are floats. All records
// are plain values.
#pragma once

#include "core/geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gc {

// 0 is open floor, above 0 a wall whose value picks how it is drawn; negative
// values count as open floor everywhere.
using MapCell = int16_t;

inline constexpr int MAP_WIDTH = 30;
inline constexpr int MAP_HEIGHT = 30;
inline constexpr int MAP_CELLS = MAP_WIDTH * MAP_HEIGHT; // cell (x, y) at y * 30 + x
inline constexpr Rect MAP_RECT{0.0f, 0.0f, 30.0f, 30.0f};

// One pixel of the 800 x 450 view, the byte layout of a 32-bit RGBA texture.
struct Colour {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};
constexpr bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The player's gun; what each kind carries and does is the weapons' (sim/weapons.h).
enum Weapon : int32_t { NONE = 0, PISTOL = 1 };

// Stored as a 32-bit int; values outside the three kinds are possible and
// get a warning from the entity update.
enum EntityType : int32_t { INDESTRUCTIBLE_DECORATION = 0, PICKUP = 1, FOLLOWER = 2 };

struct Sprite {
    uint64_t texture_index;
    Vec2 uv_scale_division; // divides the drawn width (x) and height (y); 0 leaves an axis unscaled
    double z;               // vertical screen offset at depth 1, positive moves down
    Vec2 pos;               // copied from the owning entity by Entity::get_sprite
    // The record's field for the distance to the player, which the factories
    // set to zero. The renderer changes no game record, so it keeps the
    // distances it sorts by in its own storage; nothing else reads this one.
    double player_dist;
};

struct Body {
    // Set by new_body, cleared with `collides` when a pickup is first updated,
    // and read by nothing. It stays, as `acc` does, because the body record's
    // fields are fixed, in this order, as the game defines a body.
    bool simulated;
    bool collides; // other bodies are stopped by this one
    Vec2 vel;      // map units per second
    // Zero from new_body and read by nothing: the controls and the followers
    // change `vel` directly.
    Vec2 acc;
    Vec2 scale; // width and height of the box in map units

    // The body's box centred on `pos`, built from float-narrowed inputs.
    Rect centred_box(Vec2 pos) const;
};

struct Entity {
    Sprite sprite;
    Vec2 pos; // centre of the entity
    EntityType type;
    Body body;
    bool dead;

    // Copies pos into the sprite and answers the sprite's address.
    Sprite *get_sprite();
};

struct Player {
    Vec2 pos;
    Body body;
    Vec2 camera_plane; // perpendicular to the view; its length sets the view's width
    float dir;         // view angle
    float dir_vel;     // radians per frame
    Weapon gun;

    // A fixed 0.2 x 0.2 square centred on pos, computed in float, whatever body.scale says.
    Rect centred_hitbox() const;
};

// Per-frame velocity factor of every moving body, not scaled by the frame
// time: the float 0.9 widened to double (0.8999999761581421), not the double 0.9.
inline constexpr double VELOCITY_DAMPING = static_cast<double>(0.9f);

using EntityList = std::vector<Entity>;
using SpriteList = std::vector<Sprite *>; // points into an EntityList's storage
using IndexList = std::vector<uint64_t>;

struct World {
    MapCell *map; // MAP_CELLS cells, owned by the Game (game/game.h)
    IndexList occupied_cells;

    // The pistol's hit scan: true when the ray from og along the unit vector
    // dir meets a wall, or an entity box in the first occupied cell it enters.
    bool ray_hits(Vec2 og, Vec2 dir, const EntityList *ents) const;
};

Sprite new_sprite(uint64_t texture_index, double z, Vec2 uv_scale_division);
Body new_body(double w, double h);

} // namespace gc
