#include "demo/timedemo.h"

#include "core/diagnostics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <numeric>

namespace gc {

namespace {

constexpr double MICROSECONDS = 1e6;

[[gnu::format(printf, 1, 2)]] std::string formatted(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

Spread spread_of(std::vector<double> samples) {
    GC_CHECK(!samples.empty());
    std::sort(samples.begin(), samples.end());
    const std::size_t count = samples.size();
    const double median = count % 2 == 1 ? samples[count / 2] : (samples[count / 2 - 1] + samples[count / 2]) / 2.0;
    // ceil(0.99 * count) in integers, so no rounding of 0.99 moves the rank.
    const std::size_t rank = (99 * count + 99) / 100;
    return Spread{samples.front(), median, samples[rank - 1]};
}

std::string timedemo_report(const TimedemoSamples &samples, const std::string &demo) {
    const double fill = spread_of(samples.fill).median;
    GC_CHECK(fill > 0.0);
    std::string report = "timedemo of " + demo + ": " + std::to_string(samples.frame.size()) +
                         " frames; one fill of the pixel buffer takes " +
                         formatted("%.1f µs (median of %zu)\n\n", fill * MICROSECONDS, samples.fill.size()) +
                         "| pass | min µs | median µs | p99 µs | min × fill | median × fill | p99 × fill |\n"
                         "|---|---:|---:|---:|---:|---:|---:|\n";
    const struct {
        const char *name;
        const std::vector<double> &samples;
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
    const double total = std::accumulate(samples.frame.begin(), samples.frame.end(), 0.0);
    report += formatted("\nframes per second on one core: %.0f (%zu frames in %.3f s)\n",
                        static_cast<double>(samples.frame.size()) / total, samples.frame.size(), total);
    return report;
}

} // namespace gc
