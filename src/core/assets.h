// The image store the software renderers sample. Images stay in main memory
// as raylib Images of 32-bit RGBA pixels, because the renderers read texels on
// the processor. The three tables are not built yet (the loader only reports
// that), so every lookup answers the fallback image `missing`, the one image
// read from disk ("assets/missing.png", relative to the working directory).
#pragma once

#include <raylib.h>

#include <cstdint>
#include <vector>

namespace gc {

inline constexpr const char *MISSING_IMAGE_PATH = "assets/missing.png";

struct Assets {
    Image *world_textures = nullptr;
    Image *sprite_textures = nullptr;
    Image *weapon_textures = nullptr;
    Image missing{};

    // Reports that table loading is unfinished, opens none of the paths and
    // answers no table.
    Image *load_images(const std::vector<const char *> &paths);
    // Reports that releasing is unfinished; releases nothing.
    void free();
    // Reports that the check is unfinished; answers true.
    bool assert_loaded() const;
    // The texture of a kind ("ws"/"weapons", "w"/"wrld"/"world", "s"/"sprite")
    // at an index, or `missing` for any other kind or an index outside the
    // table. The answer lives as long as the store.
    const Image *get(const char *kind, int32_t index) const;
    const Image *get(const char *kind, uint64_t index) const;
};

// The start-up sequence: `missing` first, then the weapon, world and sprite
// tables. An image in another pixel format is converted to RGBA; one that
// cannot be read leaves `missing` empty and warns on standard error.
Assets load_assets();
// `missing` alone, read as load_assets reads it, without the loader's lines:
// the store of the tools, which print only what play prints.
Assets load_missing_image_only();

// The check and conversion `load_assets` applies to the decoded `missing`
// image, apart from the file reading, so that any decoder output can be fed
// to it. Takes ownership of `decoded`: answers it in 32-bit RGBA, or an empty
// image, with a warning naming `path` on standard error, when it has no pixels
// or cannot be converted.
Image to_rgba_image(Image decoded, const char *path);

// Whether an image has pixels that may be read.
bool has_pixels(const Image &image);

} // namespace gc
