// gridcaster: start-up, the frame loop and shutdown. Only this file opens the
// window, uploads the picture and draws it.
#include "assets.h"
#include "diagnostics.h"
#include "frame.h"
#include "level.h"
#include "minimap.h"
#include "records.h"
#include "rendering.h"
#include "room_generation.h"

#include <raylib.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr int WINDOW_WIDTH = 1600;
constexpr int WINDOW_HEIGHT = 900;
constexpr Color BACKGROUND_COLOR{24, 24, 24, 255};

// Standard output carries only the game's own lines, so raylib logs to stderr.
void log_to_stderr(int, const char *text, va_list args) {
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

void draw_view_stretched(Texture tex) {
    const NPatchInfo patch{{0, 0, gc::VIEW_WIDTH, gc::VIEW_HEIGHT}, 0, 0, 0, 0, NPATCH_NINE_PATCH};
    DrawTextureNPatch(tex, patch, {0, 0, WINDOW_WIDTH, WINDOW_HEIGHT}, {0, 0}, 0.0f, WHITE);
}

} // namespace

int main() {
    gc::room_gen::generate_rooms();
    SetTraceLogCallback(log_to_stderr);
    InitWindow(WINDOW_WIDTH, WINDOW_HEIGHT, "hello from tovik");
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

    while (!WindowShouldClose()) {
        gc::time += 1;
        gc::rebuild_sprite_list(entities, sprites_to_render);
        BeginDrawing();
        ClearBackground(BACKGROUND_COLOR);
        gc::render_view(world, player, assets, sprites_to_render, pixels.data(), z_buffer.data());
        UpdateTexture(tex, pixels.data());
        if (!gc::draw_minimap) {
            draw_view_stretched(tex);
        } else {
            gc::draw_minimap_overlay(world, player);
        }
        EndDrawing();
        gc::step_simulation(world, entities, player);
    }
    shut_down();
    return 0;
}
