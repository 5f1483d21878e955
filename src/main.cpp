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

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Standard output carries only the game's own lines, so raylib logs to stderr.
void log_to_stderr(int, const char *text, va_list args) {
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

} // namespace

int main() {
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
