// The software renderer's three passes, which fill the 800 x 450 pixel buffer
// each frame in this order: floor and ceiling, walls, sprites. Pixel (x, y) is
// entry y * 800 + x; the horizon is row 225. The depth buffer holds, per
// column, the distance along the view direction of the wall drawn there, or
// DEPTH_RESET where none was. Colour arithmetic is single precision, geometry
// double precision, exactly where each pass says. An image without pixels is
// never read (what it would have drawn keeps its colour); a value that would
// leave the int range saturates, so no camera, position or texture size makes
// a pass read outside an image or run into undefined behaviour.
//
// Each pass lives in its own file (floors.cpp, walls.cpp, sprites.cpp); the
// ray caster the walls use is raycast.h, the fog they all apply fog.h.
#pragma once

#include "core/assets.h"
#include "core/records.h"

#include <cfloat>

namespace gc {

inline constexpr int VIEW_WIDTH = 800;
inline constexpr int VIEW_HEIGHT = 450;
inline constexpr int VIEW_PIXELS = VIEW_WIDTH * VIEW_HEIGHT;
inline constexpr Colour BACKGROUND{24, 24, 24, 255};
inline constexpr double DEPTH_RESET = DBL_MAX;

// Sets all 360000 pixels of the view to one colour.
void fill_view(Colour *pixels, Colour colour);

// Textured, fogged floor and ceiling with the white horizon band; writes every
// pixel except those whose texture has no pixels. The floor plane is endless,
// so the map plays no part. The ceiling samples the floor's texel position,
// masked again by the ceiling texture's own size.
void raycast_floors(const Player &player, const Assets &assets, Colour *pixels);
// Whether raycast_floors with these assets writes every pixel (its textures
// all have pixels), so a fill of the view before it would be overwritten.
bool floors_cover_view(const Assets &assets);
// One stripe per column; writes the depth of every column that hits a wall.
void raycast_walls(const Player &player, const MapCell *map, const Assets &assets, Colour *pixels, double *z_buffer);
// Depth-sorted billboards, clipped against z_buffer. Writes each sprite's
// player_dist and leaves the list sorted far to near.
void render_sprites(const Player &player, SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer);

} // namespace gc
