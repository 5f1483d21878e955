// gridcaster: start-up, the frame loop and shutdown. With window.cpp, the
// only code that talks to raylib's window, keyboard and clock.
#include "assets.h"
#include "diagnostics.h"
#include "frame.h"
#include "level.h"
#include "records.h"
#include "rendering.h"
#include "room_generation.h"
#include "window.h"

#include <raylib.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard output carries only the game's own lines, so raylib logs to stderr.
void log_to_stderr(int, const char *text, va_list args) {
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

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
    SetTraceLogCallback(log_to_stderr);
    InitWindow(gc::WINDOW_WIDTH, gc::WINDOW_HEIGHT, "hello from tovik");
    SetTargetFPS(60);

    std::vector<gc::MapCell> map = GC_ZEROED_BUFFER(gc::MapCell, gc::MAP_CELLS);
    gc::World world{map.data(), {}};
    gc::Assets assets = gc::load_assets();
    Image render_img = GenImageColor(gc::VIEW_WIDTH, gc::VIEW_HEIGHT, WHITE);
    Texture tex = LoadTextureFromImage(render_img);
    std::vector<double> z_buffer = GC_ZEROED_BUFFER(double, gc::VIEW_WIDTH);
    std::vector<gc::Colour> pixels = GC_ZEROED_BUFFER(gc::Colour, gc::VIEW_PIXELS);

    const auto shut_down = [&] {
        assets.free();
        std::vector<gc::Colour>().swap(pixels);
        std::vector<double>().swap(z_buffer);
        UnloadImage(render_img);
        UnloadTexture(tex);
        CloseWindow();
    };
    if (!assets.assert_loaded()) {
        shut_down();
        return -1;
    }

    gc::build_level_walls(world.map);
    gc::Player player = gc::start_player();
    gc::SpriteList sprites_to_render;
    gc::EntityList entities;
    gc::add_level_entities(entities);

    const gc::FrameState state{&world, &player, &entities, &sprites_to_render, &assets, pixels.data(), z_buffer.data()};
    gc::FrameOutput out;
    while (!WindowShouldClose()) {
        gc::play_frame(state, out, tex);
    }
    shut_down();
    return 0;
}
