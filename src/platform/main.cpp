// gridcaster: start-up, the frame loop and shutdown. With window.cpp, the
// only code that talks to raylib's window, keyboard and clock. The game takes
// no arguments; with GRIDCASTER_RECORD=FILE in the environment it records the
// game being played into FILE as a demo (platform/recording.h).
#include "core/assets.h"
#include "core/diagnostics.h"
#include "game/frame.h"
#include "game/game.h"
#include "platform/recording.h"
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
#include <unistd.h>

namespace {

constexpr int EXIT_UNRECORDABLE = 2;

// Standard output may be a pipe whose reader has gone (`| head`): a failed
// write is ignored like any other, instead of the signal ending the game. A
// standard descriptor closed at start is opened on /dev/null before anything
// else opens a file, or the window's X connection would take its number and
// receive the game's text lines.
void guard_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            // The lowest free number is fd itself, as the lower ones are open.
            const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened != fd && opened != -1) {
                close(opened);
            }
        }
    }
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
        std::fprintf(stderr, "gridcaster: %s\n", error.c_str());
        return EXIT_UNRECORDABLE;
    }
    // The file size limit (ulimit -f) cuts a write short as a full disk does,
    // instead of its signal ending the game.
    if (recorded) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
    gc::room_gen::generate_rooms();
    SetTraceLogCallback(gc::log_to_stderr);
    InitWindow(gc::WINDOW_WIDTH, gc::WINDOW_HEIGHT, "hello from tovik");
    SetTargetFPS(60);

    gc::Game game;
    Image render_img{};
    Texture tex{};
    // The view's texture is made between the asset store and its check.
    const auto open_view = [&](const gc::Assets &assets) {
        render_img = GenImageColor(gc::VIEW_WIDTH, gc::VIEW_HEIGHT, WHITE);
        tex = LoadTextureFromImage(render_img);
        return assets.assert_loaded();
    };
    const bool started = gc::start_game(game, {gc::load_assets, open_view});
    if (started) {
        gc::FrameOutput out;
        while (!WindowShouldClose()) {
            gc::play_frame(game, out, tex, recorded ? &recording : nullptr);
        }
    }

    game.assets.free();
    std::vector<gc::Colour>().swap(game.pixels);
    std::vector<double>().swap(game.z_buffer);
    UnloadImage(render_img);
    UnloadTexture(tex);
    CloseWindow();
    gc::close_recording(recording);
    return started ? 0 : -1;
}
