// The per-frame index of the map cells in which some body stands: cells that
// an entity box touches (each once, increasing index), then the player's
// rounded cell. The pistol's hit scan treats these cells as solid.
#pragma once

#include "core/records.h"

namespace gc {

void update_world_occupied_cells(World &world, const EntityList &entities, const Player &player);

} // namespace gc
