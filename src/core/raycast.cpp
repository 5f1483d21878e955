#include "core/raycast.h"

#include <cfloat>
#include <cmath>

namespace gc {

namespace {

constexpr unsigned MAX_STEPS = 51;
constexpr double DISTANCE_LIMIT = 45.0;

bool is_wall(const MapCell *map, int32_t x, int32_t y) {
    return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT && map[y * MAP_WIDTH + x] > 0;
}

double cell_delta(double component) { return component == 0.0 ? DBL_MAX : std::fabs(1.0 / component); }

// Beyond a border and moving away from it: the ray never enters the grid again.
bool leaving(int32_t cell, int32_t step, int32_t size) { return (cell < 0 && step < 0) || (cell >= size && step > 0); }

} // namespace

RaycastHit cast_ray(const MapCell *map, Vec2 og, Vec2 dir) {
    constexpr RaycastHit MISS{0.0, 0, {0, 0}, false};
    if (std::isnan(og.x) || std::isnan(og.y)) {
        return MISS;
    }
    // A saturated start cell lies more than 51 cells off the grid, like the
    // origin it stands for, so the march ends without a hit either way.
    int32_t map_x = floor_saturated(og.x);
    int32_t map_y = floor_saturated(og.y);
    const double d_dist_x = cell_delta(dir.x);
    const double d_dist_y = cell_delta(dir.y);

    int32_t step_x = 1;
    int32_t step_y = 1;
    double side_dist_x = (map_x + 1.0 - og.x) * d_dist_x;
    double side_dist_y = (map_y + 1.0 - og.y) * d_dist_y;
    if (dir.x < 0) {
        step_x = -1;
        side_dist_x = (og.x - map_x) * d_dist_x;
    }
    if (dir.y < 0) {
        step_y = -1;
        side_dist_y = (og.y - map_y) * d_dist_y;
    }

    bool hit = false;
    int32_t side = 0;
    unsigned depth = 0;
    double dist = 0.0;
    while (!hit) {
        // Tested before each step, so a start cell at the end of the int
        // range is never stepped further out.
        if (leaving(map_x, step_x, MAP_WIDTH) || leaving(map_y, step_y, MAP_HEIGHT)) {
            break;
        }
        // Ties step in y: a ray through a grid corner enters the cell below or
        // above first.
        if (side_dist_x < side_dist_y) {
            dist = side_dist_x;
            side_dist_x += d_dist_x;
            map_x += step_x;
            side = 0;
        } else {
            dist = side_dist_y;
            side_dist_y += d_dist_y;
            map_y += step_y;
            side = 1;
        }
        hit = is_wall(map, map_x, map_y);
        // The wall test comes before the limits, so a wall entered on the last
        // allowed step or beyond the distance limit still counts.
        depth += 1;
        if (depth >= MAX_STEPS || dist > DISTANCE_LIMIT) {
            break;
        }
    }
    if (!hit) {
        return MISS;
    }
    return RaycastHit{dist, side, {map_x, map_y}, true};
}

} // namespace gc
