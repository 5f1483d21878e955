// The software renderer: the grid ray caster and the three passes that fill
// the 800 x 450 pixel buffer each frame (floor and ceiling, walls, sprites).
// Pixel (x, y) is entry y * 800 + x; the horizon is row 225. The depth buffer
// holds, per column, the distance along the view direction of the wall drawn
// there, or DEPTH_RESET where none was. Colour arithmetic is single precision,
// geometry double precision, exactly where each pass says. An image without
// pixels is never read (what it would have drawn keeps its colour); a value
// that would leave the int range saturates, so no camera, position or texture
// size makes a pass read outside an image or run into undefined behaviour.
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

// Sets all 360000 pixels of the view to one colour.
void fill_view(Colour *pixels, Colour colour);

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

// For one axis of a floor row, x_0 = start and x_{k+1} = x_k + step summed in
// double precision for k < 800, the code of each point for a floor texture
// 2^size_log2 texels long: the texel coordinate in the low size_log2 bits
// and the parity of the cell in the bit above. Every |x_k| must stay below
// 2^29. The floor pass uses it for power-of-two textures.
void floor_axis_codes(double start, double step, int size_log2, uint32_t *codes);

// The textures of the floor pass: floor[i] floors the cells whose
// floor_texture_index is i; the ceiling has one texture everywhere.
struct FloorTextures {
    const Image *floor[2];
    const Image *ceiling;
};

// Textured, fogged floor and ceiling with the white horizon band; writes every
// pixel except those whose texture has no pixels. The map is not read: the
// floor plane is endless. The ceiling samples the floor's texel position,
// masked again by the ceiling texture's own size.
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
