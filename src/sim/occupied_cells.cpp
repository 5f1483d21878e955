#include "sim/occupied_cells.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

} // namespace

void update_world_occupied_cells(World &world, const EntityList &entities, const Player &player) {
    IndexList &cells = world.occupied_cells;
    cells.clear();
    // Every cell is tested against every entity, entity by entity, so each
    // box is computed once; the cells touched are then listed in increasing
    // index, each once, as a cell-by-cell pass with a membership test would.
    std::array<bool, MAP_CELLS> touched{};
    for (const Entity &entity : entities) {
        if (!rounds_into_map(entity.pos)) {
            continue;
        }
        const Rect box = entity.body.centred_box(entity.pos);
        for (int y = 0; y < MAP_HEIGHT; ++y) {
            for (int x = 0; x < MAP_WIDTH; ++x) {
                bool &cell_touched = touched[static_cast<std::size_t>(y * MAP_WIDTH + x)];
                const Rect cell{static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f};
                cell_touched = cell_touched || !cell.intersection(box).equals(ZERO);
            }
        }
    }
    for (std::size_t index = 0; index < touched.size(); ++index) {
        if (touched[index]) {
            cells.push_back(index);
        }
    }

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
