// A test double of the few raylib calls the game code makes (frame time, key
// state, 2-D drawing, image loading). It includes raylib.h, so the compiler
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
// Held keys answer IsKeyDown; a key pressed this frame also answers IsKeyPressed.
void hold_key(int key);
void press_key(int key); // held, and pressed this frame
void release_key(int key);
// A new frame: keys stay held but no longer count as pressed.
void next_frame();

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
