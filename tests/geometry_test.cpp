/*
 * Pins down the edge rules of the rectangle, vector, angle and double-to-int helpers with small
 * literal inputs. Rectangle fields are float while points and vectors are double, so many checks
 * turn on where a value is rounded. Results are mostly compared exactly, without a tolerance, so a
 * rewrite that is equal on paper but rounds differently fails. Tables carry a reason for each row,
 * which is printed when that row fails.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gc {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct ContainsCase {
    const char *why;
    Rect rect;
    Vec2 point;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the reason in place of the
// struct's raw bytes.
void PrintTo(const ContainsCase &c, std::ostream *os) { *os << c.why; }

class RectContains : public testing::TestWithParam<ContainsCase> {};

TEST_P(RectContains, MatchesEdgeRules) {
    const ContainsCase &c = GetParam();
    EXPECT_EQ(c.rect.contains(c.point), c.expected) << c.why;
}

// Spans x from 1 to 4 and y from 2 to 6. Width, height and origin all differ, so swapped axes or a
// size taken for a far edge would show.
const Rect UNIT{1.0f, 2.0f, 3.0f, 4.0f};

// All four edges are inclusive. Floats just above 4 lie about 4.8e-7 apart, so 4 + 1e-9 narrows to
// exactly 4 and counts as inside, while 6.001 stays beyond the bottom edge.
INSTANTIATE_TEST_SUITE_P(
    Table, RectContains,
    testing::Values(ContainsCase{"inside", UNIT, {2.0, 3.0}, true},
                    ContainsCase{"top-left corner belongs", UNIT, {1.0, 2.0}, true},
                    ContainsCase{"bottom-right corner belongs", UNIT, {4.0, 6.0}, true},
                    ContainsCase{"left edge belongs", UNIT, {1.0, 5.0}, true},
                    ContainsCase{"just left of the left edge", UNIT, {0.999, 3.0}, false},
                    ContainsCase{"just below the bottom edge", UNIT, {2.0, 6.001}, false},
                    // Closer to the edge than float resolution: narrowed onto it.
                    ContainsCase{"below float resolution rounds onto the edge", UNIT, {4.0 + 1e-9, 3.0}, true},
                    ContainsCase{"NaN x", UNIT, {NaN, 3.0}, false}, ContainsCase{"NaN y", UNIT, {2.0, NaN}, false},
                    ContainsCase{"negative width holds nothing", Rect{1, 1, -1, 1}, {0.5, 1.5}, false},
                    ContainsCase{"negative height holds nothing", Rect{1, 1, 1, -1}, {1.5, 0.5}, false},
                    ContainsCase{"degenerate rect holds its point", Rect{1, 1, 0, 0}, {1.0, 1.0}, true}));

TEST(RectCorner, SumsInFloat) {
    const Rect r{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(r.corner(TOP_LEFT), (Vec2{0.1f, 0.2f}));
    EXPECT_EQ(r.corner(TOP_RIGHT), (Vec2{0.1f + 0.3f, 0.2f}));
    EXPECT_EQ(r.corner(BOTTOM_LEFT), (Vec2{0.1f, 0.2f + 0.4f}));
    EXPECT_EQ(r.corner(BOTTOM_RIGHT), (Vec2{0.1f + 0.3f, 0.2f + 0.4f}));
    // The float sum differs from the double sum of the same fields.
    EXPECT_NE(r.corner(TOP_RIGHT).x, static_cast<double>(0.1f) + static_cast<double>(0.3f));
}

// The argument's corners are tested against the receiver: those of small lie within 0 to 10, but
// none of big's lie within 2 to 3.
TEST(RectContainsRect, IsNotSymmetric) {
    const Rect big{0, 0, 10, 10};
    const Rect small{2, 2, 1, 1};
    EXPECT_TRUE(big.contains_rect(small));
    EXPECT_FALSE(small.contains_rect(big));
}

// The two overlap in the square from (2, 2) to (4, 4), yet neither has a corner inside the other,
// so a true overlap is answered with false.
TEST(RectContainsRect, PlusSignCrossingIsFalse) {
    const Rect wide{0, 2, 6, 2};
    const Rect tall{2, 0, 2, 6};
    EXPECT_FALSE(wide.contains_rect(tall));
    EXPECT_FALSE(tall.contains_rect(wide));
}

TEST(RectContainsRect, OneCornerSuffices) {
    // Of the second rectangle's corners only (1, 1) lies inside; the others have a coordinate of
    // 6.
    EXPECT_TRUE((Rect{0, 0, 2, 2}).contains_rect(Rect{1, 1, 5, 5}));
    EXPECT_TRUE((Rect{0, 0, 2, 2}).contains_rect(Rect{-5, -5, 5, 5})) << "corner shared at (0, 0)";
}

// The order matters: self is the receiver, and swapping it with other can change the result.
struct IntersectionCase {
    const char *why;
    Rect self;
    Rect other;
    Rect expected;
};

void PrintTo(const IntersectionCase &c, std::ostream *os) { *os << c.why; }

class RectIntersection : public testing::TestWithParam<IntersectionCase> {};

TEST_P(RectIntersection, Table) {
    const IntersectionCase &c = GetParam();
    const Rect got = c.self.intersection(c.other);
    EXPECT_TRUE(got.equals(c.expected)) << c.why << ": got {" << got.x << ", " << got.y << ", " << got.w << ", "
                                        << got.h << "}";
}

// The first two rows are one pair in both orders: with no corner of other inside self, the result
// is ZERO despite the overlap. Touching at (0, 0) gives a rectangle of four zeros, which equals
// ZERO, whereas a shared edge keeps its height of 1 and stays distinguishable.
INSTANTIATE_TEST_SUITE_P(
    Table, RectIntersection,
    testing::Values(IntersectionCase{"inner rect", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
                    IntersectionCase{"covering rect has no corner inside", {2, 3, 4, 5}, {0, 0, 10, 10}, ZERO},
                    IntersectionCase{"partial overlap", {0, 0, 4, 4}, {2, 2, 4, 4}, {2, 2, 2, 2}},
                    IntersectionCase{"shared edge gives zero width", {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}},
                    IntersectionCase{"negative width self is ZERO", {1, 1, -1, 1}, {0, 0, 5, 5}, ZERO},
                    IntersectionCase{"disjoint", {0, 0, 1, 1}, {5, 5, 1, 1}, ZERO},
                    IntersectionCase{"touch at the origin corner is ZERO", {0, 0, 1, 1}, {-1, -1, 1, 1}, ZERO}));

// Fields compare as floats, not as bytes: the two zeros match, and NaN differs even from itself.
TEST(RectEquals, ZeroRecognition) {
    EXPECT_TRUE(ZERO.equals(Rect{0, 0, 0, 0}));
    EXPECT_TRUE(ZERO.equals(Rect{-0.0f, 0, -0.0f, 0})) << "-0 equals 0";
    EXPECT_FALSE(ZERO.equals(Rect{1, 0, 0, 1})) << "zero width with non-zero height is not ZERO";
    EXPECT_FALSE(ZERO.equals(Rect{0, 0, 0, 1}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE((Rect{nan, 0, 0, 0}).equals(Rect{nan, 0, 0, 0}));
}

// The float overload computes sine and cosine in single precision and widens afterwards. Near pi
// the sine is about -8.7e-8, where the two precisions give different doubles, so changing an
// argument's type changes the result.
TEST(AngleToCart, FloatAndDoubleOverloadsDiffer) {
    const float angle = 3.1415927f;
    const Vec2 single = angle_to_cart(angle);
    const Vec2 twice = angle_to_cart(static_cast<double>(angle));
    EXPECT_EQ(single.x, static_cast<double>(std::cos(angle)));
    EXPECT_EQ(single.y, static_cast<double>(std::sin(angle)));
    EXPECT_EQ(twice.y, std::sin(static_cast<double>(angle)));
    EXPECT_NE(single.y, twice.y);
}

// The length of (3, 4) is 5, so each component is multiplied by 0.2; dividing 3 by 5 would give
// 0.6 and fail. A zero vector comes back as zero instead of turning into NaN through 0 times
// infinity.
TEST(VectorHelpers, NormalizeMultipliesByReciprocal) {
    const Vec2 n = normalize({3.0, 4.0});
    EXPECT_EQ(n.x, 3.0 * 0.2);
    EXPECT_EQ(n.y, 4.0 * 0.2);
    EXPECT_NE(n.x, 0.6) << "3 * 0.2 is the double just above 0.6";
    EXPECT_EQ(normalize({0.0, 0.0}), (Vec2{0.0, 0.0}));
    const Vec2 nan = normalize({NaN, 1.0});
    EXPECT_TRUE(std::isnan(nan.x));
}

TEST(VectorHelpers, DotLengthDistance) {
    EXPECT_EQ(dot({1.0, 2.0}, {3.0, 4.0}), 11.0);
    EXPECT_EQ(length({3.0, 4.0}), 5.0);
    EXPECT_EQ(distance({1.0, 1.0}, {4.0, 5.0}), 5.0);
}

// The x result must keep the cosine's residue of about 6e-17 rather than being snapped to zero.
TEST(VectorHelpers, RotateByHalfPi) {
    const double half_pi = 1.5707963267948966;
    const Vec2 r = rotate({1.0, 0.0}, half_pi);
    EXPECT_EQ(r.x, std::cos(half_pi));
    EXPECT_GT(r.x, 0.0) << "cos of the double nearest pi/2 is tiny and positive";
    EXPECT_EQ(r.y, 1.0);
}

// Converting an out-of-range or NaN double to int is undefined behaviour in C++, so both helpers
// clamp to the int limits and turn NaN into 0.
TEST(Narrowing, TruncatesAndFloorsSaturatingAtTheIntRange) {
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr double INF = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int truncated;
        int floored;
        const char *why;
    };
    // The rows around the limits separate the two helpers: -2147483648.5 truncates to the minimum
    // itself, but its floor, -2147483649, has to be clamped. -2147483647.5 needs no clamping, yet
    // the results differ by one.
    const Case cases[] = {
        {1.9, 1, 1, "neither rounds to nearest"},
        {-1.9, -1, -2, "negatives: toward zero, toward minus infinity"},
        {-0.5, 0, -1, "a cell left of the origin floors to -1"},
        {-0.0, 0, 0, "negative zero"},
        {-3.0, -3, -3, "whole numbers stay"},
        {-4.9e-324, 0, -1, "the smallest negative double"},
        {2147483647.9, MAX, MAX, "onto the top of the range"},
        {2147483648.0, MAX, MAX, "first value beyond the range"},
        {-2147483648.0, MIN, MIN, "the bottom of the range itself"},
        {-2147483648.5, MIN, MIN, "floors below the range, truncates onto it"},
        {-2147483647.5, -2147483647, MIN, "floors onto the bottom of the range"},
        {-2147483649.0, MIN, MIN, "below the range"},
        {1e300, MAX, MAX, "far beyond"},
        {INF, MAX, MAX, "infinity"},
        {-INF, MIN, MIN, "minus infinity"},
        {std::nan(""), 0, 0, "NaN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(truncate_saturated(c.value), c.truncated);
        EXPECT_EQ(floor_saturated(c.value), c.floored);
    }
}

TEST(Truncation, VectorComponentsEachSaturate) {
    const IntPair p = truncate_to_ints({-2.7, 2.7});
    EXPECT_EQ(p.x, -2);
    EXPECT_EQ(p.y, 2);
    // One component clamps while the other becomes 0, so neither affects its neighbour.
    const IntPair far = truncate_to_ints({1e300, NaN});
    EXPECT_EQ(far.x, std::numeric_limits<int>::max());
    EXPECT_EQ(far.y, 0);
}

} // namespace
} // namespace gc
