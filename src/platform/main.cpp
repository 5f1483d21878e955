// gridcaster: the desktop program's start-up, frame loop and shutdown. The
// start-up is the one the browser's page runs too (start_window_program in
// platform/window.h, which opens the window); each frame is drawn and its
// keys and clock read in platform/window.cpp. The game takes no arguments
// but --help and --version, which answer before anything starts, and ignores
// any other; with GRIDCASTER_RECORD=FILE in the environment it records the
// game being played into FILE as a demo (demo_file/demo_file.h).
#include "core/assets.h"
#include "core/diagnostics.h"
#include "demo_file/demo_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/keys.h"
#include "platform/window.h"
#include "render/rendering.h"

#include <raylib.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <strings.h>

namespace {

constexpr int EXIT_NO_WINDOW = 1;
constexpr int EXIT_UNRECORDABLE = 2;
constexpr int EXIT_NO_INSTRUCTIONS = 3;

constexpr const char *HELP_BEFORE_KEYS =
    "usage: gridcaster [--help | --version]\n"
    "\n"
    "Plays the game in a 1600 x 900 window. Before the window opens it prints a random room\n"
    "layout on standard output. It finds assets/missing.png in the working directory, else in\n"
    "../share/gridcaster from its own folder, else beside itself.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "Keys:\n";
constexpr const char *HELP_AFTER_KEYS =
    "\n"
    "Environment:\n"
    "  DISPLAY                  the X display the window opens on\n"
    "  SDL_VIDEODRIVER          SDL's video driver; x11 unless set\n"
    "  GRIDCASTER_RECORD=FILE   record the game played into FILE as a demo (gridcaster_demo replays it)\n"
    "  GRIDCASTER_INSTRUCTIONS  baseline, avx2 or avx512: the instructions the renderer runs on\n"
    "\n"
    "Exit status: 0 when the window is closed; 1 when it cannot be opened; 2 when the\n"
    "GRIDCASTER_RECORD file cannot be made; 3 when GRIDCASTER_INSTRUCTIONS names\n"
    "instructions this processor lacks.";

// The help, its keys those of the key table.
std::string help_text() {
    std::string help = HELP_BEFORE_KEYS;
    for (const gc::GameKey &key : gc::GAME_KEYS) {
        help += gc::help_line(key.name, key.role);
    }
    return help + gc::help_line(gc::EXIT_KEY_NAME, gc::EXIT_KEY_ROLE) + HELP_AFTER_KEYS;
}

// The first --help or --version on the command line, answered on standard
// output; false when there is neither and the game is to start.
bool answered_command_line(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::puts(help_text().c_str());
            return true;
        }
        if (arg == "--version") {
            std::puts("gridcaster " GRIDCASTER_VERSION);
            return true;
        }
    }
    return false;
}

// Standard output may be a pipe whose reader has gone (`| head`): a failed
// write is ignored like any other, instead of the signal ending the game. A
// closed standard output swallows the lines, and is not taken over by the
// window's X connection.
void guard_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
    gc::reserve_standard_descriptors(O_WRONLY);
}

// The X display is the cause only on the x11 driver: a driver the player
// chose fails for reasons of its own.
void say_no_display() {
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    const char *display = std::getenv("DISPLAY");
    if (driver != nullptr && strcasecmp(driver, "x11") != 0) {
        gc::say_error("cannot open the window on SDL's video driver '%s', which SDL_VIDEODRIVER names", driver);
    } else if (display == nullptr || display[0] == '\0') {
        gc::say_error("cannot open the window: DISPLAY is not set, so there is no X display to open it on");
    } else {
        gc::say_error("cannot open the window on the X display DISPLAY names, '%s': is an X server there?", display);
    }
}

} // namespace

int main(int argc, char **argv) {
    guard_standard_streams();
    if (answered_command_line(argc, argv)) {
        return 0;
    }
    // The environment is read first, as a command line would be: a refusal
    // is the program's only output and nothing else has started.
    std::string error;
    if (!gc::check_instructions_choice(error)) {
        gc::say_error("%s", error.c_str());
        return EXIT_NO_INSTRUCTIONS;
    }
    gc::Recording recording;
    const char *record_path = std::getenv("GRIDCASTER_RECORD");
    const bool recorded = record_path != nullptr && *record_path != '\0';
    if (recorded && !gc::open_recording(record_path, recording, error)) {
        gc::say_error("%s", error.c_str());
        return EXIT_UNRECORDABLE;
    }
    // The file size limit (ulimit -f) cuts a write short as a full disk does,
    // instead of its signal ending the game.
    if (recorded) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
    // raylib's SDL backend would fall back from X11 to a driver that shows
    // nothing and run on unseen: the window is one on the X display, unless
    // the player chose another of SDL's drivers.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    gc::Game game;
    gc::WindowView view{};
    const gc::StartOutcome outcome = gc::start_window_program(
        game, view, {60, say_no_display, gc::log_to_stderr, gc::program_asset_folders(GetApplicationDirectory())});
    if (outcome == gc::NO_WINDOW) {
        return EXIT_NO_WINDOW;
    }
    const bool started = outcome == gc::STARTED;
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
