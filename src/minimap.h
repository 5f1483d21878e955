// The top-down minimap, drawn into the window at WINDOW_PIXELS_PER_CELL
// instead of the 3-D view while the global draw_minimap is set: wall cells,
// the player's marker, the view-direction and camera-plane lines. Positions
// are truncated toward zero to window pixels.
#pragma once

#include "draw_list.h"
#include "input.h"
#include "records.h"

namespace gc {

// Flips draw_minimap on a press of right Alt.
void toggle_minimap(const KeysPressed &pressed);
// Appends the minimap's rectangles and lines, in drawing order, to `list`.
void list_minimap(const World &world, const Player &player, DrawList &list);

} // namespace gc
