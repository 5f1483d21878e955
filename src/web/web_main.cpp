// gridcaster in a browser: the page's start-up, its frame loop and its keys.
// The start-up and each frame's drawing are the desktop program's
// (platform/window.h); what differs is that the browser drives the loop and
// that the keys come from the page's key events, which also name right Alt,
// a key emscripten's GLFW takes for left Alt. The page (web/shell.html) hands
// over its URL's parameters as the command line and reads what this file
// exports, so the browser test can play a demo and stop at a frame; every
// frame's input is recorded to PLAYED_DEMO in the page's memory, which the
// page hands to the player as a demo file and the test replays. The page
// tells its script what happened through Module.gameEvent.
#include "core/diagnostics.h"
#include "demo/demo_options.h"
#include "demo/trace.h"
#include "demo_file/demo_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/input.h"
#include "game/keys.h"
#include "platform/window.h"

#include <raylib.h>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The game's pace: every frame plays one 60th of a second, so a display that
// refreshes faster or slower changes neither the speed nor the damping,
// which is applied once a frame.
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr float FRAME_TIME = 1.0f / 60.0f;
// A display that calls the page seldom (a slow machine, software WebGL)
// gets every frame it is due, up to a quarter of a second's worth, the
// longest frame the simulation plays; the page falls back to real time
// beyond that (a hidden tab) instead of racing through the frames it missed.
constexpr uint64_t MAX_CATCH_UP_FRAMES = 15;
constexpr uint64_t NEVER = std::numeric_limits<uint64_t>::max();
// In the page's file system, which lives in its memory.
constexpr const char *PLAYED_DEMO = "/played.demo";
// The recording stops growing once it holds this many bytes (hours of play:
// a step is a line of about 30 bytes, and a step lasts while the keys stay),
// so a page left open cannot fill the browser's memory.
constexpr uint64_t RECORDING_LIMIT = 1 << 20;

struct PageKeys {
    gc::KeysHeld held;
    gc::KeysPressed pressed; // since the last frame read them
};

// What the command line asks for: a demo to play before the keys take over,
// the frame count at which to stop and the recording's size limit.
struct PageOptions {
    std::string demo_path;
    uint64_t stop_after = NEVER;
    uint64_t recording_limit = RECORDING_LIMIT;
};

struct Page {
    gc::Game game;
    gc::FrameOutput out;
    gc::WindowView view{};
    PageKeys keys{};
    gc::Demo demo{};
    std::size_t demo_step = 0;
    uint32_t demo_step_frame = 0;
    uint64_t frames = 0;
    uint64_t stop_after = NEVER;
    double clock_start_ms = -1.0;
    gc::Recording played;
    uint64_t recording_limit = RECORDING_LIMIT;
    bool ended = false; // by Escape: the loop does not resume
    std::string state;  // the last frame's trace line, for gridcaster_state
};

// Tells the page's script what happened: "stopped" after `value` frames,
// "recording-full" at `value` bytes.
EM_JS(void, tell_page, (const char *event, double value), { Module.gameEvent(UTF8ToString(event), value); });

Page &page() {
    // The browser keeps calling the loop after main has returned, so the
    // page's state outlives main.
    static Page the_page;
    return the_page;
}

// Keys that would scroll the page or move its focus away from the game.
bool page_would_act_on(std::string_view code) {
    return code == "Space" || code == "AltLeft" || code == "AltRight" || code == "ArrowUp" || code == "ArrowDown" ||
           code == "ArrowLeft" || code == "ArrowRight";
}

EM_BOOL on_key(int event_type, const EmscriptenKeyboardEvent *event, void *user_data) {
    PageKeys &keys = *static_cast<PageKeys *>(user_data);
    const bool down = event_type == EMSCRIPTEN_EVENT_KEYDOWN;
    const bool went_down = down && !event->repeat;
    const std::string_view code = event->code;
    if (const gc::GameKey *key = gc::key_of_page_code(code)) {
        bool &flag = gc::key_flag(*key, keys.held, keys.pressed);
        flag = key->use == gc::ACTS_WHILE_HELD ? down : flag || went_down;
        return EM_TRUE;
    }
    return page_would_act_on(code) ? EM_TRUE : EM_FALSE;
}

// A key let go while the page had no focus sends no key-up: nothing stays held.
EM_BOOL on_blur(int, const EmscriptenFocusEvent *, void *user_data) {
    static_cast<PageKeys *>(user_data)->held = {};
    return EM_FALSE;
}

gc::FrameInput next_input(Page &p) {
    // A press belongs to the frame it came before: one made while a demo
    // plays is dropped, not saved for the first frame after the demo.
    const gc::KeysPressed pressed = p.keys.pressed;
    p.keys.pressed = {};
    if (p.demo_step < p.demo.steps.size()) {
        const gc::DemoStep &step = p.demo.steps[p.demo_step];
        const gc::FrameInput input = gc::step_input(step, p.demo_step_frame);
        if (++p.demo_step_frame == step.frames) {
            ++p.demo_step;
            p.demo_step_frame = 0;
        }
        return input;
    }
    return gc::FrameInput{p.keys.held, pressed, FRAME_TIME};
}

// Only the last frame a display callback plays is drawn: the browser would
// show no other.
void play_one_frame(Page &p, bool drawn) {
    const auto input = [&p] { return next_input(p); };
    if (drawn) {
        gc::play_frame(p.game, p.out, p.view.texture, &p.played, input);
    } else {
        gc::play_frame_unseen(p.game, p.out, &p.played, input);
    }
    ++p.frames;
    if (p.played.fd >= 0 && p.played.written >= p.recording_limit) {
        gc::close_recording(p.played);
        tell_page("recording-full", static_cast<double>(p.recording_limit));
    }
}

