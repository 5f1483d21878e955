// The program's edge to raylib: with the browser's page (src/web), which
// starts and draws through it but reads its own keys, the only code that opens
// the window, reads the keyboard and the frame time and draws into the window.
// Everything below it takes the frame's input as data and answers what to
// draw.
#pragma once

#include "core/records.h"
#include "demo_file/demo_file.h"
#include "game/draw_list.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/input.h"
#include "game/keys.h"

#include <raylib.h>

#include <cstdint>
#include <functional>
#include <iterator>

namespace gc {

inline constexpr int WINDOW_WIDTH = 1600;
inline constexpr int WINDOW_HEIGHT = 900;
inline constexpr const char *WINDOW_TITLE = "hello from tovik";

// The view's image and the texture it is uploaded into, made once the window
// is open.
struct WindowView {
    Image image;
    Texture texture;
};

// The start-up of a program with a window: the full asset store with its
// lines, its image found in `asset_folders`, then the view's image and
// texture, made between the store and its check.
GameStart window_game_start(WindowView &view, const AssetFolders &asset_folders);

// What the desktop's and the page's start-ups differ in.
struct EdgeStart {
    int target_fps;          // raylib paces the loop at this rate; 0 leaves the pace to the caller
    void (*say_no_window)(); // says on standard error why the window did not open
    TraceLogCallback log;    // where raylib's log goes
    // Where the asset store looks for its image: the desktop's program hands
    // down its own folders; the page's preloaded files are in its working
    // directory.
    AssetFolders asset_folders = WORKING_DIRECTORY_ONLY;
};

enum StartOutcome {
    STARTED,
    NO_WINDOW,   // nothing else has started
    NOT_STARTED, // the asset check failed: the window and the view are open, for the caller's shutdown
};

// The start-up of both edges, in the game's order: the room layout printed,
// raylib's log sent where the edge says, the window opened and paced, then the
// game started with its view (window_game_start).
StartOutcome start_window_program(Game &game, WindowView &view, const EdgeStart &edge);

// The presses the window has seen and not yet handed to a frame, a count for
// each row of the key table (only the rows of keys that act on a press
// count). A frame takes one press of each key, so a key tapped twice within
// one frame acts in that frame and the next, as it was tapped twice.
struct PendingPresses {
    uint32_t count[std::size(GAME_KEYS)];
    bool focused; // whether the window had the focus at the last frame; not before the first
};

// The keys held and pressed and the frame time, read once, after drawing has
// ended. A press is read from raylib's queue of the keys that went down since
// the last frame, so a key pressed and released within one frame counts as
// pressed all the same; it is added to `pending`, and the frame takes one of
// each key's pending presses.
FrameInput read_frame_input(PendingPresses &pending);
// Hands one command to DrawRectangle or DrawLine.
void issue_draw_command(const DrawCommand &command);
// Hands a draw list to DrawRectangle / DrawLine, in list order.
void issue_draw_list(const DrawList &list);
// One drawing pass: clears the window, uploads the view into `tex` and draws
// it stretched over the window, or the frame's minimap instead while the
// frame says it is shown.
void present_frame(Texture tex, const Colour *pixels, const FrameOutput &out);
// One frame of the program: the view, presented; the input, read by
// `read_input` after drawing has ended and appended to `recording` unless
// that is null; the simulation; then the collision resolver's obstacles,
// drawn outside the drawing pass. A failed write of the recording is one
// warning on standard error, and the game plays on.
void play_frame(Game &game, FrameOutput &out, Texture tex, Recording *recording,
                const std::function<FrameInput()> &read_input);
// A frame of the program played without its picture, for a page whose
// display calls it too seldom: the view is not rendered and nothing is drawn,
// but the input is read and recorded and the simulation runs exactly as in
// play_frame (a game without pixels only simulates).
void play_frame_unseen(Game &game, FrameOutput &out, Recording *recording,
                       const std::function<FrameInput()> &read_input);

} // namespace gc
