// Recording a game as it is played: the demo (demo/demo.h describes the
// format) of the frames' inputs, written to a file while the game runs. A
// comment header, then a step a frame, merged into the step before while the
// frame time (bit for bit) and the held keys stay the same and nothing is
// pressed. Frame times are written in the shortest form that reads back as
// the same float, so the replay is exact. Each frame's line is in the file as
// soon as the frame's input is known, and the file only ever holds whole
// lines, so a game that is killed or crashes leaves a demo of every frame it
// ran.
#pragma once

#include "game/input.h"

#include <cstdint>
#include <string>

namespace gc {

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

} // namespace gc
