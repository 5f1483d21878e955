#include "platform/window.h"

#include "game/minimap.h"
#include "render/rendering.h"

#include <cstdio>
#include <string>
#include <vector>

namespace gc {

static_assert(KEY_CODE_W == KEY_W && KEY_CODE_S == KEY_S && KEY_CODE_A == KEY_A && KEY_CODE_D == KEY_D);
static_assert(KEY_CODE_LEFT_ALT == KEY_LEFT_ALT && KEY_CODE_RIGHT_ALT == KEY_RIGHT_ALT && KEY_CODE_SPACE == KEY_SPACE);
static_assert(sizeof(Colour) == sizeof(Color) && sizeof(Colour) == 4, "pixels upload as 32-bit RGBA");

namespace {

Color to_raylib(Colour c) { return Color{c.r, c.g, c.b, c.a}; }

void draw_view_stretched(Texture tex) {
    const NPatchInfo patch{{0, 0, VIEW_WIDTH, VIEW_HEIGHT}, 0, 0, 0, 0, NPATCH_NINE_PATCH};
    DrawTextureNPatch(tex, patch, {0, 0, WINDOW_WIDTH, WINDOW_HEIGHT}, {0, 0}, 0.0f, WHITE);
}

// Read after drawing has ended and written before the simulation runs: a
// frame that crashes the game is in the file, and replaying the file crashes
// the same way.
FrameInput read_and_record(Recording *recording, const std::function<FrameInput()> &read_input) {
    const FrameInput input = read_input();
    std::string error;
    if (recording != nullptr && !record_frame(*recording, input, error)) {
        std::fprintf(stderr, "gridcaster: %s; the game plays on, the recording keeps its first %llu frames\n",
                     error.c_str(), static_cast<unsigned long long>(recording->frames));
    }
    return input;
}

} // namespace

FrameInput read_frame_input() {
    FrameInput input{};
    input.held = {IsKeyDown(KEY_CODE_W), IsKeyDown(KEY_CODE_S), IsKeyDown(KEY_CODE_A), IsKeyDown(KEY_CODE_D),
                  IsKeyDown(KEY_CODE_LEFT_ALT)};
    input.pressed = {IsKeyPressed(KEY_CODE_SPACE), IsKeyPressed(KEY_CODE_RIGHT_ALT)};
    input.frame_time = GetFrameTime();
    return input;
}

void issue_draw_command(const DrawCommand &c) {
    if (c.kind == DRAW_RECTANGLE) {
        DrawRectangle(c.x0, c.y0, c.x1, c.y1, to_raylib(c.colour));
    } else {
        DrawLine(c.x0, c.y0, c.x1, c.y1, to_raylib(c.colour));
    }
}

void issue_draw_list(const DrawList &list) {
    for (const DrawCommand &c : list) {
        issue_draw_command(c);
    }
}

void present_frame(Texture tex, const Colour *pixels, const FrameOutput &out) {
    BeginDrawing();
    ClearBackground(to_raylib(BACKGROUND));
    UpdateTexture(tex, pixels);
    if (!out.minimap_shown) {
        draw_view_stretched(tex);
    } else {
        issue_draw_list(out.minimap);
    }
    EndDrawing();
}

void play_frame(Game &game, FrameOutput &out, Texture tex, Recording *recording,
                const std::function<FrameInput()> &read_input) {
    run_frame(game, out, [tex, recording, &read_input, &out](const Colour *view, const DrawList &) {
        present_frame(tex, view, out);
        return read_and_record(recording, read_input);
    });
    for (const Rect &obstacle : out.obstacles) {
        issue_draw_command(obstacle_rectangle(obstacle));
    }
}

void play_frame_unseen(Game &game, FrameOutput &out, Recording *recording,
                       const std::function<FrameInput()> &read_input) {
    std::vector<Colour> picture;
    picture.swap(game.pixels);
    run_frame(game, out, [recording, &read_input](const Colour *, const DrawList &) {
        return read_and_record(recording, read_input);
    });
    picture.swap(game.pixels);
}

} // namespace gc
