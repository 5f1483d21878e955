// The statistics and the table of the demo player's --timedemo: the
// histogram's spread against the exact one of every sample kept and sorted,
// on the recorded times of a real run and on shapes made to be hard.
#include "case_name.h"
#include "demo/timedemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gc {
namespace {

// The bound the histogram promises, which must keep within the 1 % asked of it.
constexpr double BOUND = 1.0 / (2 * OCTAVE_BUCKETS);
static_assert(BOUND <= 0.01);

// The exact spread: every sample sorted, the median the middle one or the mean
// of the two middle ones, the p99 of nearest rank ceil(0.99 * count).
Spread exact_spread(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const std::size_t count = samples.size();
    const double median = count % 2 == 1 ? samples[count / 2] : (samples[count / 2 - 1] + samples[count / 2]) / 2.0;
    return Spread{samples.front(), median, samples[(99 * count + 99) / 100 - 1]};
}

TimeHistogram histogram_of(const std::vector<double> &samples) {
    TimeHistogram histogram;
    for (const double sample : samples) {
        add_sample(histogram, sample);
    }
    return histogram;
}

void expect_close(double got, double exact, const char *what) {
    EXPECT_LE(std::fabs(got - exact), BOUND * exact) << what << ": " << got << " s against exactly " << exact << " s";
}

void expect_spread_near_exact(const std::vector<double> &samples) {
    const TimeHistogram histogram = histogram_of(samples);
    const Spread got = spread_of(histogram);
    const Spread exact = exact_spread(samples);
    EXPECT_EQ(got.min, exact.min);
    expect_close(got.median, exact.median, "median");
    expect_close(got.p99, exact.p99, "p99");
    EXPECT_EQ(histogram.count, samples.size());
}

// tests/data/timedemo_times.txt: six columns of nanoseconds a frame.
std::vector<std::vector<double>> recorded_series() {
    std::ifstream in(TIMEDEMO_TIMES);
    EXPECT_TRUE(in) << "cannot read " << TIMEDEMO_TIMES;
    std::vector<std::vector<double>> series(6);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        for (std::vector<double> &column : series) {
            double nanoseconds = 0.0;
            fields >> nanoseconds;
            column.push_back(nanoseconds * 1e-9);
        }
        EXPECT_TRUE(fields) << line;
    }
    return series;
}

TEST(TimedemoSpread, OnTheRecordedTimesOfARunIsWithinTheBoundOfTheExactOne) {
    const std::vector<std::vector<double>> series = recorded_series();
    const char *const names[] = {"floors", "walls", "sprites", "simulation", "frame", "fill"};
    for (std::size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(series[i].size(), 6153u);
        expect_spread_near_exact(series[i]);
    }
}

struct SpreadCase {
    const char *why;
    std::vector<double> samples;
};
void PrintTo(const SpreadCase &row, std::ostream *out) { *out << row.why; }

class TimedemoShapes : public testing::TestWithParam<SpreadCase> {};

TEST_P(TimedemoShapes, SpreadIsWithinTheBoundOfTheExactOne) { expect_spread_near_exact(GetParam().samples); }

// n samples from `first` to `last` seconds, equally spaced on a log scale, in
// descending order, so that a spread that forgot to order them shows.
std::vector<double> log_spaced(int n, double first, double last) {
    std::vector<double> samples;
    for (int i = n - 1; i >= 0; --i) {
        samples.push_back(first * std::pow(last / first, i / (n - 1.0)));
    }
    return samples;
}

std::vector<double> microseconds_descending(int n) {
    std::vector<double> samples;
    for (int i = n; i >= 1; --i) {
        samples.push_back(i * 1e-6);
    }
    return samples;
}

std::vector<double> repeated(std::vector<double> samples, int times) {
    std::vector<double> out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), samples.begin(), samples.end());
    }
    return out;
}

// Powers of two and their neighbours: the edges of octaves and buckets.
std::vector<double> bucket_edges() {
    std::vector<double> samples;
    for (int exponent = -29; exponent <= 19; exponent += 3) {
        const double edge = std::ldexp(1.0, exponent);
        samples.insert(samples.end(), {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 1e9),
                                       edge * (1.0 + 1.0 / (2 * OCTAVE_BUCKETS))});
    }
    return samples;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimedemoShapes,
    testing::Values(SpreadCase{"one sample is all three", {7e-4}},
                    SpreadCase{"two samples: median between, p99 the larger", {4e-6, 2e-6}},
                    SpreadCase{"odd count: the middle sample", {5e-6, 1e-6, 3e-6}},
                    SpreadCase{"100 samples: p99 is the 99th, not the largest", microseconds_descending(100)},
                    SpreadCase{"101 samples: rank ceil(99.99), the 100th", microseconds_descending(101)},
                    SpreadCase{"1000 samples: the 990th", microseconds_descending(1000)},
                    SpreadCase{"one slow outlier moves p99 but not the median",
                               {1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 50e-6}},
                    SpreadCase{"two modes far apart: the even median is the mean of one from each",
                               repeated({100e-6, 10e-3}, 500)},
                    SpreadCase{"samples of 0 s, as a pass that did nothing may take", {0.0, 0.0, 0.0, 2e-7, 3e-7}},
                    SpreadCase{"a nanosecond to a day, every octave", log_spaced(10001, 1e-9, 86400.0)},
                    SpreadCase{"the edges of octaves and buckets", bucket_edges()},
                    SpreadCase{"a heavy tail: p99 far above the median",
                               [] {
                                   std::vector<double> samples = repeated({500e-6}, 980);
                                   const std::vector<double> tail = log_spaced(20, 1e-3, 2.0);
                                   samples.insert(samples.end(), tail.begin(), tail.end());
                                   return samples;
                               }()}),
    case_name<SpreadCase>);

