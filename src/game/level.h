// The fixed level: its 60 wall cells, the player's start and the two entities.
#pragma once

#include "core/records.h"

namespace gc {

// Writes value 3 into row 0, the diagonal x = y and the cell (1, 5) of a
// zero-filled map.
void build_level_walls(MapCell *map);
// At (3, 6) looking along -x (the float nearest pi), unarmed.
Player start_player();
// Appends the decoration at (2, 3) and the pickup at (5, 7), in that order.
void add_level_entities(EntityList &entities);

} // namespace gc
