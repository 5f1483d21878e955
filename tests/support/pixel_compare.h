// Comparing two pictures of the 800 x 450 view pixel for pixel, with a
// failure message that names the first differing pixel and the count.
#pragma once

#include "core/records.h"

#include <gtest/gtest.h>

#include <vector>

namespace render_scenes {

testing::AssertionResult same_pixels(const std::vector<gc::Colour> &expected, const std::vector<gc::Colour> &actual);

} // namespace render_scenes
