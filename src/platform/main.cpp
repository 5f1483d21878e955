// gridcaster: start-up, the frame loop and shutdown. With window.cpp, the
// only code that talks to raylib's window, keyboard and clock.
#include "core/assets.h"
#include "core/diagnostics.h"
#include "game/frame.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/rendering.h"
#include "room_gen/room_generation.h"

#include <raylib.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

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
    gc::room_gen::generate_rooms();
    SetTraceLogCallback(gc::log_to_stderr);
    InitWindow(gc::WINDOW_WIDTH, gc::WINDOW_HEIGHT, gc::WINDOW_TITLE);
    SetTargetFPS(60);

    gc::Game game;
    gc::WindowView view{};
    const bool started = gc::start_game(game, gc::window_game_start(view));
    if (started) {
        gc::FrameOutput out;
        while (!WindowShouldClose()) {
            gc::play_frame(game, out, view.texture);
        }
    }

    game.assets.free();
    std::vector<gc::Colour>().swap(game.pixels);
    std::vector<double>().swap(game.z_buffer);
    UnloadImage(view.image);
    UnloadTexture(view.texture);
    CloseWindow();
    return started ? 0 : -1;
}
