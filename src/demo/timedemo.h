// The demo player's --timedemo report: per-frame seconds of each render pass
// and of the simulation step, summarised as min / median / 99th percentile in
// microseconds and as multiples of one fill of the pixel buffer timed in the
// same run, which makes figures from different machines comparable; and the
// frames per second the demo would reach on one core.
#pragma once

#include <string>
#include <vector>

namespace gc {

// One sample a frame, in seconds.
struct TimedemoSamples {
    std::vector<double> floors; // floor and ceiling, and the background fill where it is needed
    std::vector<double> walls;  // depth reset and walls
    std::vector<double> sprites;
    std::vector<double> simulation;
    std::vector<double> frame; // the whole frame, drawing and simulation, without what the player writes
    std::vector<double> fill;  // one fill of the pixel buffer, the baseline
};

struct Spread {
    double min;
    double median; // the mean of the two middle samples of an even count
    double p99;    // nearest rank: the smallest sample at or above 99 % of them
};

// The spread of a non-empty list of samples.
Spread spread_of(std::vector<double> samples);

// The report as a Markdown table and one line of frames per second; `demo`
// names the demo. Every list must hold at least one sample.
std::string timedemo_report(const TimedemoSamples &samples, const std::string &demo);

} // namespace gc
