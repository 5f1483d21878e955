// The command line of the demo player, gridcaster_demo, in the shell's
// conventions: options in any order around the one demo, a value after the
// option or after '=' (`--png DIR`, `--png=DIR`), `--` ending the options.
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
#include <string_view>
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
    bool version;
};

// A frame count or number: decimal digits alone (no sign, spaces or
// fraction) that fit in 64 bits.
bool parse_count(std::string_view text, uint64_t &value);

// What --help prints after the usage: every option, from the same table the
// parser reads, and the exit statuses.
std::string demo_help();

// Reads argv[1] to argv[argc - 1]. On failure answers false with what was
// wrong in `error`. With --help (or -h) or --version the rest of the line
// need not make a run: no demo is needed.
bool parse_demo_options(int argc, const char *const *argv, DemoOptions &options, std::string &error);

// Whether frame `frame` is one whose picture and draw lists are written.
bool frame_chosen(const DemoOptions &options, uint64_t frame);

// The name of a frame's files, frame_NNNNNN with at least six digits, so that
// they sort in frame order.
std::string frame_file_stem(uint64_t frame);

} // namespace gc
