// The software renderer: the grid ray caster and the three passes that fill
// the 800 x 450 pixel buffer each frame (floor and ceiling, walls, sprites).
// Pixel (x, y) is entry y * 800 + x; the horizon is row 225. The depth buffer
// holds, per column, the distance along the view direction of the wall drawn
// there, or DEPTH_RESET where none was. Colour arithmetic is single precision,
// geometry double precision, exactly where each pass says.
#pragma once

#include "assets.h"
#include "records.h"

#include <cfloat>
#include <cstdint>

namespace gc {

inline constexpr int VIEW_WIDTH = 800;
inline constexpr int VIEW_HEIGHT = 450;
inline constexpr int VIEW_PIXELS = VIEW_WIDTH * VIEW_HEIGHT;
inline constexpr Colour BACKGROUND{24, 24, 24, 255};
inline constexpr double DEPTH_RESET = DBL_MAX;

struct RaycastHit {
    double dist;  // ray parameter where the ray enters the hit cell
    int32_t side; // 0: entered across a vertical grid line, 1: across a horizontal one
    IntPair map_pos;
    bool hit;
};

// Marches from og along dir (any length) cell by cell through the 30 x 30 map
// until it enters a cell above 0, for at most 51 steps or until an entry
// distance exceeds 45. A miss answers the all-zero record.
RaycastHit cast_ray(const MapCell *map, Vec2 og, Vec2 dir);

// Which world texture floors cell (x, y): 1 when both coordinates are even
// (negative ones included), else 0.
int32_t floor_texture_index(int32_t cell_x, int32_t cell_y);

// The textures of the floor pass: floor[i] floors the cells whose
// floor_texture_index is i; the ceiling has one texture everywhere.
struct FloorTextures {
    const Image *floor[2];
    const Image *ceiling;
};

// Textured, fogged floor and ceiling with the white horizon band; writes every
// pixel except those whose texture has no pixels. The map is not read: the
// floor plane is endless.
void raycast_floors(const Player &player, const MapCell *map, const Assets &assets, Colour *pixels);
// The same pass with its textures given: world textures 0 and 1 are the
// floor, world texture 0 the ceiling.
void raycast_floors(const Player &player, const FloorTextures &textures, Colour *pixels);
// One stripe per column; writes the depth of every column that hits a wall.
void raycast_walls(const Player &player, const MapCell *map, const Assets &assets, Colour *pixels, double *z_buffer);
// Depth-sorted billboards, clipped against z_buffer. Writes each sprite's
// player_dist and leaves the list sorted far to near.
void render_sprites(const Player &player, SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer);

} // namespace gc
