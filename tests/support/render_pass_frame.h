// What the render-pass tests draw into and with: a view's pixels and depths
// that start at values no pass writes, an image the test owns, assets whose
// every lookup answers one image, and the test of a texel under fog.
#pragma once

#include "core/assets.h"
#include "core/records.h"
#include "render/rendering.h"

#include <raylib.h>

#include <cmath>
#include <vector>

namespace gc {

// A colour no test draws with, so a pixel that keeps it was never written.
constexpr Colour SENTINEL{1, 2, 3, 4};
constexpr Colour WHITE_PIXEL{255, 255, 255, 255};

struct Frame {
    std::vector<Colour> pixels = std::vector<Colour>(VIEW_PIXELS, SENTINEL);
    std::vector<double> z_buffer = std::vector<double>(VIEW_WIDTH, DEPTH_RESET);

    Colour at(int x, int y) const { return pixels[y * VIEW_WIDTH + x]; }
};

// An image the test owns.
struct TestImage {
    Image image;
    explicit TestImage(Image made) : image(made) {}
    ~TestImage() { UnloadImage(image); }
    TestImage(const TestImage &) = delete;
    TestImage &operator=(const TestImage &) = delete;
};

inline Assets assets_with(const Image &missing) {
    Assets assets;
    assets.missing = missing;
    return assets;
}

constexpr Colour TEXEL{40, 90, 160, 255};

// TEXEL moved some way towards white by fog, channel by channel alike: the
// share of the way each colour channel went agrees within truncation.
inline bool is_fogged_texel(Colour c) {
    if (c.a != 255 || c.r < TEXEL.r || c.g < TEXEL.g || c.b < TEXEL.b) {
        return false;
    }
    const double t_r = (c.r - TEXEL.r) / (255.0 - TEXEL.r);
    const double t_g = (c.g - TEXEL.g) / (255.0 - TEXEL.g);
    const double t_b = (c.b - TEXEL.b) / (255.0 - TEXEL.b);
    return std::fabs(t_r - t_g) < 0.025 && std::fabs(t_g - t_b) < 0.025;
}

} // namespace gc
