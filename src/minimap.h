// The top-down minimap, drawn into the window at 50 pixels per map cell instead
// of the 3-D view while the global draw_minimap is set. The collision
// resolver's red debug rectangles use the same scale.
#pragma once

#include "records.h"

namespace gc {

inline constexpr int MINIMAP_PIXELS_PER_CELL = 50;

// A value already scaled to window pixels, truncated toward zero to an int.
// Bodies may wander arbitrarily far off the map, so values beyond the int range
// saturate at its bounds and NaN gives 0 instead of an undefined conversion.
int to_window_pixel(double scaled);

// Flips draw_minimap on a press of right Alt.
void toggle_minimap();
// Wall cells, the player's marker, the view-direction and camera-plane lines;
// call between BeginDrawing and EndDrawing.
void draw_minimap_overlay(const World &world, const Player &player);

} // namespace gc
