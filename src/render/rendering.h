// The software renderer's three passes, which fill the 800 x 450 pixel buffer
// each frame: the walls are cast first, the floor and ceiling are shaded only
// where the walls leave the view open, then the walls and the sprites are
// drawn. The picture is the one of the floor and ceiling drawn in full and
// the walls and sprites over them. Pixel (x, y) is
// entry y * 800 + x; the horizon is row 225. The depth buffer holds, per
// column, the distance along the view direction of the wall drawn there, or
// DEPTH_RESET where none was. Colour arithmetic is single precision, geometry
// double precision, exactly where each pass says. An image without pixels is
// never read (what it would have drawn keeps its colour); a value that would
// leave the int range saturates, so no camera, position or texture size makes
// a pass read outside an image or run into undefined behaviour.
//
// The passes read the game's records and change none of them: what they
// work out for themselves (the sprites' distances and order) lives in the
// renderer's own records, which the caller keeps.
//
// Each pass lives in its own file (floors.cpp, walls.cpp, sprites.cpp), the
// walls' casting in wall_casting.cpp; the ray caster the walls use is
// raycast.h, the fog they all apply fog.h.
#pragma once

#include "core/assets.h"
#include "core/records.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace gc {

inline constexpr int VIEW_WIDTH = 800;
inline constexpr int VIEW_HEIGHT = 450;
inline constexpr int VIEW_PIXELS = VIEW_WIDTH * VIEW_HEIGHT;
inline constexpr Colour BACKGROUND{24, 24, 24, 255};
inline constexpr double DEPTH_RESET = DBL_MAX;

// The instructions the passes run on: the build's baseline (every machine
// and the browser), AVX2 or AVX-512 (F, BW and VBMI), which the processor is
// asked for at run time. Every path draws the same picture, and the tests
// compare each one the processor has with the reference.
enum class Instructions { BASELINE, AVX2, AVX512 };

// "baseline", "avx2" or "avx512", as GRIDCASTER_INSTRUCTIONS names them.
const char *instructions_name(Instructions instructions);
// Whether this processor (and this build) can run them.
bool has_instructions(Instructions instructions);
// Every path this processor has, the baseline first.
std::vector<Instructions> available_instructions();
// The fastest path this processor has.
Instructions best_instructions();
// The path a value of GRIDCASTER_INSTRUCTIONS asks for: null or empty asks
// for the fastest. False, with `error` saying why, for a name that is not one
// of the paths or a path this processor lacks.
bool parse_instructions_choice(const char *value, Instructions &chosen, std::string &error);
// GRIDCASTER_INSTRUCTIONS read as above, once; the programs call it before
// they start and refuse a choice it answers false for.
bool check_instructions_choice(std::string &error);
// The path the passes run on unless told otherwise: the one
// GRIDCASTER_INSTRUCTIONS chose, else the fastest.
Instructions chosen_instructions();
// The path asked for where the processor has it, else the fastest below it.
Instructions usable(Instructions requested);

// Sets all 360000 pixels of the view to one colour.
void fill_view(Colour *pixels, Colour colour);

// What the three passes derive from the player's pose, worked out once a
// view: the view direction (angle_to_cart of the float angle) and the rays
// through the view's left and right edges.
struct Camera {
    Vec2 pos;
    Vec2 plane; // the player's camera_plane
    Vec2 dir;
    Vec2 fov_left;  // dir - plane
    Vec2 fov_right; // dir + plane
};

Camera camera_of(const Player &player);

// The sprites of one view far to near, each with its distance from the
// player: the sprite pass's own storage, kept by the caller from frame to
// frame so that its room is reused.
struct SpriteOrder {
    struct Entry {
        const Sprite *sprite;
        double distance;
    };
    std::vector<Entry> far_to_near;
};

// An image as the passes read it: `texels` is null when it has no pixels,
// and such an image is never sampled.
struct TextureView {
    const Colour *texels;
    int32_t width;
    int32_t height;
};

// One column's wall, cast and set up but not drawn: rows draw_start up to
// draw_end, in a flat colour or stepping down texture column tex_x. A column
// that draws nothing (no hit, an image without pixels, an empty stripe) has
// the empty rows 0 up to 0.
struct WallStripe {
    int32_t draw_start;
    int32_t draw_end;
    bool textured;
    Colour flat;
    TextureView texture;
    int32_t tex_x;
    int32_t line_height;
    double perp_wall_dist;
};

// The walls of one view, one stripe per column.
struct WallPlan {
    WallStripe stripes[VIEW_WIDTH];
};

// Whether a stripe writes every one of its rows; a textured stripe whose
// column lies outside its texture skips the rows whose texel would.
bool writes_every_row(const WallStripe &stripe);

// Textured, fogged floor and ceiling with the white horizon band; writes every
// pixel except those whose texture has no pixels. The floor plane is endless,
// so the map plays no part. The ceiling samples the floor's texel position,
// masked again by the ceiling texture's own size.
void raycast_floors(const Player &player, const Assets &assets, Colour *pixels);
// The same picture wherever the walls of `walls` leave a pixel: the rows a
// stripe writes in full are left unshaded (they may keep any colour), for
// draw_walls to write.
void raycast_floors(const Camera &camera, const Assets &assets, const WallPlan &walls, Colour *pixels,
                    Instructions instructions = chosen_instructions());
// Whether raycast_floors with these assets writes every pixel (its textures
// all have pixels), so a fill of the view before it would be overwritten.
bool floors_cover_view(const Assets &assets);
// One stripe per column; writes the depth of every column that hits a wall.
// It is cast_walls and then draw_walls.
void raycast_walls(const Player &player, const MapCell *map, const Assets &assets, Colour *pixels, double *z_buffer);
// Casts every column's ray, writes the depth of every column that hits a wall
// and sets up its stripe; draws nothing.
void cast_walls(const Camera &camera, const MapCell *map, const Assets &assets, double *z_buffer, WallPlan &walls);
// Draws the stripes of a plan.
void draw_walls(const WallPlan &walls, Colour *pixels, Instructions instructions = chosen_instructions());
// Depth-sorted billboards, clipped against z_buffer: `order` receives the
// sprites far to near with their distances, by an insertion sort of the list
// as given, so sprites that compare equal keep their list order.
void render_sprites(const Camera &camera, const SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer, SpriteOrder &order, Instructions instructions = chosen_instructions());

} // namespace gc
