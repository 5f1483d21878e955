// One frame's input as data: the keys held and pressed and the frame time,
// read by the edge (platform/window.cpp; the browser's page reads the page's
// own key events) once per frame after drawing has ended and handed down to the simulation. Nothing below the edge
// reads the keyboard or the frame time (the frame reads a clock only to time its passes, when asked to), so a frame is
// a function of the game's state and this record, which is what lets a recorded demo replay a game exactly.
#pragma once

namespace gc {

// raylib's key codes of the keys the game reads; platform/window.cpp checks
// them against raylib's own with static_assert.
inline constexpr int KEY_CODE_W = 87;
inline constexpr int KEY_CODE_S = 83;
inline constexpr int KEY_CODE_A = 65;
inline constexpr int KEY_CODE_D = 68;
inline constexpr int KEY_CODE_LEFT_ALT = 342;
inline constexpr int KEY_CODE_SPACE = 32;
inline constexpr int KEY_CODE_RIGHT_ALT = 346;

// Keys that act while held (raylib IsKeyDown).
struct KeysHeld {
    bool w;        // walk forwards
    bool s;        // walk backwards, overriding W
    bool a;        // turn left, or strafe left with left Alt
    bool d;        // turn right, or strafe right with left Alt
    bool left_alt; // turns A and D into strafing
};

// Keys that act once, in the frame in which they went down (raylib IsKeyPressed).
struct KeysPressed {
    bool space;     // fire
    bool right_alt; // show or hide the minimap
};

struct FrameInput {
    KeysHeld held;
    KeysPressed pressed;
    float frame_time; // seconds the last frame took (raylib GetFrameTime)
};

} // namespace gc
