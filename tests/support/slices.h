// Long tests of many independent cases, each split into SLICES parameterised
// tests that check every SLICES-th case: ctest, and the shards of the
// emulated builds, run the slices side by side. Every case is still drawn in
// its order, so the cases are the same however they are sliced.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

inline constexpr int SLICES = 6;

class Slice : public testing::TestWithParam<int> {
  protected:
    // Whether the case numbered `i` is this slice's to check.
    bool mine(std::size_t i) const { return static_cast<int>(i % SLICES) == GetParam(); }
};
