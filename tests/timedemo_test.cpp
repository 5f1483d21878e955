// The statistics and the table of the demo player's --timedemo.
#include "case_name.h"
#include "demo/timedemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace gc {
namespace {

struct SpreadCase {
    const char *why;
    std::vector<double> samples;
    Spread expected;
};
void PrintTo(const SpreadCase &row, std::ostream *out) { *out << row.why; }

class SpreadOf : public testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadOf, GivesMinMedianAndNearestRankP99) {
    const Spread got = spread_of(GetParam().samples);
    EXPECT_EQ(got.min, GetParam().expected.min);
    EXPECT_EQ(got.median, GetParam().expected.median);
    EXPECT_EQ(got.p99, GetParam().expected.p99);
}

// 1 to n in descending order, so a spread that forgot to sort shows.
std::vector<double> descending(int n) {
    std::vector<double> samples;
    for (int i = n; i >= 1; --i) {
        samples.push_back(i);
    }
    return samples;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadOf,
    testing::Values(SpreadCase{"one sample is all three", {7.0}, {7.0, 7.0, 7.0}},
                    SpreadCase{"two samples: median between, p99 the larger", {4.0, 2.0}, {2.0, 3.0, 4.0}},
                    SpreadCase{"odd count: the middle sample", {5.0, 1.0, 3.0}, {1.0, 3.0, 5.0}},
                    SpreadCase{"100 samples: p99 is the 99th, not the largest", descending(100), {1.0, 50.5, 99.0}},
                    SpreadCase{"101 samples: rank ceil(99.99), the 100th", descending(101), {1.0, 51.0, 100.0}},
                    SpreadCase{"1000 samples: the 990th", descending(1000), {1.0, 500.5, 990.0}},
                    SpreadCase{"one slow outlier moves p99 but not the median",
                               {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 50.0},
                               {1.0, 1.0, 50.0}}),
    case_name<SpreadCase>);

// Every count from 1 to 1000 against a plain sort read by the definitions: the
// 99th percentile is the smallest sample that at least 99 % of the samples do
// not exceed. The samples are distinct, 1 % apart, and come in a scrambled
// order (7919 is a prime above every count, so i * 7919 mod n visits each).
TEST(SpreadOfEveryCount, MatchesASortedCopyFrom1To1000Samples) {
    for (std::size_t n = 1; n <= 1000; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> samples;
        for (std::size_t i = 0; i < n; ++i) {
            samples.push_back(1e-6 * std::pow(1.01, static_cast<double>(i * 7919 % n)));
        }
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        std::size_t p99 = 0;
        while (100 * (p99 + 1) < 99 * n) {
            ++p99;
        }
        const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
        const Spread got = spread_of(samples);
        ASSERT_EQ(got.min, sorted.front());
        ASSERT_EQ(got.median, median);
        ASSERT_EQ(got.p99, sorted[p99]);
    }
}

TEST(TimedemoReport, GivesMicrosecondsMultiplesOfTheFillAndFramesPerSecond) {
    TimedemoSamples samples;
    // Four frames; a fill of 20 µs (the median of 10, 20, 20, 30) is the baseline.
    samples.fill = {10e-6, 20e-6, 30e-6, 20e-6};
    samples.floors = {400e-6, 500e-6, 600e-6, 500e-6};
    samples.walls = {50e-6, 50e-6, 50e-6, 50e-6};
    samples.sprites = {1e-6, 2e-6, 3e-6, 2e-6};
    samples.simulation = {1e-6, 1e-6, 1e-6, 9e-6};
    samples.frame = {500e-6, 500e-6, 500e-6, 500e-6};
    EXPECT_EQ(timedemo_report(samples, "demos/x.demo"),
              "timedemo of demos/x.demo: 4 frames; one fill of the pixel buffer takes 20.0 µs (median of 4)\n"
              "\n"
              "| pass | min µs | median µs | p99 µs | min × fill | median × fill | p99 × fill |\n"
              "|---|---:|---:|---:|---:|---:|---:|\n"
              "| floor and ceiling | 400.0 | 500.0 | 600.0 | 20.00 | 25.00 | 30.00 |\n"
              "| walls | 50.0 | 50.0 | 50.0 | 2.50 | 2.50 | 2.50 |\n"
              "| sprites | 1.0 | 2.0 | 3.0 | 0.05 | 0.10 | 0.15 |\n"
              "| simulation | 1.0 | 1.0 | 9.0 | 0.05 | 0.05 | 0.45 |\n"
              "| whole frame | 500.0 | 500.0 | 500.0 | 25.00 | 25.00 | 25.00 |\n"
              "\n"
              "frames per second on one core: 2000 (4 frames in 0.002 s)\n");
}

} // namespace
} // namespace gc
