// A test double of the few raylib calls the game code makes (frame time, key
// state and the queue of presses, 2-D drawing, image loading). It includes raylib.h, so the compiler
// checks every signature against the real library. Tests script the keys and
// the frame time and read back the drawing calls.
#pragma once

#include <raylib.h>

#include <string>
#include <vector>

namespace raylib_double {

// Back to no keys, frame time 1/60 s, no recorded calls, no scripted image,
// every file present.
void reset();

void set_frame_time(float seconds);
// Held keys answer IsKeyDown. A press joins the queue GetKeyPressed reads, as
// raylib queues every key that goes down, until the next frame.
void hold_key(int key);    // held, not pressed: it went down in an earlier frame
void press_key(int key);   // held, and pressed this frame
void tap_key(int key);     // pressed and released again within this frame: pressed, not held
void release_key(int key); // no longer held; a press of it this frame stays queued
// A new frame: keys stay held, and the queue of presses is emptied, as
// raylib's poll empties it.
void next_frame();
// What IsWindowFocused answers; focused unless told otherwise.
void set_window_focused(bool focused);

// Every drawing call the program's frame makes (BeginDrawing, EndDrawing,
// ClearBackground, UpdateTexture with a hash of the pixels, DrawTextureNPatch,
// DrawRectangle, DrawLine), one line of text each, in call order.
const std::vector<std::string> &call_log();
void clear_call_log();

// The image LoadImage answers next (copied, so the caller may free its own);
// without one it answers an empty image, as raylib does for a missing file.
void set_loaded_image(const Image &image);
const std::vector<std::string> &loaded_paths();
// Only these paths answer FileExists from now on; until then, every path does.
void set_existing_files(const std::vector<std::string> &paths);
int image_format_calls();

// A malloc'ed image of the given size and format, filled with `byte`.
Image make_image(int width, int height, int format, unsigned char byte);

} // namespace raylib_double
