// The command line of the demo player, gridcaster_demo:
//
//   gridcaster_demo DEMO [--png DIR] [--draw-lists DIR] [--frames LIST | --every N] [--trace FILE] [--timedemo]
//
// Frame 0 is the first frame the demo runs, whose picture is the start view.
// --frames (a comma list of frame numbers) or --every N (frames 0, N, 2N, ...)
// choose the frames whose view --png writes as DIR/frame_NNNNNN.png and whose
// draw lists --draw-lists writes as DIR/frame_NNNNNN.txt; without either, every
// frame is chosen. --trace writes the simulation's state at the end of every
// frame to FILE, one line a frame (trace.h). --timedemo times the passes of
// every frame. A mistake here is a usage error, which the player reports with
// exit status 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gc {

inline constexpr const char *DEMO_USAGE =
    "usage: gridcaster_demo DEMO [--png DIR] [--draw-lists DIR] [--frames LIST | --every N] [--trace FILE] "
    "[--timedemo]";

struct DemoOptions {
    std::string demo_path;
    std::string png_dir;          // empty: no pictures
    std::string draw_lists_dir;   // empty: no draw lists
    std::string trace_path;       // empty: no trace
    std::vector<uint64_t> frames; // ascending, without repeats; empty: see every
    uint64_t every;               // 0 when not given
    bool timedemo;
    bool help;
};

// Reads argv[1] to argv[argc - 1]. On failure answers false with what was
// wrong in `error`. --help (or -h) alone asks for the usage.
bool parse_demo_options(int argc, const char *const *argv, DemoOptions &options, std::string &error);

// Whether frame `frame` is one whose picture and draw lists are written.
bool frame_chosen(const DemoOptions &options, uint64_t frame);

// The name of a frame's files, frame_NNNNNN with at least six digits, so that
// they sort in frame order.
std::string frame_file_stem(uint64_t frame);

} // namespace gc
