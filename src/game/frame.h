// One frame of the game, written once for the program, the tests, the
// headless run and the demo player: time and the sprite list, the 3-D view
// into the pixel buffer (and the minimap's draw list while it is shown), then,
// after the caller has presented the picture and read the input, the
// simulation. Nothing here calls raylib.
#pragma once

#include "core/records.h"
#include "game/draw_list.h"
#include "game/game.h"
#include "game/input.h"
#include "sim/collision.h"

namespace gc {

// What a frame asks the caller to draw. The lists are emptied (keeping their
// storage) when the frame starts.
struct FrameOutput {
    bool minimap_shown = false; // the game's draw_minimap as the frame began: the minimap, not the view, is drawn
    DrawList minimap;           // while minimap_shown: drawn instead of the view, before drawing ends
    Obstacles obstacles;        // tested by the collision resolver, in map units; drawn after drawing has ended
};

// Seconds spent in each pass of the frame; filled only when asked for.
struct FrameTimes {
    double floors;
    double walls;
    double sprites;
    double simulation;
};

// Empties the list (releasing its storage) and appends the sprite of every
// living entity, in list order, with its position refreshed.
void rebuild_sprite_list(EntityList &entities, SpriteList &sprites);

// Depth reset and the walls cast, the background (unless the floor and
// ceiling cover the whole view), floor and ceiling where the walls leave the
// view open (with `draw_floor_and_ceiling`), the walls drawn, sprites: the
// picture of the floor drawn in full and the walls over it. `times`, when
// given, receives the passes' durations, the walls' casting and drawing
// together. `draw_floor_and_ceiling` is the game's switch. Reads the sprites
// and changes none of them; `order` is the sprite pass's storage, kept by
// the caller; `instructions` the renderer's path.
void render_view(const World &world, const Player &player, const Assets &assets, const SpriteList &sprites,
                 SpriteOrder &order, Colour *pixels, double *z_buffer, FrameTimes *times = nullptr,
                 bool draw_floor_and_ceiling = true, Instructions instructions = chosen_instructions());

// The frame's first half: raises the game's time, rebuilds the sprite list,
// renders the view (when the game has a picture) and, while the game's
// draw_minimap is set, lists the minimap.
void begin_frame(Game &game, FrameOutput &out, FrameTimes *times);
// The longest frame the simulation plays: a stalled process (a debugger, a
// suspended laptop) resumes as if a quarter of a second had passed.
inline constexpr float MAX_FRAME_TIME = 0.25f;

// The frame time the simulation uses: capped at MAX_FRAME_TIME; a NaN, which
// no clock gives, is played as 0.
float simulated_frame_time(float frame_time);

// The simulation half, with the frame time capped: the minimap key, the
// player's controls, entity behaviour, follower movement and the occupied-cell
// index, in that order.
void simulate_frame(Game &game, const FrameInput &input, FrameOutput &out, FrameTimes *times);

// A whole frame: it reads only the game and the input, and writes only the
// game and `out`. `present_and_read(pixels, minimap)` shows the picture (or,
// while out.minimap_shown, the minimap; pixels is null without a picture) and
// answers the input read after drawing has ended.
template <class PresentAndRead>
void run_frame(Game &game, FrameOutput &out, PresentAndRead &&present_and_read, FrameTimes *times = nullptr) {
    begin_frame(game, out, times);
    const FrameInput input = present_and_read(game.pixels.empty() ? nullptr : game.pixels.data(), out.minimap);
    simulate_frame(game, input, out, times);
}

} // namespace gc
