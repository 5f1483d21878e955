// The image store the software renderers sample. Images stay in main memory
// as raylib Images of 32-bit RGBA pixels, because the renderers read texels on
// the processor. The three tables are not built yet (the loader only reports
// that), so every lookup answers the fallback image `missing`, the one image
// read from disk: "assets/missing.png", looked for in a list of folders in
// turn, the working directory first, so that an installed game finds it
// wherever it is started from.
#pragma once

#include <raylib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gc {

inline constexpr const char *MISSING_IMAGE_PATH = "assets/missing.png";

// The folders MISSING_IMAGE_PATH is looked for in, in the order they are
// tried. "" is the working directory, where the path is read exactly as
// written.
using AssetFolders = std::vector<std::string>;
inline const AssetFolders WORKING_DIRECTORY_ONLY{""};

// A program's folders: the working directory, then the data folder of the
// installed tree the program belongs to (`../share/gridcaster` from the
// program's own folder, so a tree works wherever it is moved or extracted),
// then the program's own folder. `program_dir` is where the program's file
// lies (raylib's GetApplicationDirectory); an empty one gives the working
// directory alone.
AssetFolders program_asset_folders(const std::string &program_dir);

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

// The start-up sequence: `missing` first, from the first of `folders` that
// holds it, then the weapon, world and sprite tables. An image in another
// pixel format is converted to RGBA; one that is in none of the folders or
// cannot be read leaves `missing` empty and warns on standard error, naming
// every folder looked in or the file that could not be read.
Assets load_assets(const AssetFolders &folders = WORKING_DIRECTORY_ONLY);
// `missing` alone, found and read as load_assets does, without the loader's
// lines: the store of the tools, which print only what play prints.
Assets load_missing_image_only(const AssetFolders &folders = WORKING_DIRECTORY_ONLY);

// The check and conversion `load_assets` applies to the decoded `missing`
// image, apart from the file reading, so that any decoder output can be fed
// to it. Takes ownership of `decoded`: answers it in 32-bit RGBA, or an empty
// image, with a warning naming `path` on standard error, when it has no pixels
// or cannot be converted.
Image to_rgba_image(Image decoded, const char *path);

// Whether an image has pixels that may be read.
bool has_pixels(const Image &image);

} // namespace gc
