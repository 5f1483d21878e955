/*
 * Stands in for raylib in the tests, with no window or graphics device. Tests set up input, files
 * and an image through the raylib_double functions; the code under test then calls the raylib
 * functions, which read that setup or append a line to the call log for the test to compare. Both
 * sides share the one State object, so a test that must not see an earlier test's leftovers calls
 * reset first.
 */
#include "raylib_double.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <sstream>

namespace {

struct State {
    float frame_time = 1.0f / 60.0f;
    std::set<int> held;
    std::deque<int> pressed; // GetKeyPressed's queue, first press first
    bool focused = true;
    std::vector<std::string> call_log;
    // Handed out by one LoadImage call and then gone.
    std::optional<Image> next_image;
    std::vector<std::string> loaded_paths;
    // Unset means that every path exists; an empty set means that none does.
    std::optional<std::set<std::string>> existing_files;
    int image_format_calls = 0;
};

State &state() {
    // Built on first use and kept for the whole run, so references into it stay usable between
    // calls.
    static State s;
    return s;
}

int bytes_per_pixel(int format) {
    switch (format) {
    case PIXELFORMAT_UNCOMPRESSED_GRAYSCALE:
        return 1;
    case PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA:
        return 2;
    case PIXELFORMAT_UNCOMPRESSED_R8G8B8:
        return 3;
    case PIXELFORMAT_UNCOMPRESSED_R8G8B8A8:
        return 4;
    default:
        // 0 marks a format the double cannot convert; callers test for it or end up with a size of
        // 0.
        return 0;
    }
}

std::string colour_text(Color c) {
    std::ostringstream out;
    // Without the casts the stream would write the channels as raw characters.
    out << static_cast<int>(c.r) << ' ' << static_cast<int>(c.g) << ' ' << static_cast<int>(c.b) << ' '
        << static_cast<int>(c.a);
    return out.str();
}

void log_call(const std::string &line) { state().call_log.push_back(line); }

// FNV-1a over the texture's bytes: the log says whether two uploads were the same picture.
uint64_t fnv1a(const unsigned char *bytes, std::size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        // The product wraps modulo 2^64, as the hash intends; unsigned arithmetic makes that well
        // defined.
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

Image copy_image(const Image &image) {
    Image copy = image;
    // Formats the double cannot convert are still copied, as four bytes a pixel.
    const int bytes = bytes_per_pixel(image.format) != 0 ? bytes_per_pixel(image.format) : 4;
    const std::size_t size = static_cast<std::size_t>(image.width) * image.height * bytes;
    if (image.data != nullptr && size > 0) {
        // The copy gets its own buffer from malloc because UnloadImage and ImageFormat release
        // pixels with free.
        copy.data = std::malloc(size);
        std::memcpy(copy.data, image.data, size);
    }
    return copy;
}

} // namespace

namespace raylib_double {

void reset() { state() = State{}; }
void set_frame_time(float seconds) { state().frame_time = seconds; }
void hold_key(int key) { state().held.insert(key); }
// Goes into both records: IsKeyDown stays true until release_key, while GetKeyPressed reports the
// press once. Pressing a held key again queues a second press but leaves one entry in the set.
void press_key(int key) {
    state().held.insert(key);
    state().pressed.push_back(key);
}
// Queued but not held, like a key pressed and let go between two frames: GetKeyPressed reports it,
// IsKeyDown does not.
void tap_key(int key) { state().pressed.push_back(key); }
void release_key(int key) { state().held.erase(key); }
// Drops presses nobody read; held keys stay down into the next frame.
void next_frame() { state().pressed.clear(); }
void set_window_focused(bool focused) { state().focused = focused; }
// A reference to the live log: later calls appear in it and clear_call_log empties it, so copy it
// to keep a snapshot.
const std::vector<std::string> &call_log() { return state().call_log; }
void clear_call_log() { state().call_log.clear(); }
// Takes a copy of the pixels, so the caller still has to unload its own image.
void set_loaded_image(const Image &image) { state().next_image = copy_image(image); }
const std::vector<std::string> &loaded_paths() { return state().loaded_paths; }
void set_existing_files(const std::vector<std::string> &paths) {
    state().existing_files.emplace(paths.begin(), paths.end());
}
int image_format_calls() { return state().image_format_calls; }

Image make_image(int width, int height, int format, unsigned char byte) {
    // An unknown format gives size 0, hence an image with null data that keeps its width, height
    // and format. Otherwise every byte is the same, alpha included: byte 40 in RGBA is (40, 40,
    // 40, 40).
    const std::size_t size = static_cast<std::size_t>(width) * height * bytes_per_pixel(format);
    void *data = size > 0 ? std::malloc(size) : nullptr;
    if (data != nullptr) {
        std::memset(data, byte, size);
    }
    return Image{data, width, height, 1, format};
}

} // namespace raylib_double

// The raylib calls themselves, with raylib's own signatures.

float GetFrameTime() { return state().frame_time; }
bool IsKeyDown(int key) { return state().held.count(key) != 0; }
bool IsWindowFocused() { return state().focused; }
int GetKeyPressed() {
    // raylib's answer for an empty queue is 0, which ends a caller's loop over the presses.
    if (state().pressed.empty()) {
        return 0;
    }
    const int key = state().pressed.front();
    state().pressed.pop_front();
    return key;
}

void DrawRectangle(int x, int y, int width, int height, Color color) {
    std::ostringstream out;
    out << "DrawRectangle " << x << ' ' << y << ' ' << width << ' ' << height << ' ' << colour_text(color);
    log_call(out.str());
}

void DrawLine(int startPosX, int startPosY, int endPosX, int endPosY, Color color) {
    std::ostringstream out;
    out << "DrawLine " << startPosX << ' ' << startPosY << ' ' << endPosX << ' ' << endPosY << ' '
        << colour_text(color);
    log_call(out.str());
}

void BeginDrawing() { log_call("BeginDrawing"); }
void EndDrawing() { log_call("EndDrawing"); }
void ClearBackground(Color color) { log_call("ClearBackground " + colour_text(color)); }

// The double's texture has no storage: the call log keeps the size and a hash
// of what was uploaded, which is all a test can compare.
void UpdateTexture(Texture2D texture, const void *pixels) {
    // Assumes four bytes a pixel whatever the texture's format says, so `pixels` must hold that
    // many: 2 x 3 needs 24.
    const std::size_t size = static_cast<std::size_t>(texture.width) * texture.height * 4;
    std::ostringstream out;
    out << "UpdateTexture " << texture.width << 'x' << texture.height << ' ' << std::hex
        << fnv1a(static_cast<const unsigned char *>(pixels), size);
    log_call(out.str());
}

void DrawTextureNPatch(Texture2D texture, NPatchInfo info, Rectangle dest, Vector2 origin, float rotation, Color tint) {
    std::ostringstream out;
    out << "DrawTextureNPatch " << texture.width << 'x' << texture.height << " source " << info.source.x << ' '
        << info.source.y << ' ' << info.source.width << ' ' << info.source.height << " borders " << info.left << ' '
        << info.top << ' ' << info.right << ' ' << info.bottom << " layout " << info.layout << " dest " << dest.x << ' '
        << dest.y << ' ' << dest.width << ' ' << dest.height << " origin " << origin.x << ' ' << origin.y
        << " rotation " << rotation << " tint " << colour_text(tint);
    log_call(out.str());
}

bool FileExists(const char *fileName) { return !state().existing_files || state().existing_files->count(fileName) > 0; }

Image LoadImage(const char *fileName) {
    state().loaded_paths.emplace_back(fileName);
    // With nothing set, or the image already taken, the load fails the way raylib's does: an image
    // with null data. The path is recorded either way.
    if (!state().next_image) {
        return Image{};
    }
    Image image = *state().next_image;
    // Ownership of the pixels passes to the caller, whose UnloadImage frees them; keeping the
    // image here would hand the same buffer out twice.
    state().next_image.reset();
    return image;
}

void UnloadImage(Image image) { std::free(image.data); }

// Converts the uncompressed 8-bit formats to RGBA the way raylib does (grey
// replicated into R, G and B; missing alpha opaque); other formats fail and
// leave the image untouched.
void ImageFormat(Image *image, int newFormat) {
    // Counted before the checks, so conversions that are refused count too.
    ++state().image_format_calls;
    const int from = bytes_per_pixel(image->format);
    if (newFormat != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 || from == 0 || image->data == nullptr) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    // RGBA input gets a new buffer as well, so pointers to the old pixels are stale after a
    // successful call.
    auto *out = static_cast<unsigned char *>(std::malloc(count * 4));
    const auto *in = static_cast<const unsigned char *>(image->data);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char *p = in + i * from;
        unsigned char *q = out + i * 4;
        // One or two bytes a pixel are grey: 40 becomes (40, 40, 40, 255), and 40 with alpha 9
        // becomes (40, 40, 40, 9).
        if (from <= 2) {
            q[0] = q[1] = q[2] = p[0];
            q[3] = from == 2 ? p[1] : 255;
        } else {
            std::copy(p, p + 3, q);
            q[3] = from == 4 ? p[3] : 255;
        }
    }
    // Only now, since the loop was still reading the old pixels.
    std::free(image->data);
    image->data = out;
    image->format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
}