TEST(TimedemoSpread, OfSamplesOutsideTheOctavesStaysWithinTheMinAndMax) {
    // Below 2^-30 s and above 2^20 s a bucket is far wider than its samples;
    // the exact min and max bound what it answers.
    for (const std::vector<double> &samples : {std::vector<double>{1e-12, 2e-12, 3e-12}, {2e6, 3e6, 4e6}}) {
        const Spread got = spread_of(histogram_of(samples));
        EXPECT_EQ(got.min, samples[0]);
        EXPECT_GE(got.median, samples[0]);
        EXPECT_LE(got.median, samples[2]);
        EXPECT_LE(got.p99, samples[2]);
        EXPECT_GE(got.p99, got.median);
    }
}

TEST(TimedemoSpread, CountsANegativeOrNaNSampleAsZero) {
    const TimeHistogram histogram = histogram_of({-1e-6, std::nan(""), 4e-6});
    const Spread got = spread_of(histogram);
    EXPECT_EQ(got.min, 0.0);
    EXPECT_EQ(got.median, 0.0);
    EXPECT_EQ(histogram.sum, 4e-6);
}

// Every count from 1 to 1000 against a plain sort read by the definitions: the
// 99th percentile is the smallest sample that at least 99 % of the samples do
// not exceed. The samples are distinct and 1 % apart, more than twice the
// histogram's bound, so a rank one off cannot pass; they come in a scrambled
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
        const Spread got = spread_of(histogram_of(samples));
        ASSERT_EQ(got.min, sorted.front());
        ASSERT_LE(std::fabs(got.median - median), BOUND * median);
        ASSERT_LE(std::fabs(got.p99 - sorted[p99]), BOUND * sorted[p99]);
    }
}

TEST(TimedemoReport, GivesMicrosecondsMultiplesOfTheFillAndFramesPerSecond) {
    TimedemoSamples samples;
    // k * 2^exponent with k odd from 257 to 511 is the middle of a bucket, which
    // the histogram answers exactly, so the table below can be exact.
    const auto add = [](TimeHistogram &histogram, int exponent, std::initializer_list<int> odd_ks) {
        for (const int k : odd_ks) {
            add_sample(histogram, std::ldexp(k, exponent));
        }
    };
    // Four frames; one fill takes 335 * 2^-24 s, 19.97 µs, the baseline.
    add(samples.fill, -24, {335, 335, 335, 335});
    add(samples.floors, -20, {419, 479, 509, 479});
    add(samples.walls, -23, {401, 401, 401, 401});
    add(samples.sprites, -29, {257, 385, 511, 385});
    add(samples.simulation, -26, {257, 257, 257});
    add(samples.simulation, -23, {259});
    add(samples.frame, -20, {505, 505, 505, 505});
    EXPECT_EQ(timedemo_report(samples, "demos/x.demo", "avx2"),
              "timedemo of demos/x.demo: 4 frames on the avx2 instructions; one fill of the pixel buffer takes 20.0 µs "
              "(median of 4)\n"
              "\n"
              "| pass | min µs | median µs | p99 µs | min × fill | median × fill | p99 × fill |\n"
              "|---|---:|---:|---:|---:|---:|---:|\n"
              "| floor and ceiling | 399.6 | 456.8 | 485.4 | 20.01 | 22.88 | 24.31 |\n"
              "| walls | 47.8 | 47.8 | 47.8 | 2.39 | 2.39 | 2.39 |\n"
              "| sprites | 0.5 | 0.7 | 1.0 | 0.02 | 0.04 | 0.05 |\n"
              "| simulation | 3.8 | 3.8 | 30.9 | 0.19 | 0.19 | 1.55 |\n"
              "| whole frame | 481.6 | 481.6 | 481.6 | 24.12 | 24.12 | 24.12 |\n"
              "\n"
              "frames per second on one core: 2076 (4 frames in 0.002 s)\n");
}

} // namespace
} // namespace gc