void tick() {
    Page &p = page();
    const double now = emscripten_get_now();
    if (p.clock_start_ms < 0.0) {
        p.clock_start_ms = now;
    }
    uint64_t due = static_cast<uint64_t>((now - p.clock_start_ms) / FRAME_MS) + 1;
    if (due > p.frames + MAX_CATCH_UP_FRAMES) {
        due = p.frames + MAX_CATCH_UP_FRAMES;
        p.clock_start_ms = now - static_cast<double>(due - 1) * FRAME_MS;
    }
    const uint64_t last = std::min(due, p.stop_after);
    while (p.frames < last) {
        play_one_frame(p, p.frames + 1 == last);
    }
    if (p.frames >= p.stop_after) {
        emscripten_pause_main_loop();
        tell_page("stopped", static_cast<double>(p.frames));
    }
}

// raylib's information lines go to the console as information and its
// warnings as warnings; its errors, like the game's own messages, to standard
// error, whose last line the page shows when the game stops.
void page_log(int level, const char *text, va_list args) {
    if (level >= LOG_ERROR) {
        gc::log_to_stderr(level, text, args);
        return;
    }
    char line[512];
    std::vsnprintf(line, sizeof line, text, args);
    emscripten_log(EM_LOG_CONSOLE | (level == LOG_WARNING ? EM_LOG_WARN : EM_LOG_INFO), "%s", line);
}

bool parse_page_options(int argc, char **argv, PageOptions &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option != "--demo" && option != "--stop-after" && option != "--recording-limit") {
            std::fprintf(stderr, "gridcaster: unknown option %s\n", argv[i]);
            return false;
        }
        if (i + 1 == argc) {
            std::fprintf(stderr, "gridcaster: %s needs a value\n", argv[i]);
            return false;
        }
        const char *value = argv[++i];
        if (option == "--demo") {
            options.demo_path = value;
        } else if (option == "--stop-after" && !gc::parse_count(value, options.stop_after)) {
            std::fprintf(stderr, "gridcaster: --stop-after takes a frame count, got '%s'\n", value);
            return false;
        } else if (option == "--recording-limit" && !gc::parse_count(value, options.recording_limit)) {
            std::fprintf(stderr, "gridcaster: --recording-limit takes a byte count, got '%s'\n", value);
            return false;
        }
    }
    return true;
}

void say_no_canvas() { std::fputs("gridcaster: the browser could not open the game's WebGL canvas\n", stderr); }

// A page's runtime outlives main, so main's status alone would tell the page
// nothing: this ends the runtime, and the page shows the status.
[[noreturn]] void give_up(int status) { emscripten_force_exit(status); }

} // namespace

extern "C" {

// Frames played so far.
EMSCRIPTEN_KEEPALIVE double gridcaster_frames() { return static_cast<double>(page().frames); }

// Plays on until `frames` frames have been played in all, then stops again.
EMSCRIPTEN_KEEPALIVE void gridcaster_run_to(double frames) {
    Page &p = page();
    if (p.ended) {
        return;
    }
    p.stop_after = static_cast<uint64_t>(frames);
    p.clock_start_ms = emscripten_get_now() - static_cast<double>(p.frames) * FRAME_MS;
    emscripten_resume_main_loop();
}

// Escape: the game ends after the frame it is in, as the desktop's window
// closes; the recording stays whole for the player to take away.
EMSCRIPTEN_KEEPALIVE void gridcaster_end() {
    Page &p = page();
    p.ended = true;
    emscripten_cancel_main_loop();
    gc::close_recording(p.played);
}

// The simulation's state after the last frame played, as the demo player's
// trace writes it, so the browser test can compare the two exactly.
EMSCRIPTEN_KEEPALIVE const char *gridcaster_state() {
    Page &p = page();
    p.state = p.frames == 0 ? std::string()
                            : gc::trace_line(p.frames - 1, p.game.player, p.game.entities, p.game.world.occupied_cells);
    return p.state.c_str();
}

} // extern "C"

int main(int argc, char **argv) {
    Page &p = page();
    PageOptions options;
    if (!parse_page_options(argc, argv, options)) {
        give_up(2);
    }
    std::string error;
    if (!options.demo_path.empty() && !gc::read_demo_file(options.demo_path.c_str(), p.demo, error)) {
        std::fprintf(stderr, "gridcaster: %s\n", error.c_str());
        give_up(2);
    }
    p.stop_after = options.stop_after;
    p.recording_limit = options.recording_limit;
    if (!gc::open_recording(PLAYED_DEMO, p.played, error)) {
        std::fprintf(stderr, "gridcaster: %s\n", error.c_str());
        give_up(1);
    }

    // The browser paces the loop, once a display refresh.
    const gc::StartOutcome outcome = gc::start_window_program(p.game, p.view, {0, say_no_canvas, page_log});
    if (outcome != gc::STARTED) {
        give_up(outcome == gc::NO_WINDOW ? 1 : -1);
    }
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p.keys, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p.keys, EM_TRUE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p.keys, EM_TRUE, on_blur);
    // Driven by the display's refresh; tick plays the frames the clock is due.
    emscripten_set_main_loop(tick, 0, EM_FALSE);
    return 0;
}
