// The grid ray caster: one ray marched cell by cell through the 30 x 30 map
// with a digital differential analyser, visiting exactly the cells it passes
// through, in order. The wall pass casts one ray per screen column, all of a
// view's in one batch from their shared origin; the pistol's hit scan casts
// on the level map and on a scratch grid. Positions
// and directions are double precision in map units (cell (x, y) covers
// [x, x + 1) x [y, y + 1)); the map is read, never written.
#pragma once

#include "core/records.h"

#include <cstdint>

namespace gc {

struct RaycastHit {
    double dist;  // ray parameter where the ray enters the hit cell: og + dist * dir
    int32_t side; // 0: entered across a vertical grid line, 1: across a horizontal one
    IntPair map_pos;
    bool hit;
};

// Marches from og along dir (any length) until it enters a cell above 0, for
// at most 51 steps or until an entry distance exceeds 45. The origin's own
// cell is never tested; cells outside the grid are empty and never read. A
// miss, and any NaN origin, answers the all-zero record.
RaycastHit cast_ray(const MapCell *map, Vec2 og, Vec2 dir);
// hits[i] = cast_ray(map, og, dirs[i]) for each of `count` rays from one
// origin, bit for bit; what they share is worked out once (the wall pass
// casts its 800 so).
void cast_rays(const MapCell *map, Vec2 og, const Vec2 *dirs, int count, RaycastHit *hits);

} // namespace gc
