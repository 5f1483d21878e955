/*
 * Compares two pictures in one pass that counts the differing pixels and remembers the first, then
 * turns the result into a gtest assertion with its message.
 */
#include "pixel_compare.h"

#include "render/rendering.h"

#include <cstddef>

namespace render_scenes {

namespace {

void print(testing::AssertionResult &result, gc::Colour c) {
    // The int conversions make the channels print as numbers, not as characters.
    result << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}

} // namespace

testing::AssertionResult same_pixels(const std::vector<gc::Colour> &expected, const std::vector<gc::Colour> &actual) {
    // The loop below indexes both vectors by one counter, so unequal sizes must end here.
    if (expected.size() != actual.size()) {
        return testing::AssertionFailure() << "sizes differ: " << expected.size() << " and " << actual.size();
    }
    std::size_t first = expected.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!(expected[i] == actual[i])) {
            first = count == 0 ? i : first;
            ++count;
        }
    }
    if (count == 0) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult result = testing::AssertionFailure();
    // Pixels are stored row by row: with a width of 800, index 1605 is (5, 2).
    result << count << " pixels differ; the first is (" << first % gc::VIEW_WIDTH << ", " << first / gc::VIEW_WIDTH
           << "): expected ";
    print(result, expected[first]);
    result << ", got ";
    print(result, actual[first]);
    return result;
}

} // namespace render_scenes
