// Moving one body by one frame of its velocity with axis-separated collision
// against the 3 x 3 wall cells around it and the boxes of the first ten
// entities. A blocked axis keeps its old coordinate; the other still moves, so
// bodies slide along walls. Bodies are never pushed out of what they touch.
#pragma once

#include "records.h"

namespace gc {

// Answers the body's new position; changes nothing. `self` is the entity that
// owns the body (excluded from the obstacles by identity), or null for the
// player. Also draws every obstacle it tests as a red rectangle at 50 pixels
// per cell.
Vec2 process_body_collisions(const MapCell *map, const EntityList &entities, Vec2 pos, Body body, const Entity *self);

} // namespace gc
