/*
 * Answers texture lookups by kind and index, and fills the image store at start-up. load_assets
 * begins with load_missing_image_only, which tries each folder in turn, decodes the first file
 * present and passes it through to_rgba_image, then asks load_images for the three tables. Both
 * get overloads end in lookup, which hands out pointers into the store itself. The tables stay
 * null, and the zero capacities in TABLES keep lookup from indexing them.
 */
#include "core/assets.h"

#include "core/diagnostics.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace gc {

namespace {

// Lookup capacities are constants of the lookup, not sizes of loaded tables:
// while the tables are unbuilt every one of them is 0.
struct TableEntry {
    const char *kind;
    // A pointer to member, resolved against whichever store lookup is given, so one constant list
    // serves every Assets object.
    Image *const Assets::*table;
    int64_t capacity;
};

constexpr TableEntry TABLES[] = {
    {"ws", &Assets::weapon_textures, 0},     {"weapons", &Assets::weapon_textures, 0},
    {"w", &Assets::world_textures, 0},       {"wrld", &Assets::world_textures, 0},
    {"world", &Assets::world_textures, 0},   {"s", &Assets::sprite_textures, 0},
    {"sprite", &Assets::sprite_textures, 0},
};

const Image *lookup(const Assets &assets, const char *kind, int64_t index, bool index_valid) {
    for (const TableEntry &entry : TABLES) {
        if (std::strcmp(entry.kind, kind) != 0) {
            continue;
        }
        // With capacity 0 even index 0 fails this test, so the null table below is never indexed.
        // A capacity may only grow together with a table that really holds that many images.
        if (!index_valid || index < 0 || index >= entry.capacity) {
            return &assets.missing;
        }
        return &(assets.*entry.table)[index];
    }
    return &assets.missing;
}

std::string working_directory() {
    // getcwd fails when the path does not fit the buffer or the directory is gone; the warning is
    // then still printed, with a placeholder.
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "(unknown)";
}

void warn_unusable_image(const char *path, const char *why) {
    // An absolute path identifies the file alone; a relative one means nothing without the
    // directory it was resolved from.
    if (path[0] == '/') {
        say_error("warning: %s: %s; textures will not be drawn", path, why);
    } else {
        say_error("warning: %s: %s (working directory %s); textures will not be drawn", path, why,
                  working_directory().c_str());
    }
}

// An empty folder must not get the slash, or the path would start at the root: "" gives
// "assets/missing.png", "/opt/x" gives "/opt/x/assets/missing.png".
std::string image_path_in(const std::string &folder) {
    return folder.empty() ? std::string(MISSING_IMAGE_PATH) : folder + "/" + MISSING_IMAGE_PATH;
}

void warn_image_not_found(const AssetFolders &folders) {
    std::string places;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) {
            // The last separator differs, so three folders read as "a, b or c".
            places += i + 1 == folders.size() ? " or " : ", ";
        }
        places += folders[i].empty() ? "the working directory (" + working_directory() + ")" : folders[i];
    }
    say_error("warning: %s: not found in %s; textures will not be drawn", MISSING_IMAGE_PATH, places.c_str());
}

} // namespace

Image *Assets::load_images([[maybe_unused]] const std::vector<const char *> &paths) {
    say_line("TODO: don't do this, make it similar to the '@get' interface, and make the sizes not be constants "
             "because that's a bit schewpid in the year of our lord twenty twenty four");
    return nullptr;
}

void Assets::free() { say_line("TODO: IMPLEMENT FREEING ASSETS"); }

bool Assets::assert_loaded() const {
    say_line("TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY");
    return true;
}

const Image *Assets::get(const char *kind, int32_t index) const { return lookup(*this, kind, index, true); }

const Image *Assets::get(const char *kind, uint64_t index) const {
    // An unsigned index is never below 0; one beyond int64 is beyond every table.
    const bool fits = index <= static_cast<uint64_t>(INT64_MAX);
    // An index of 2^63 or more is passed as 0 with the flag false; the flag is what refuses it,
    // since the 0 alone looks valid.
    return lookup(*this, kind, fits ? static_cast<int64_t>(index) : 0, fits);
}

AssetFolders program_asset_folders(const std::string &program_dir) {
    if (program_dir.empty()) {
        return WORKING_DIRECTORY_ONLY;
    }
    const std::filesystem::path dir(program_dir);
    // Without the trailing separator raylib gives, so the names read as folders in a warning.
    const auto folder = [](const std::filesystem::path &path) {
        // The ".." is resolved in the text alone, without reading the disk: "/opt/game/bin/" leads
        // to "/opt/game/share/gridcaster". The size test below keeps "/" whole, because an empty
        // name would mean the working directory.
        std::string name = path.lexically_normal().string();
        if (name.size() > 1 && name.back() == '/') {
            name.pop_back();
        }
        return name;
    };
    return {"", folder(dir / ".." / "share" / "gridcaster"), folder(dir)};
}

Assets load_missing_image_only(const AssetFolders &folders) {
    Assets assets;
    for (const std::string &folder : folders) {
        const std::string path = image_path_in(folder);
        // The first file that exists ends the search even when it cannot be decoded; later folders
        // are then not tried and `missing` stays empty.
        if (FileExists(path.c_str())) {
            assets.missing = to_rgba_image(LoadImage(path.c_str()), path.c_str());
            return assets;
        }
    }
    warn_image_not_found(folders);
    return assets;
}

Assets load_assets(const AssetFolders &folders) {
    Assets assets = load_missing_image_only(folders);
    assets.weapon_textures = assets.load_images({"assets/weapons/pistol.png"});
    assets.world_textures = assets.load_images({"assets/col_test.png", "assets/brick_wall.png"});
    assets.sprite_textures = assets.load_images({"assets/sprites/barrel.png", "assets/sprites/boy.png"});
    return assets;
}

Image to_rgba_image(Image decoded, const char *path) {
    if (!has_pixels(decoded)) {
        warn_unusable_image(path, "could not be read as an image");
        // An image can fail the check through a zero width or height and still own memory, which
        // has to be released here because ownership was taken.
        if (decoded.data != nullptr) {
            UnloadImage(decoded);
        }
        return Image{};
    }
    // The renderers read four bytes per texel.
    if (decoded.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
        ImageFormat(&decoded, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        // ImageFormat works in place and returns no status, so the result is judged by looking at
        // the data and format again.
        if (decoded.data == nullptr || decoded.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
            warn_unusable_image(path, "could not be converted to 32-bit RGBA");
            if (decoded.data != nullptr) {
                UnloadImage(decoded);
            }
            return Image{};
        }
    }
    return decoded;
}

bool has_pixels(const Image &image) { return image.data != nullptr && image.width > 0 && image.height > 0; }

} // namespace gc
