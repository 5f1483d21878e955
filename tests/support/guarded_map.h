// A level map inside guard cells, for the tests of the map's edges: the 900
// cells of a map with walls down column 0 and nowhere else unless asked, with
// a row and a cell more of walls before and after them. A module that reads
// a row above or below the map meets a guard wall, and one that reads a
// column right of the map (which lands in column 0 of the next row, or in the
// guard after row 29) meets a wall too, so the over-read changes its answer
// in every build, not only under the sanitizers.
#pragma once

#include "core/records.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace gc {

struct GuardedMap {
    static constexpr std::size_t GUARD_CELLS = MAP_WIDTH + 1;
    static constexpr MapCell WALL = 3;

    std::vector<MapCell> cells = std::vector<MapCell>(GUARD_CELLS + MAP_CELLS + GUARD_CELLS, WALL);

    // Walls down column 0 and in the cells `walls`.
    explicit GuardedMap(const std::vector<IntPair> &walls) {
        std::fill(map(), map() + MAP_CELLS, MapCell{0});
        for (int y = 0; y < MAP_HEIGHT; ++y) {
            map()[y * MAP_WIDTH] = WALL;
        }
        for (const IntPair cell : walls) {
            map()[cell.y * MAP_WIDTH + cell.x] = WALL;
        }
    }

    // The map's cell (0, 0); cells outside the map are never to be read.
    MapCell *map() { return cells.data() + GUARD_CELLS; }
};

} // namespace gc
