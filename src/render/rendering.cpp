#include "render/rendering_internal.h"

#include <algorithm>
#include <cstring>

namespace gc {

void fill_view(Colour *pixels, Colour colour) {
    // Copying whole blocks lets the compiler use wide stores, which a loop
    // over four-byte records does not get.
    Colour block[16];
    std::fill(block, block + 16, colour);
    for (int i = 0; i < VIEW_PIXELS; i += 16) {
        std::memcpy(pixels + i, block, sizeof block);
    }
}

Camera camera_of(const Player &player) {
    const Vec2 dir = angle_to_cart(player.dir);
    return Camera{player.pos, player.camera_plane, dir, dir - player.camera_plane, dir + player.camera_plane};
}

TextureView view_of(const Image &image) {
    const Colour *texels = has_pixels(image) ? static_cast<const Colour *>(image.data) : nullptr;
    return {texels, image.width, image.height};
}

} // namespace gc
