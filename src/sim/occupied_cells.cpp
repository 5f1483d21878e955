#include "sim/occupied_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace gc {

namespace {

// Rounds halves away from zero, in double, like std::round.
Vec2 rounded(Vec2 p) { return {std::round(p.x), std::round(p.y)}; }

// MAP_RECT.contains(rounded(p)) without rounding 900 times a frame: a
// coordinate rounds into 0 to 30 exactly when it lies above -0.5 and below
// 30.5 (a half rounds away from zero), and NaN fails both comparisons.
bool rounds_into_map(Vec2 p) {
    constexpr double LOW = -0.5;
    constexpr double HIGH = MAP_WIDTH + 0.5;
    return LOW < p.x && p.x < HIGH && LOW < p.y && p.y < HIGH;
}

// The cells first to last of a row or column of `count` cells whose closed
// span [c, c + 1] holds v: two where v lies on the edge between them, one
// elsewhere, none off the map or for NaN (first > last).
struct CellRange {
    int first;
    int last;
};

CellRange cells_holding(float v, int count) {
    if (!(0.0f <= v && v <= static_cast<float>(count))) {
        return {1, 0};
    }
    // Not negative, so truncation is the floor; an edge is also the end of
    // the cell before it.
    const int cell = static_cast<int>(v);
    const int first = static_cast<float>(cell) == v ? cell - 1 : cell;
    return {std::max(first, 0), std::min(cell, count - 1)};
}

// Lists the cells that a corner of `box` lies in and that the box touches,
// some more than once. A cell touches the box only when it holds one of the
// box's corners (the intersection is ZERO otherwise), so these are all the
// cells the box touches; each is decided by the same test a pass over every
// cell makes.
void list_touched(IndexList &cells, Rect box) {
    for (RectCorner c : {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT}) {
        const Vec2 point = box.corner(c);
        const CellRange columns = cells_holding(static_cast<float>(point.x), MAP_WIDTH);
        const CellRange rows = cells_holding(static_cast<float>(point.y), MAP_HEIGHT);
        for (int y = rows.first; y <= rows.last; ++y) {
            for (int x = columns.first; x <= columns.last; ++x) {
                const Rect cell{static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f};
                if (!cell.intersection(box).equals(ZERO)) {
                    cells.push_back(static_cast<uint64_t>(y * MAP_WIDTH + x));
                }
            }
        }
    }
}

} // namespace

void update_world_occupied_cells(World &world, const EntityList &entities, const Player &player) {
    IndexList &cells = world.occupied_cells;
    cells.clear();
    // Entity by entity, so each box is computed once; the few cells touched
    // are then put in increasing index, each once, as a cell-by-cell pass
    // with a membership test would list them.
    for (const Entity &entity : entities) {
        if (rounds_into_map(entity.pos)) {
            list_touched(cells, entity.body.centred_box(entity.pos));
        }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());

    // The player's cell comes last and may repeat an entity's. It is found by
    // rounding, so it can differ from the cell the player stands in. Only
    // rounded values already known to lie in 0 to 29 are converted.
    const Vec2 q = rounded(player.pos);
    if (0.0 <= q.x && q.x <= MAP_WIDTH - 1 && 0.0 <= q.y && q.y <= MAP_HEIGHT - 1) {
        const uint64_t px = static_cast<uint64_t>(q.x);
        const uint64_t py = static_cast<uint64_t>(q.y);
        cells.push_back(py * MAP_WIDTH + px);
    }
}

} // namespace gc
