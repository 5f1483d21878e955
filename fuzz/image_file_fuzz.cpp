// Any bytes as the file assets/missing.png: the real raylib decodes them, as
// LoadImage does for that file (LoadImageFromMemory, stb_image behind it),
// and the asset store checks and converts the result as at start-up. The store
// either answers an empty image or one whose width x height RGBA texels can
// all be read, which is how the renderers read it: a pixel buffer shorter than
// its size claims is an AddressSanitizer report when the texels are read here.
//
// The store warns on standard error for every rejected input, so
// run_fuzzers.sh closes this target's stderr (-close_fd_mask=2; libFuzzer and
// the sanitizers still report), and a broken property is told on stdout.
#include "core/assets.h"

#include <raylib.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool property, const char *what) {
    if (!property) {
        std::printf("property failed: %s\n", what);
        std::fflush(stdout);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // raylib logs every decode; the findings are all that matters here.
    SetTraceLogLevel(LOG_NONE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) {
        return 0;
    }
    const Image decoded = LoadImageFromMemory(".png", data, static_cast<int>(size));
    Image image = gc::to_rgba_image(decoded, gc::MISSING_IMAGE_PATH);
    if (image.data == nullptr) {
        check(image.width == 0 && image.height == 0, "a rejected image is empty");
        check(!gc::has_pixels(image), "a rejected image has no pixels");
        return 0;
    }
    check(gc::has_pixels(image), "a kept image has pixels");
    check(image.format == PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, "a kept image is 32-bit RGBA");
    const auto *bytes = static_cast<const unsigned char *>(image.data);
    const size_t length = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum += bytes[i];
    }
    // Keeps the reads from being optimised away.
    volatile unsigned sink = sum;
    static_cast<void>(sink);
    UnloadImage(image);
    return 0;
}
