/*
 * Implements the vector operations that are not inline, with length, distance and normalize all
 * resting on dot.
 */
#include "core/geometry.h"

#include <cmath>

namespace gc {

IntPair truncate_to_ints(Vec2 v) { return {truncate_saturated(v.x), truncate_saturated(v.y)}; }

Vec2 angle_to_cart(float angle) { return {static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))}; }

Vec2 angle_to_cart(double angle) { return {std::cos(angle), std::sin(angle)}; }

double dot(Vec2 a, Vec2 b) {
    double sum = 0.0;
    sum += a.x * b.x;
    sum += a.y * b.y;
    return sum;
}

double length(Vec2 v) { return std::sqrt(dot(v, v)); }

double distance(Vec2 a, Vec2 b) { return length(a - b); }

Vec2 normalize(Vec2 v) {
    const double len = length(v);
    // Dividing by a zero length would turn the components into NaN.
    if (len == 0.0) {
        return v;
    }
    return v * (1.0 / len);
}

// A quarter turn takes (1, 0) to about (0, 1), which is clockwise on a map whose y grows downward.
Vec2 rotate(Vec2 v, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace gc
