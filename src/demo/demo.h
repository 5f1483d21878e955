// Demos: a game's input written down as plain text, one step a line, so that a
// person can write one by hand and the demo player can replay it frame by
// frame through the game's own frame function.
//
//   # walk forwards for one second, then fire once
//   60 0.016666668 W -
//   1  0.016666668 - SPACE
//
// A step line is four fields separated by spaces or tabs:
//   FRAMES      how many frames the step lasts, a whole number from 1 to
//               MAX_STEP_FRAMES
//   FRAME_TIME  the frame time of each of them in seconds, a decimal number
//               that reads as a finite float at least 0 (1e-400 is 0)
//   HELD        '-' or a comma list of W, S, A, D, LALT: held on every frame
//   PRESSED     '-' or a comma list of SPACE, RALT: pressed on the step's
//               first frame only, since a press is one event
// '#' starts a comment that runs to the end of the line; blank lines are
// skipped. A line ends with "\n" or "\r\n" and holds at most MAX_LINE_LENGTH
// bytes before it (a character of UTF-8 text may take up to four); a UTF-8
// byte-order mark before the first line is skipped. A demo holds at least one
// step.
//
// Errors read "FILE:LINE: expected ..., got ...", or "FILE: ..." for a demo
// that is empty or cannot be read; bytes that do not print show as \xNN.
#pragma once

#include "game/demo_format.h"
#include "game/input.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

struct DemoStep {
    uint32_t frames;
    float frame_time;
    KeysHeld held;
    KeysPressed pressed;
    int line; // where the step stands in its file, from 1
};

struct Demo {
    std::vector<DemoStep> steps;
    uint64_t frame_count; // the sum of the steps' frames
};

// Parses a whole demo held in memory; `file` only names it in errors. On
// failure answers false with the first error in `error` and leaves `demo`
// empty.
bool parse_demo(std::string_view text, const char *file, Demo &demo, std::string &error);

// Reads and parses the demo at `path`, stopping at the first error, so a file
// that never ends (a device, say) costs no more than one over-long line.
bool read_demo_file(const char *path, Demo &demo, std::string &error);

// The input of frame `frame` (from 0) of a step: its held keys and frame time
// on every frame, its pressed keys on frame 0 alone.
FrameInput step_input(const DemoStep &step, uint32_t frame);

} // namespace gc
