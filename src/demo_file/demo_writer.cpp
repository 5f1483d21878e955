#include "demo_file/demo_file.h"

#include "core/decimal.h"
#include "core/diagnostics.h"
#include "game/frame.h"
#include "game/keys.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gc {

namespace {

const char RECORDING_HEADER[] = "# A game of gridcaster as it was played, recorded frame by frame; replay it\n"
                                "# with gridcaster_demo FILE. Frame times are the game's clock, written so that\n"
                                "# they read back as the very same float.\n"
                                "# Each line: frames, frame time in seconds, keys held, keys pressed.\n";

// Wide enough for MAX_STEP_FRAMES, so that a step's count grows in place: a
// merged frame overwrites the digits and never moves the rest of the line.
constexpr std::size_t COUNT_WIDTH = 10;
static_assert(MAX_STEP_FRAMES == 1000000000, "COUNT_WIDTH holds the digits of MAX_STEP_FRAMES");

std::string count_field(uint32_t frames) {
    std::string field = std::to_string(frames);
    field.resize(COUNT_WIDTH, ' ');
    return field;
}

// The demo names of the keys of `use` that are down in `input`, or '-'.
std::string key_list(KeyUse use, const FrameInput &input) {
    std::string list;
    for (const GameKey &key : GAME_KEYS) {
        if (key.use == use && key_flag(key, input.held, input.pressed)) {
            list += list.empty() ? "" : ",";
            list += key.demo_name;
        }
    }
    return list.empty() ? "-" : list;
}

std::string step_line(const FrameInput &step, uint32_t frames) {
    return count_field(frames) + " " + frame_time_text(step.frame_time) + " " + key_list(ACTS_WHILE_HELD, step) + " " +
           key_list(ACTS_ON_PRESS, step) + "\n";
}

// Whether a frame of `input` merges into the open step of `step`: the same
// keys held, none pressed.
bool continues_step(const FrameInput &input, const FrameInput &step) {
    for (const GameKey &key : GAME_KEYS) {
        const bool down = key_flag(key, input.held, input.pressed);
        if (key.use == ACTS_ON_PRESS ? down : down != key_flag(key, step.held, step.pressed)) {
            return false;
        }
    }
    return true;
}

std::string failure(const Recording &recording, const char *what) {
    return "cannot record to " + recording.path + ": " + what;
}

// Writes the whole of `text` after the file's whole lines. A write cut short
// (the disk full, the file size limit reached) is cut back off, so no partial
// line stays behind; a pipe takes a line this short in one piece or not at
// all.
bool append(Recording &recording, std::string_view text, std::string &error) {
    const int failed = write_all(recording.fd, text);
    if (failed != 0) {
        error = failure(recording, std::strerror(failed));
        if (recording.in_place) {
            // Nothing more can be done if this fails too.
            static_cast<void>(ftruncate(recording.fd, static_cast<off_t>(recording.written)));
        }
        return false;
    }
    recording.written += text.size();
    return true;
}

// Rewrites the count of the open step. The digits are bytes the file already
// holds, so neither a full disk nor the size limit can cut the rewrite short.
bool rewrite_count(Recording &recording, std::string &error) {
    const std::string field = count_field(recording.step_frames);
    ssize_t wrote = -1;
    do {
        wrote = pwrite(recording.fd, field.data(), field.size(), static_cast<off_t>(recording.step_at));
    } while (wrote < 0 && errno == EINTR);
    if (wrote != static_cast<ssize_t>(field.size())) {
        error = failure(recording, wrote < 0 ? std::strerror(errno) : "count written short");
        return false;
    }
    return true;
}

} // namespace

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return wrote < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

std::string frame_time_text(float frame_time) {
    char text[32];
    const auto [end, status] = to_chars_shortest(text, text + sizeof text, frame_time);
    GC_CHECK(status == std::errc{});
    return std::string(text, end);
}

float recorded_frame_time(float frame_time) {
    if (std::isnan(frame_time) || frame_time < 0.0f) {
        return 0.0f;
    }
    return std::isinf(frame_time) ? MAX_FRAME_TIME : frame_time;
}

bool open_recording(const char *path, Recording &recording, std::string &error) {
    recording = Recording{};
    recording.path = path;
    recording.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (recording.fd < 0) {
        error = failure(recording, std::strerror(errno));
        return false;
    }
    struct stat file {};
    recording.in_place = fstat(recording.fd, &file) == 0 && S_ISREG(file.st_mode);
    if (!append(recording, RECORDING_HEADER, error)) {
        close_recording(recording);
        return false;
    }
    return true;
}

bool record_frame(Recording &recording, const FrameInput &input, std::string &error) {
    if (recording.fd < 0) {
        return true;
    }
    const FrameInput frame{input.held, input.pressed, recorded_frame_time(input.frame_time)};
    const bool merges =
        recording.in_place && recording.step_frames > 0 && recording.step_frames < MAX_STEP_FRAMES &&
        std::bit_cast<uint32_t>(frame.frame_time) == std::bit_cast<uint32_t>(recording.step.frame_time) &&
        continues_step(frame, recording.step);
    bool written = false;
    if (merges) {
        ++recording.step_frames;
        written = rewrite_count(recording, error);
        recording.step_frames -= written ? 0 : 1;
    } else {
        const uint64_t at = recording.written;
        written = append(recording, step_line(frame, 1), error);
        if (written) {
            recording.step = frame;
            recording.step_frames = 1;
            recording.step_at = at;
        }
    }
    if (!written) {
        close_recording(recording);
        return false;
    }
    ++recording.frames;
    return true;
}

void close_recording(Recording &recording) {
    if (recording.fd >= 0) {
        close(recording.fd);
        recording.fd = -1;
    }
}

} // namespace gc
