// The top-down minimap, drawn into the window at 50 pixels per map cell instead
// of the 3-D view while the global draw_minimap is set. The collision
// resolver's red debug rectangles use the same scale.
#pragma once

#include "records.h"

namespace gc {

inline constexpr int MINIMAP_PIXELS_PER_CELL = 50;

// Flips draw_minimap on a press of right Alt.
void toggle_minimap();
// Wall cells, the player's marker, the view-direction and camera-plane lines;
// call between BeginDrawing and EndDrawing.
void draw_minimap_overlay(const World &world, const Player &player);

} // namespace gc
