// The demo player's --timedemo report: per-frame seconds of each render pass
// and of the simulation step, summarised as min / median / 99th percentile in
// microseconds and as multiples of one fill of the pixel buffer timed in the
// same run, which makes figures from different machines comparable; and the
// frames per second the demo would reach on one core.
//
// A demo may run for 10^9 frames, so no sample is kept: each one is counted
// in a histogram of fixed size whose buckets split every octave (a power of
// two of seconds) into OCTAVE_BUCKETS equal parts. A bucket answers its
// middle, which is within 1 / (2 * OCTAVE_BUCKETS), 0.4 %, of every sample it
// counts; the count, sum, min and max are kept exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gc {

inline constexpr int OCTAVE_BUCKETS = 128;
// The octaves counted, from 2^-30 s (0.93 ns, below the clock's nanosecond)
// to 2^20 s (12 days); a sample outside them counts in the first or last.
inline constexpr int LOWEST_OCTAVE = -30;
inline constexpr int OCTAVES = 50;
// One more bucket, the first, for samples of 0 s and below.
inline constexpr std::size_t HISTOGRAM_BUCKETS = 1 + std::size_t{OCTAVES} * OCTAVE_BUCKETS;

struct TimeHistogram {
    uint64_t count = 0;
    double sum = 0.0;
    double min = 0.0; // meaningful once count > 0
    double max = 0.0;
    std::vector<uint64_t> buckets = std::vector<uint64_t>(HISTOGRAM_BUCKETS);
};

void add_sample(TimeHistogram &histogram, double seconds);

// One histogram a series, in seconds.
struct TimedemoSamples {
    TimeHistogram floors; // floor and ceiling, and the background fill where it is needed
    TimeHistogram walls;  // depth reset and walls
    TimeHistogram sprites;
    TimeHistogram simulation;
    TimeHistogram frame; // the whole frame, drawing and simulation, without what the player writes
    TimeHistogram fill;  // one fill of the pixel buffer, the baseline
};

struct Spread {
    double min;    // exact
    double median; // the mean of the two middle samples of an even count
    double p99;    // nearest rank: the smallest sample at or above 99 % of them
};

// The spread of a histogram that counts at least one sample: the min exactly,
// the median and p99 from the buckets holding their ranks, within 0.4 % (and
// never outside the min and max).
Spread spread_of(const TimeHistogram &histogram);

// The report as a Markdown table and one line of frames per second; `demo`
// names the demo, `instructions` the renderer's path it ran on. Every
// histogram must count at least one sample.
std::string timedemo_report(const TimedemoSamples &samples, const std::string &demo, const char *instructions);

} // namespace gc
