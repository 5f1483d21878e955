#include "platform/window.h"

#include "game/keys.h"
#include "game/minimap.h"
#include "render/rendering.h"

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

static_assert(sizeof(Colour) == sizeof(Color) && sizeof(Colour) == 4, "pixels upload as 32-bit RGBA");

namespace {

// The key table's codes are raylib's own.
constexpr bool raylib_code_is(std::string_view name, KeyboardKey code) {
    for (const GameKey &key : GAME_KEYS) {
        if (key.name == name) {
            return key.raylib_code == code;
        }
    }
    return false;
}
static_assert(raylib_code_is("W", KEY_W) && raylib_code_is("S", KEY_S) && raylib_code_is("A", KEY_A) &&
              raylib_code_is("D", KEY_D) && raylib_code_is("left Alt", KEY_LEFT_ALT) &&
              raylib_code_is("Space", KEY_SPACE) && raylib_code_is("right Alt", KEY_RIGHT_ALT));
static_assert(std::size(GAME_KEYS) == 7, "every key's code is checked above");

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

FrameInput read_frame_input(PendingPresses &pending) {
    // raylib's queue holds the presses of the events polled at the end of
    // drawing, and empties itself at the next poll.
    uint32_t queued[std::size(GAME_KEYS)] = {};
    for (int code = GetKeyPressed(); code != 0; code = GetKeyPressed()) {
        const GameKey *key = key_of_raylib_code(code);
        if (key != nullptr && key->use == ACTS_ON_PRESS) {
            ++queued[key - GAME_KEYS];
        }
    }
    // SDL answers the window's gaining the focus by replaying the modifier
    // keys held at that moment: an Alt whose press is queued already is
    // released and pressed again. In that frame a key still down is one press.
    const bool focus_gained = IsWindowFocused() && !pending.focused;
    pending.focused = IsWindowFocused();
    for (const GameKey &key : GAME_KEYS) {
        const std::size_t row = &key - GAME_KEYS;
        const bool replayed = focus_gained && queued[row] > 1 && IsKeyDown(key.raylib_code);
        pending.count[row] += replayed ? 1 : queued[row];
    }
    FrameInput input{};
    for (const GameKey &key : GAME_KEYS) {
        bool &flag = key_flag(key, input.held, input.pressed);
        if (key.use == ACTS_WHILE_HELD) {
            flag = IsKeyDown(key.raylib_code);
        } else if (uint32_t &count = pending.count[&key - GAME_KEYS]; count > 0) {
            flag = true;
            --count;
        }
    }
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
