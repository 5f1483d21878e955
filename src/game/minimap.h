// The top-down drawing at WINDOW_PIXELS_PER_CELL: the minimap, drawn into the
// window instead of the 3-D view while the game's draw_minimap is set (wall
// cells, the player's marker, the view-direction and camera-plane lines), and
// the collision resolver's obstacles, drawn over whatever the window shows.
// Positions are truncated toward zero to window pixels.
#pragma once

#include "core/records.h"
#include "game/draw_list.h"
#include "game/input.h"
#include "sim/collision.h"

namespace gc {

// Flips `draw_minimap` on a press of right Alt.
void toggle_minimap(const KeysPressed &pressed, bool &draw_minimap);
// Appends the minimap's rectangles and lines, in drawing order, to `list`.
void list_minimap(const World &world, const Player &player, DrawList &list);
// A collision resolver's obstacle as the red rectangle the frame draws for
// it, at the minimap's scale: each coordinate and size multiplied in float
// and truncated.
DrawCommand obstacle_rectangle(Rect obstacle);
// Appends obstacle_rectangle of each obstacle, in order, to `list`.
void list_obstacles(const Obstacles &obstacles, DrawList &list);

} // namespace gc
