// Demos: a game's input written down as plain text, one step a line, so that a
// person can write one by hand, the game can record what is played, and the
// demo player and the page can replay it frame by frame through the game's
// own frame function. This module is the format whole: its words and limits,
// the reader (demo_reader.cpp), the writer that records a game as it is
// played (demo_writer.cpp) and the checked write loop the writer and the demo
// player's outputs share.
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
// The key names are the key table's demo names (game/keys.h), in its order.
// '#' starts a comment that runs to the end of the line; blank lines are
// skipped. A line ends with "\n" or "\r\n" and holds at most MAX_LINE_LENGTH
// bytes before it (a character of UTF-8 text may take up to four); a UTF-8
// byte-order mark before the first line is skipped. A demo holds at least one
// step.
//
// Errors read "FILE:LINE: expected ..., got ...", or "FILE: ..." for a demo
// that is empty or cannot be read; bytes that do not print show as \xNN.
#pragma once

#include "game/input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

inline constexpr uint32_t MAX_STEP_FRAMES = 1000000000;
inline constexpr std::size_t MAX_LINE_LENGTH = 256;

// Reading.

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

// Recording: the demo of the frames' inputs, written to a file while the game
// runs. A comment header, then a step a frame, merged into the step before
// while the frame time (bit for bit) and the held keys stay the same and
// nothing is pressed. Frame times are written in the shortest form that reads
// back as the same float, so the replay is exact. Each frame's line is in the
// file as soon as the frame's input is known, and the file only ever holds
// whole lines, so a game that is killed or crashes leaves a demo of every
// frame it ran.

// The shortest decimal that the demo reader reads back as this very float.
// Only what the format holds: finite and not below 0.
std::string frame_time_text(float frame_time);

// The frame time a recording writes for a frame: the frame's own wherever the
// format holds it. A NaN is written as 0 and infinity as MAX_FRAME_TIME, which
// the simulation plays them as; a negative time, which no monotonic clock
// gives, as 0.
float recorded_frame_time(float frame_time);

// A recording being written: it owns its file descriptor from open_recording
// to close_recording.
struct Recording {
    int fd = -1;              // -1 once closed or after a failed write
    std::string path;         // names the file in errors
    bool in_place = false;    // a regular file: a merged frame rewrites the open step's count
    uint64_t written = 0;     // bytes of whole lines in the file
    uint64_t step_at = 0;     // where the open step's line starts
    FrameInput step{};        // the open step's input
    uint32_t step_frames = 0; // frames of the open step; 0 before the first
    uint64_t frames = 0;      // frames in the file
};

// Creates (or empties) the file at `path` and writes the header. On failure
// answers false with "cannot record to PATH: REASON" in `error`.
bool open_recording(const char *path, Recording &recording, std::string &error);

// Appends one frame, in one write of a whole line or one rewrite of the open
// step's count. Answers false only for the frame whose write failed, with the
// reason in `error`: the file is cut back to its whole lines and closed, and
// later frames are not written, so the file stays a demo of the frames up to
// the failure. A closed recording takes frames and writes nothing.
bool record_frame(Recording &recording, const FrameInput &input, std::string &error);

void close_recording(Recording &recording);

// Writes every byte of `bytes` to the descriptor, through short writes and
// interrupted calls. Answers 0, or the errno of the write that failed (EIO
// for a write that took nothing, which would be retried for ever).
int write_all(int fd, std::string_view bytes);

} // namespace gc
