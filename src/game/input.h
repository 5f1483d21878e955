// One frame's input as data: the keys held and pressed and the frame time,
// read by the edge (platform/window.cpp; the browser's page reads the page's
// own key events) once per frame after drawing has ended and handed down to the simulation. Nothing below the edge
// reads the keyboard or the frame time (the frame reads a clock only to time its passes, when asked to), so a frame is
// a function of the game's state and this record, which is what lets a recorded demo replay a game exactly.
#pragma once

namespace gc {

// Keys that act while held; game/keys.h names every key.
struct KeysHeld {
    bool w;        // walk forwards
    bool s;        // walk backwards, overriding W
    bool a;        // turn left, or strafe left with left Alt
    bool d;        // turn right, or strafe right with left Alt
    bool left_alt; // turns A and D into strafing
};

// Keys that act once a press, in the frame after they went down.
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
