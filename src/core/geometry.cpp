#include "core/geometry.h"

#include <cmath>
#include <initializer_list>

namespace gc {

IntPair truncate_to_ints(Vec2 v) { return {truncate_saturated(v.x), truncate_saturated(v.y)}; }

bool Rect::contains(Vec2 point) const {
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    return x <= px && y <= py && px <= x + w && py <= y + h;
}

Vec2 Rect::corner(RectCorner which) const {
    switch (which) {
    case TOP_LEFT:
        return {x, y};
    case TOP_RIGHT:
        return {x + w, y};
    case BOTTOM_LEFT:
        return {x, y + h};
    case BOTTOM_RIGHT:
        return {x + w, y + h};
    }
    return {x, y};
}

bool Rect::contains_rect(Rect other) const {
    for (RectCorner c : {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT}) {
        if (contains(other.corner(c))) {
            return true;
        }
    }
    return false;
}

Rect Rect::intersection(Rect other) const {
    if (!contains_rect(other)) {
        return ZERO;
    }
    const float left = std::fmax(x, other.x);
    const float width = std::fmin(x + w, other.x + other.w) - left;
    const float top = std::fmax(y, other.y);
    const float height = std::fmin(y + h, other.y + other.h) - top;
    return {left, top, width, height};
}

bool Rect::equals(Rect other) const { return x == other.x && y == other.y && w == other.w && h == other.h; }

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
    if (len == 0.0) {
        return v;
    }
    return v * (1.0 / len);
}

Vec2 rotate(Vec2 v, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace gc
