// Moving one body by one frame of its velocity with axis-separated collision
// against the 3 x 3 wall cells around it and the boxes of the first ten
// entities. A blocked axis keeps its old coordinate; the other still moves, so
// bodies slide along walls. Bodies are never pushed out of what they touch.
#pragma once

#include "core/records.h"

#include <vector>

namespace gc {

// The wall cells and entity boxes a resolver call tested, in map units, in
// the order tested; the game draws them as its red debug rectangles.
using Obstacles = std::vector<Rect>;

// Answers the body's new position after frame_time seconds of its velocity;
// changes nothing. `self` is the entity that owns the body (excluded from the
// obstacles by identity), or null for the player. Appends every obstacle it
// tests to `tested`.
Vec2 process_body_collisions(const MapCell *map, const EntityList &entities, Vec2 pos, Body body, const Entity *self,
                             double frame_time, Obstacles &tested);

// The longest move along either axis that one resolver call may make: with
// it no step can skip over the 3 x 3 cells the resolver looks at.
inline constexpr double MAX_STEP_CELLS = 0.5;
// A bound on the sub-steps of one move, reached only by velocities of
// thousands of cells per second (a follower flung far off the map).
inline constexpr int MAX_SUB_STEPS = 4096;

// How many equal sub-steps a move of velocity x frame_time takes: 1 while it is
// within MAX_STEP_CELLS on both axes, else the smallest n for which each step
// of frame_time / n is, capped at MAX_SUB_STEPS. A move that is not finite
// gets one step, as the resolver lets it leave the map untested anyway.
int sub_step_count(Vec2 velocity, double frame_time);

// The caller's side of the resolver: the body's new position after frame_time
// seconds, made in sub_step_count equal steps through process_body_collisions,
// each from where the last one ended. A move within MAX_STEP_CELLS is one
// resolver call, bit for bit. `tested` receives the obstacles of every step.
Vec2 move_body(const MapCell *map, const EntityList &entities, Vec2 pos, Body body, const Entity *self,
               double frame_time, Obstacles &tested);

} // namespace gc
