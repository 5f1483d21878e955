/*
 * Turns timing samples into a fixed-size histogram and the histogram into a Markdown report.
 * Adding a sample updates the exact count, sum, min and max and one bucket counter. The report
 * then finds medians and 99th percentiles by walking the counters up to a rank, and divides them
 * by the median fill time. Bucket lookup and bucket middle are inverses, so their index arithmetic
 * must change together.
 */
#include "demo/timedemo.h"

#include "core/diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace gc {

namespace {

constexpr double MICROSECONDS = 1e6;

// Cuts text off at 255 characters, so the demo's name, whose length is not bounded, is joined to
// the report outside it. The attribute lets the compiler check arguments against the format.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// frexp answers seconds = m * 2^e with m in [0.5, 1), so the octave is
// [2^(e-1), 2^e) and (m - 0.5) * 2 * OCTAVE_BUCKETS, exact in binary, is the
// bucket within it.
std::size_t bucket_of(double seconds) {
    // Written as a negation so that NaN lands here too.
    if (!(seconds > 0.0)) {
        return 0;
    }
    int exponent = 0;
    const double mantissa = std::frexp(seconds, &exponent);
    // For 1 µs, frexp gives 0.524288 * 2^-19, so the octave is -19 - 1 + 30 = 10, the part is
    // 0.024288 * 256 cut to 6, and the bucket is 1 + 10 * 128 + 6 = 1287.
    const int octave = exponent - 1 - LOWEST_OCTAVE;
    if (octave < 0) {
        return 1;
    }
    if (octave >= OCTAVES) {
        return HISTOGRAM_BUCKETS - 1;
    }
    const auto part = static_cast<std::size_t>((mantissa - 0.5) * (2 * OCTAVE_BUCKETS));
    return 1 + static_cast<std::size_t>(octave) * OCTAVE_BUCKETS + part;
}

// Undoes bucket_of: bucket 1287 gives octave 10 and part 6, hence (0.5 + 6.5 / 256) * 2^-19, about
// 1.002 µs.
double middle_of(std::size_t bucket) {
    if (bucket == 0) {
        return 0.0;
    }
    const int octave = static_cast<int>((bucket - 1) / OCTAVE_BUCKETS);
    const auto part = static_cast<double>((bucket - 1) % OCTAVE_BUCKETS);
    const double unit = 1.0 / (2 * OCTAVE_BUCKETS);
    return std::ldexp(0.5 + (part + 0.5) * unit, octave + LOWEST_OCTAVE + 1);
}

// The sample of rank `rank` (from 1) in ascending order, as its bucket
// answers it; the exact min and max bound it.
double sample_at_rank(const TimeHistogram &histogram, uint64_t rank) {
    uint64_t below = 0;
    std::size_t bucket = 0;
    // The rank must lie between 1 and count. The counters add up to count, so the walk then stops
    // inside the vector; a larger rank would run past its end.
    while (below + histogram.buckets[bucket] < rank) {
        below += histogram.buckets[bucket];
        ++bucket;
    }
    return std::clamp(middle_of(bucket), histogram.min, histogram.max);
}

} // namespace

void add_sample(TimeHistogram &histogram, double seconds) {
    // A negative or NaN time counts as 0, which keeps NaN out of the sum, min and max.
    if (!(seconds >= 0.0)) {
        seconds = 0.0;
    }
    // The first sample replaces the initial 0, which would otherwise stay the min for good; count
    // must therefore be raised after these two lines.
    histogram.min = histogram.count == 0 ? seconds : std::min(histogram.min, seconds);
    histogram.max = histogram.count == 0 ? seconds : std::max(histogram.max, seconds);
    ++histogram.count;
    histogram.sum += seconds;
    ++histogram.buckets[bucket_of(seconds)];
}

// With 5 samples the median is rank 3, with 4 the mean of ranks 2 and 3. With 150 samples p99 is
// rank (14850 + 99) / 100 = 149.
Spread spread_of(const TimeHistogram &histogram) {
    const uint64_t count = histogram.count;
    GC_CHECK(count > 0);
    const double median = count % 2 == 1
                              ? sample_at_rank(histogram, count / 2 + 1)
                              : (sample_at_rank(histogram, count / 2) + sample_at_rank(histogram, count / 2 + 1)) / 2.0;
    // ceil(0.99 * count) in integers, so no rounding of 0.99 moves the rank.
    const uint64_t rank = (99 * count + 99) / 100;
    return Spread{histogram.min, median, sample_at_rank(histogram, rank)};
}

std::string timedemo_report(const TimedemoSamples &samples, const std::string &demo, const char *instructions) {
    const double fill = spread_of(samples.fill).median;
    // The fill median divides every row below, so a zero would make the ratios meaningless.
    GC_CHECK(fill > 0.0);
    const auto frames = static_cast<unsigned long long>(samples.frame.count);
    std::string report = "timedemo of " + demo + ": " + std::to_string(frames) + " frames on the " + instructions +
                         " instructions; one fill of the pixel buffer takes " +
                         formatted("%.1f µs (median of %llu)\n\n", fill * MICROSECONDS,
                                   static_cast<unsigned long long>(samples.fill.count)) +
                         "| pass | min µs | median µs | p99 µs | min × fill | median × fill | p99 × fill |\n"
                         "|---|---:|---:|---:|---:|---:|---:|\n";
    // The rows refer to the histograms rather than copy their thousands of counters.
    const struct {
        const char *name;
        const TimeHistogram &samples;
    } rows[] = {{"floor and ceiling", samples.floors},
                {"walls", samples.walls},
                {"sprites", samples.sprites},
                {"simulation", samples.simulation},
                {"whole frame", samples.frame}};
    for (const auto &row : rows) {
        const Spread spread = spread_of(row.samples);
        report += std::string("| ") + row.name + " | " +
                  formatted("%.1f | %.1f | %.1f | ", spread.min * MICROSECONDS, spread.median * MICROSECONDS,
                            spread.p99 * MICROSECONDS) +
                  formatted("%.2f | %.2f | %.2f |\n", spread.min / fill, spread.median / fill, spread.p99 / fill);
    }
    // Uses the exact sum of frame times, not the buckets: 600 frames in 2 s give 300.
    report += formatted("\nframes per second on one core: %.0f (%llu frames in %.3f s)\n",
                        static_cast<double>(frames) / samples.frame.sum, frames, samples.frame.sum);
    return report;
}

} // namespace gc
