/*
 * Turns the map, the player and the collision obstacles into draw commands in window pixels,
 * without drawing anything itself. Commands are appended in drawing order, so later ones cover
 * earlier ones: walls first, then the marker, then the two lines. The list is added to and not
 * cleared here.
 */
#include "game/minimap.h"

namespace gc {

namespace {

constexpr Colour WALL_COLOUR{200, 200, 200, 100};
constexpr Colour MARKER_COLOUR{255, 255, 0, 255};
constexpr Colour VIEW_LINE_COLOUR{0, 255, 0, 255};
constexpr Colour PLANE_LINE_COLOUR{255, 255, 0, 255};
constexpr Colour OBSTACLE_COLOUR{255, 0, 0, 255};

} // namespace

void toggle_minimap(const KeysPressed &pressed, bool &draw_minimap) {
    if (pressed.right_alt) {
        draw_minimap = !draw_minimap;
    }
}

void list_minimap(const World &world, const Player &player, DrawList &list) {
    constexpr int CELL = WINDOW_PIXELS_PER_CELL;
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        for (int x = 0; x < MAP_WIDTH; ++x) {
            if (world.map[y * MAP_WIDTH + x] > 0) {
                draw_rectangle(list, x * CELL, y * CELL, CELL, CELL, WALL_COLOUR);
            }
        }
    }
    const Vec2 p = player.pos * static_cast<double>(CELL);
    // Not centred on the player: the corner sits at the truncated position.
    const IntPair marker = truncate_to_ints({p.x - 0.1, p.y - 0.1});
    draw_rectangle(list, marker.x, marker.y, 10, 10, MARKER_COLOUR);

    const Vec2 forward = angle_to_cart(player.dir);
    const IntPair origin = truncate_to_ints(p);
    // The offset is added after scaling to pixels, so 100 counts window pixels, not map cells.
    const IntPair next = truncate_to_ints(p + forward * 100.0);
    draw_line(list, origin.x, origin.y, next.x, next.y, VIEW_LINE_COLOUR);

    // The camera-plane line starts from the already truncated middle point.
    const IntPair middle = truncate_to_ints(p + forward * 50.0);
    const Vec2 middle_wide{static_cast<double>(middle.x), static_cast<double>(middle.y)};
    // With the starting plane {0.0, 0.66} the offset is 0.66 * 50 = 33 pixels in y; the line
    // covers just that side of the middle point.
    const IntPair left = truncate_to_ints(middle_wide + player.camera_plane * 50.0);
    draw_line(list, middle.x, middle.y, left.x, left.y, PLANE_LINE_COLOUR);
}

DrawCommand obstacle_rectangle(Rect r) {
    constexpr float SCALE = WINDOW_PIXELS_PER_CELL;
    // Position and size are truncated separately: 10.6 and 5.6 pixels become 10 and 5, which puts
    // the far edge at 15.
    return {DRAW_RECTANGLE,
            truncate_saturated(r.x * SCALE),
            truncate_saturated(r.y * SCALE),
            truncate_saturated(r.w * SCALE),
            truncate_saturated(r.h * SCALE),
            OBSTACLE_COLOUR};
}

void list_obstacles(const Obstacles &obstacles, DrawList &list) {
    for (const Rect &r : obstacles) {
        list.push_back(obstacle_rectangle(r));
    }
}

} // namespace gc
