#include "core/raycast.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace gc {

namespace {

constexpr unsigned MAX_STEPS = 51;
constexpr double DISTANCE_LIMIT = 45.0;

bool is_wall(const MapCell *map, int32_t x, int32_t y) {
    return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT && map[y * MAP_WIDTH + x] > 0;
}

// Beyond a border and moving away from it: the ray never enters the grid again.
bool leaving(int32_t cell, int32_t step, int32_t size) { return (cell < 0 && step < 0) || (cell >= size && step > 0); }

// What every ray from one origin shares: its cell and its distances to the
// cell's four grid lines, along each axis.
struct Origin {
    int32_t map_x;
    int32_t map_y;
    double to_right;  // map_x + 1 - og.x
    double to_left;   // og.x - map_x
    double to_bottom; // map_y + 1 - og.y
    double to_top;    // og.y - map_y
};

Origin origin_of(Vec2 og) {
    // A saturated start cell lies more than 51 cells off the grid, like the
    // origin it stands for, so the march ends without a hit either way.
    const int32_t map_x = floor_saturated(og.x);
    const int32_t map_y = floor_saturated(og.y);
    return Origin{map_x, map_y, map_x + 1.0 - og.x, og.x - map_x, map_y + 1.0 - og.y, og.y - map_y};
}

// The two axes side by side, x in lane 0 and y in lane 1, in GCC's vector
// extension (SSE2 on x86, NEON on aarch64, WebAssembly SIMD): each lane does
// the scalar operation, bit for bit, and both divisions go in one.
using F64x2 = double __attribute__((vector_size(16)));
using I64x2 = int64_t __attribute__((vector_size(16)));

// a in the lanes where mask is all ones, b where it is zero.
F64x2 pick(I64x2 mask, F64x2 a, F64x2 b) { return (F64x2)(((I64x2)a & mask) | ((I64x2)b & ~mask)); }

// One ray's start: along each axis the distance between grid lines, the
// distance to the first of them, the direction it steps, and the cell beyond
// the grid in that direction, the one a step into which leaves it.
struct RayStart {
    F64x2 d_dist;
    F64x2 side_dist;
    int32_t step_x;
    int32_t step_y;
    int32_t exit_x;
    int32_t exit_y;
};

RayStart ray_start(const Origin &origin, Vec2 dir) {
    const F64x2 d{dir.x, dir.y};
    const I64x2 zero = d == 0.0;
    // An axis the ray does not move along is never crossed: it takes
    // DBL_MAX, and divides by 1 instead of 0. The absolute value is the sign
    // bit cleared, as fabs clears it.
    const F64x2 inverse = 1.0 / pick(zero, F64x2{1.0, 1.0}, d);
    const F64x2 d_dist = pick(zero, F64x2{DBL_MAX, DBL_MAX}, (F64x2)((I64x2)inverse & INT64_MAX));
    const F64x2 to_line = pick(d < 0.0, F64x2{origin.to_left, origin.to_top}, F64x2{origin.to_right, origin.to_bottom});
    const bool left = dir.x < 0;
    const bool up = dir.y < 0;
    return RayStart{d_dist, to_line * d_dist, left ? -1 : 1, up ? -1 : 1, left ? -1 : MAP_WIDTH, up ? -1 : MAP_HEIGHT};
}

// The hit is written where the caller keeps it: a record returned and
// copied is stored in pieces and loaded whole, which the processor cannot
// forward and waits for. Kept out of line: inlined into cast_rays' loop, the
// WebAssembly build's walls took a fifth longer in the browser's engine.
__attribute__((noinline)) void march(const MapCell *map, const Origin &origin, const RayStart &start, RaycastHit &hit) {
    hit = RaycastHit{0.0, 0, {0, 0}, false};
    int32_t map_x = origin.map_x;
    int32_t map_y = origin.map_y;
    // A ray is leaving before a step when it lies beyond a border and moves
    // away from it. Its cell changes by one a step, so beyond the start that
    // happens only right after the step onto the exit line's cell: tested
    // there, on the axis stepped, instead of on both axes before each step.
    if (leaving(map_x, start.step_x, MAP_WIDTH) || leaving(map_y, start.step_y, MAP_HEIGHT)) {
        return;
    }
    double side_dist_x = start.side_dist[0];
    double side_dist_y = start.side_dist[1];
    for (unsigned depth = 1;; ++depth) {
        double dist;
        int32_t side = 0;
        // Ties step in y: a ray through a grid corner enters the cell below or
        // above first.
        if (side_dist_x < side_dist_y) {
            dist = side_dist_x;
            side_dist_x += start.d_dist[0];
            map_x += start.step_x;
            if (map_x == start.exit_x) {
                return;
            }
        } else {
            dist = side_dist_y;
            side_dist_y += start.d_dist[1];
            map_y += start.step_y;
            side = 1;
            if (map_y == start.exit_y) {
                return;
            }
        }
        // The wall test comes before the limits, so a wall entered on the last
        // allowed step or beyond the distance limit still counts.
        if (is_wall(map, map_x, map_y)) {
            hit = RaycastHit{dist, side, {map_x, map_y}, true};
            return;
        }
        if (depth >= MAX_STEPS || dist > DISTANCE_LIMIT) {
            return;
        }
    }
}

} // namespace

RaycastHit cast_ray(const MapCell *map, Vec2 og, Vec2 dir) {
    if (std::isnan(og.x) || std::isnan(og.y)) {
        return RaycastHit{0.0, 0, {0, 0}, false};
    }
    const Origin origin = origin_of(og);
    RaycastHit hit;
    march(map, origin, ray_start(origin, dir), hit);
    return hit;
}

void cast_rays(const MapCell *map, Vec2 og, const Vec2 *dirs, int count, RaycastHit *hits) {
    if (std::isnan(og.x) || std::isnan(og.y)) {
        std::fill(hits, hits + std::max(count, 0), RaycastHit{0.0, 0, {0, 0}, false});
        return;
    }
    const Origin origin = origin_of(og);
    // The starts of a batch first, in a loop of their own whose divisions
    // go side by side, not one ray's after the last one's march.
    constexpr int BATCH = 32;
    RayStart starts[BATCH];
    for (int first = 0; first < count; first += BATCH) {
        const int size = std::min(BATCH, count - first);
        for (int i = 0; i < size; ++i) {
            starts[i] = ray_start(origin, dirs[first + i]);
        }
        for (int i = 0; i < size; ++i) {
            march(map, origin, starts[i], hits[first + i]);
        }
    }
}

} // namespace gc
