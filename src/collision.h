// Moving one body by one frame of its velocity with axis-separated collision
// against the 3 x 3 wall cells around it and the boxes of the first ten
// entities. A blocked axis keeps its old coordinate; the other still moves, so
// bodies slide along walls. Bodies are never pushed out of what they touch.
#pragma once

#include "draw_list.h"
#include "records.h"

namespace gc {

// Answers the body's new position after frame_time seconds of its velocity;
// changes nothing. `self` is the entity that owns the body (excluded from the
// obstacles by identity), or null for the player. Lists every obstacle it
// tests in `debug` as a red rectangle at WINDOW_PIXELS_PER_CELL.
Vec2 process_body_collisions(const MapCell *map, const EntityList &entities, Vec2 pos, Body body, const Entity *self,
                             double frame_time, DrawList &debug);

} // namespace gc
