// gridcaster: start-up, the frame loop and shutdown. With window.cpp, the
// only code that talks to raylib's window, keyboard and clock. The game takes
// no arguments; with GRIDCASTER_RECORD=FILE in the environment it records the
// game being played into FILE as a demo (demo_file/demo_file.h).
#include "core/assets.h"
#include "core/diagnostics.h"
#include "demo_file/demo_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/rendering.h"
#include "room_gen/room_generation.h"

#include <raylib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

constexpr int EXIT_NO_WINDOW = 1;
constexpr int EXIT_UNRECORDABLE = 2;

// Standard output may be a pipe whose reader has gone (`| head`): a failed
// write is ignored like any other, instead of the signal ending the game. A
// closed standard output swallows the lines, and is not taken over by the
// window's X connection.
void guard_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
    gc::reserve_standard_descriptors(O_WRONLY);
}

// raylib's SDL backend would fall back from X11 to a driver that shows
// nothing and run on unseen: the window is one on the X display, unless the
// player chose another of SDL's drivers. raylib leaves a window that cannot
// be opened unready and carries on; the game says so and ends instead.
bool open_window() {
    setenv("SDL_VIDEODRIVER", "x11", 0);
    InitWindow(gc::WINDOW_WIDTH, gc::WINDOW_HEIGHT, gc::WINDOW_TITLE);
    if (IsWindowReady()) {
        return true;
    }
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        gc::say_error("cannot open the window: DISPLAY is not set, so there is no X display to open it on");
    } else {
        gc::say_error("cannot open the window on the X display DISPLAY names, '%s': is an X server there?", display);
    }
    return false;
}

} // namespace

int main() {
    guard_standard_streams();
    // The destination is tried first, as a command line would be read: a
    // refusal is the program's only output and nothing else has started.
    gc::Recording recording;
    const char *record_path = std::getenv("GRIDCASTER_RECORD");
    const bool recorded = record_path != nullptr && *record_path != '\0';
    std::string error;
    if (recorded && !gc::open_recording(record_path, recording, error)) {
        gc::say_error("%s", error.c_str());
        return EXIT_UNRECORDABLE;
    }
    // The file size limit (ulimit -f) cuts a write short as a full disk does,
    // instead of its signal ending the game.
    if (recorded) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
    gc::room_gen::generate_rooms();
    SetTraceLogCallback(gc::log_to_stderr);
    if (!open_window()) {
        return EXIT_NO_WINDOW;
    }
    SetTargetFPS(60);

    gc::Game game;
    gc::WindowView view{};
    const bool started = gc::start_game(game, gc::window_game_start(view));
    if (started) {
        gc::FrameOutput out;
        gc::PendingPresses presses{};
        while (!WindowShouldClose()) {
            gc::play_frame(game, out, view.texture, recorded ? &recording : nullptr,
                           [&presses] { return gc::read_frame_input(presses); });
        }
    }

    game.assets.free();
    std::vector<gc::Colour>().swap(game.pixels);
    std::vector<double>().swap(game.z_buffer);
    UnloadImage(view.image);
    UnloadTexture(view.texture);
    CloseWindow();
    gc::close_recording(recording);
    return started ? 0 : -1;
}
