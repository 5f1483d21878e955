// Geometry of the level plane: the double-precision vector Vec2, the
// single-precision rectangle Rect, and the operations the simulation and the
// renderers share. One map cell is one unit square; x grows along a map row,
// y grows downward from row to row. Angles are radians, angle a being the
// direction (cos a, sin a). Everything here is a pure function of its arguments.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace gc {

struct Vec2 {
    double x;
    double y;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vec2 operator/(Vec2 a, Vec2 b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
constexpr Vec2 operator/(Vec2 a, double s) { return {a.x / s, a.y / s}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 &operator+=(Vec2 &a, Vec2 b) { return a = a + b; }
constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// The two narrowings of a double to an int the game uses. Both saturate:
// values beyond the int range answer its bounds and NaN answers 0, where a
// plain conversion would be undefined (bodies may wander arbitrarily far off
// the map, a camera may be absurd); inside the range each answers exactly what
// the plain conversion does. A caller says why saturating keeps its answer.

// Inline: the wall pass narrows several values a column and the ray caster
// one a ray, where a call costs more than the comparisons.

// Toward zero, as static_cast<int32_t>.
inline int32_t truncate_saturated(double value) {
    if (value >= 2147483648.0) {
        return INT32_MAX;
    }
    if (value <= -2147483649.0) {
        return INT32_MIN;
    }
    if (value != value) {
        return 0;
    }
    return static_cast<int32_t>(value);
}
// Toward minus infinity, as static_cast<int32_t>(std::floor(value)).
inline int32_t floor_saturated(double value) {
    // A whole number, which truncation leaves as it is wherever it fits.
    return truncate_saturated(std::floor(value));
}

// A Vec2 narrowed to two ints, each component by truncate_saturated.
struct IntPair {
    int32_t x;
    int32_t y;
};
IntPair truncate_to_ints(Vec2 v);

enum RectCorner : int32_t { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, BOTTOM_RIGHT = 3 };

// (x, y) is the corner with the smallest coordinates. A Rect is never
// normalised: a negative w or h stays negative and then contains no point.
// Its methods are inline: the collision resolver and the occupied-cell index
// call them many times a frame, where a call costs more than their bodies.
struct Rect {
    float x;
    float y;
    float w;
    float h;

    // Edges included; the point is narrowed to float first. NaN gives false.
    bool contains(Vec2 point) const;
    // The sums are formed in float and widened.
    Vec2 corner(RectCorner which) const;
    // Whether any corner of `other` lies in this rectangle: not symmetric, and
    // false for two rectangles crossing like a plus sign.
    bool contains_rect(Rect other) const;
    // The overlap, or ZERO when contains_rect(other) is false.
    Rect intersection(Rect other) const;
    // Field by field in float: 0 equals -0, NaN equals nothing.
    bool equals(Rect other) const;
};

inline constexpr Rect ZERO{0.0f, 0.0f, 0.0f, 0.0f};

inline bool Rect::contains(Vec2 point) const {
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    return x <= px && y <= py && px <= x + w && py <= y + h;
}

inline Vec2 Rect::corner(RectCorner which) const {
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

inline bool Rect::contains_rect(Rect other) const {
    for (RectCorner c : {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT}) {
        if (contains(other.corner(c))) {
            return true;
        }
    }
    return false;
}

inline Rect Rect::intersection(Rect other) const {
    if (!contains_rect(other)) {
        return ZERO;
    }
    const float left = std::fmax(x, other.x);
    const float width = std::fmin(x + w, other.x + other.w) - left;
    const float top = std::fmax(y, other.y);
    const float height = std::fmin(y + h, other.y + other.h) - top;
    return {left, top, width, height};
}

inline bool Rect::equals(Rect other) const { return x == other.x && y == other.y && w == other.w && h == other.h; }

// cosf/sinf widened to double.
Vec2 angle_to_cart(float angle);
// cos/sin in double precision.
Vec2 angle_to_cart(double angle);

double dot(Vec2 a, Vec2 b);
double length(Vec2 v);
double distance(Vec2 a, Vec2 b);
// Multiplies by one reciprocal of the length; the zero vector stays zero.
Vec2 normalize(Vec2 v);
// Rotation in the sense of angle_to_cart, cos and sin in double precision.
Vec2 rotate(Vec2 v, double angle);

} // namespace gc
