// The occupied-cell index the slow, plain way, for the unit tests and the
// fuzz target to hold the game's against: every map cell in increasing index
// is listed when the box of any entity whose rounded position lies on the map
// overlaps it (a non-ZERO intersection), then the player's rounded cell.
#pragma once

#include "core/records.h"

#include <cmath>
#include <cstdint>

namespace gc {

inline IndexList occupied_cells_of_every_cell(const EntityList &entities, const Player &player) {
    IndexList cells;
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        for (int x = 0; x < MAP_WIDTH; ++x) {
            const Rect cell{static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f};
            for (const Entity &entity : entities) {
                if (MAP_RECT.contains({std::round(entity.pos.x), std::round(entity.pos.y)}) &&
                    !cell.intersection(entity.body.centred_box(entity.pos)).equals(ZERO)) {
                    cells.push_back(static_cast<uint64_t>(y * MAP_WIDTH + x));
                    break;
                }
            }
        }
    }
    const double px = std::round(player.pos.x);
    const double py = std::round(player.pos.y);
    if (0.0 <= px && px <= MAP_WIDTH - 1 && 0.0 <= py && py <= MAP_HEIGHT - 1) {
        cells.push_back(static_cast<uint64_t>(py) * MAP_WIDTH + static_cast<uint64_t>(px));
    }
    return cells;
}

} // namespace gc
