// A level map inside guard cells, for the tests of the map's edges: the 900
// cells of an empty map, with a row and a cell more of walls before and
// after them. A module that reads past the map's first or last row, or one
// column past either side (which lands in the neighbouring row, or in the
// guard beyond row 29), meets a wall where there is none, so the over-read
// changes its answer in every build, not only under the sanitizers.
#pragma once

#include "core/records.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace gc {

class GuardedMap {
  public:
    static constexpr std::size_t GUARD_CELLS = MAP_WIDTH + 1;
    static constexpr MapCell WALL = 3;

    GuardedMap() : cells_(GUARD_CELLS + MAP_CELLS + GUARD_CELLS, WALL) {
        std::fill(map(), map() + MAP_CELLS, MapCell{0});
    }

    // The map's cell (0, 0); cells outside the map are never to be read.
    MapCell *map() { return cells_.data() + GUARD_CELLS; }
    void wall(int x, int y) { map()[y * MAP_WIDTH + x] = WALL; }
    // Walls down column 0, so that a read one column past the right edge,
    // which lands in column 0 of the next row, finds one in every row.
    void wall_column_0() {
        for (int y = 0; y < MAP_HEIGHT; ++y) {
            wall(0, y);
        }
    }

  private:
    std::vector<MapCell> cells_;
};

} // namespace gc
