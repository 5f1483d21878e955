#include "rendering.h"

#include <cmath>

namespace gc {

namespace {

constexpr unsigned STEP_LIMIT = 50;
constexpr double DISTANCE_LIMIT = 45.0;

bool is_wall(const MapCell *map, int x, int y) {
    return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT && map[y * MAP_WIDTH + x] > 0;
}

double cell_delta(double component) { return component == 0.0 ? DBL_MAX : std::fabs(1.0 / component); }

// floor() of a coordinate far outside the int range would be undefined when
// narrowed; such an origin is nowhere near the grid, and any cell outside the
// grid reads as empty, so clamping it changes no answer.
int floor_cell(double coordinate) {
    const double f = std::floor(coordinate);
    if (!(f > -1e9)) {
        return -1000000000;
    }
    if (f > 1e9) {
        return 1000000000;
    }
    return static_cast<int>(f);
}

} // namespace

RaycastHit cast_ray(const MapCell *map, Vec2 og, Vec2 dir) {
    int map_x = floor_cell(og.x);
    int map_y = floor_cell(og.y);
    const double d_dist_x = cell_delta(dir.x);
    const double d_dist_y = cell_delta(dir.y);

    int step_x = 1;
    int step_y = 1;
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
        if (depth > STEP_LIMIT || dist > DISTANCE_LIMIT) {
            break;
        }
    }
    if (!hit) {
        return RaycastHit{0.0, 0, {0, 0}, false};
    }
    return RaycastHit{dist, side, {map_x, map_y}, true};
}

} // namespace gc
