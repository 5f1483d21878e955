// The 2-D drawing the minimap and the collision resolver's obstacles ask for,
// as data: rectangles and lines in window pixels, in the order they were
// asked for. The raylib edge (platform/window.cpp) hands each list to
// DrawRectangle / DrawLine at the point in the frame where it belongs; tests
// and the demo player read it instead.
#pragma once

#include "core/records.h"

#include <vector>

namespace gc {

// The scale of the top-down drawing in the window: the minimap and the
// collision resolver's debug rectangles. Map cell (0, 0) is at the window's
// top-left corner.
inline constexpr int WINDOW_PIXELS_PER_CELL = 50;

enum DrawKind : int32_t { DRAW_RECTANGLE = 0, DRAW_LINE = 1 };

// A rectangle is (x0, y0) with width x1 and height y1; a line runs from
// (x0, y0) to (x1, y1).
struct DrawCommand {
    DrawKind kind;
    int x0;
    int y0;
    int x1;
    int y1;
    Colour colour;
};

using DrawList = std::vector<DrawCommand>;

inline void draw_rectangle(DrawList &list, int x, int y, int width, int height, Colour colour) {
    list.push_back({DRAW_RECTANGLE, x, y, width, height, colour});
}

inline void draw_line(DrawList &list, int start_x, int start_y, int end_x, int end_y, Colour colour) {
    list.push_back({DRAW_LINE, start_x, start_y, end_x, end_y, colour});
}

} // namespace gc
