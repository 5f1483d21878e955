/*
 * Pins down how an asset store answers lookups, finds and loads its one image, and turns decoded
 * images into RGBA. The loading tests first prime the raylib double with an image or a list of
 * existing files, then load, then read back which paths were read and how many conversions ran.
 * The double's state outlives a single test, so the fixtures that use it reset it on both sides of
 * each one. Messages are compared through GoogleTest's stdout and stderr captures, which have to
 * be opened before the call under test and closed before the text is checked.
 */
#include "core/assets.h"

#include "core/diagnostics.h"

#include "raylib_double.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace gc {
namespace {

struct LookupCase {
    const char *kind;
    int32_t index;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// in failure messages; without it the struct would appear as raw bytes. The overloads for the
// other case types serve the same purpose.
void PrintTo(const LookupCase &c, std::ostream *os) { *os << '"' << c.kind << "\" " << c.index; }

class AssetLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, EveryLookupAnswersMissing) {
    Assets assets;
    const LookupCase &c = GetParam();
    // Compares addresses, not contents: the answer has to be this very object's `missing` member,
    // so the pointer is only good for as long as `assets` lives. Nothing has been loaded here, so
    // a lookup must not depend on loading having run.
    EXPECT_EQ(assets.get(c.kind, c.index), &assets.missing) << c.kind << " " << c.index;
}

INSTANTIATE_TEST_SUITE_P(Table, AssetLookup,
                         testing::Values(LookupCase{"w", 0}, LookupCase{"w", 1}, LookupCase{"w", -1},
                                         LookupCase{"world", 0}, LookupCase{"wrld", 5}, LookupCase{"ws", 0},
                                         LookupCase{"weapons", 0}, LookupCase{"s", 0}, LookupCase{"sprite", 2},
                                         LookupCase{"walls", 0}, LookupCase{"wo", 0}, LookupCase{"sprites", 0},
                                         LookupCase{"", 0}));

// A plain TEST, so it is registered as its own suite beside the parameterised "Table/AssetLookup".
// The indices are 64-bit unsigned: UINT64_MAX narrowed to int32_t would turn into -1, and it still
// has to give the fallback image.
TEST(AssetLookup, UnsignedSpriteIndices) {
    Assets assets;
    EXPECT_EQ(assets.get("sprite", uint64_t{2}), &assets.missing);
    EXPECT_EQ(assets.get("sprite", uint64_t{3}), &assets.missing);
    EXPECT_EQ(assets.get("sprite", UINT64_MAX), &assets.missing);
}

// The double remembers the image to hand out, the paths read and the number of conversions.
// Resetting before a test gives it a known start, and resetting afterwards keeps its setup away
// from tests that do not use this fixture.
class AssetLoading : public testing::Test {
  protected:
    void SetUp() override { raylib_double::reset(); }
    void TearDown() override { raylib_double::reset(); }
};

TEST_F(AssetLoading, PrintsLoaderLinesAndReadsOnlyMissingImage) {
    Image source = raylib_double::make_image(4, 4, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 7);
    raylib_double::set_loaded_image(source);
    // The source is released before loading starts, so the double has to hand out pixels of its
    // own rather than this buffer.
    UnloadImage(source);
    testing::internal::CaptureStdout();
    Assets assets = load_assets();
    // Runs while the capture is still open, so that its line ends up in `out` after the three
    // loader lines.
    const bool loaded = assets.assert_loaded();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string loader = "TODO: don't do this, make it similar to the '@get' interface, and make the sizes not "
                               "be constants because that's a bit schewpid in the year of our lord twenty twenty "
                               "four\n";
    EXPECT_EQ(out, loader + loader + loader + "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY\n");
    EXPECT_TRUE(loaded);
    // Comparing the whole list shows that exactly one file was read; the three texture pointers
    // below accordingly stay null.
    EXPECT_EQ(raylib_double::loaded_paths(), std::vector<std::string>{"assets/missing.png"});
    EXPECT_EQ(assets.world_textures, nullptr);
    EXPECT_EQ(assets.sprite_textures, nullptr);
    EXPECT_EQ(assets.weapon_textures, nullptr);
    EXPECT_EQ(assets.missing.width, 4);
    EXPECT_TRUE(has_pixels(assets.missing));
    EXPECT_EQ(raylib_double::image_format_calls(), 0) << "RGBA needs no conversion";

    testing::internal::CaptureStdout();
    assets.free();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TODO: IMPLEMENT FREEING ASSETS\n");
    // The test still owns the pixels after free(), which therefore must not release them itself,
    // or they would be freed twice.
    UnloadImage(assets.missing);
}

// Three-channel input forces exactly one conversion. The fill value 9 has to survive in the first
// channel, and the added alpha byte has to be 255, which is opaque.
TEST_F(AssetLoading, OtherFormatsAreConvertedToRgba) {
    Image source = raylib_double::make_image(2, 3, PIXELFORMAT_UNCOMPRESSED_R8G8B8, 9);
    raylib_double::set_loaded_image(source);
    UnloadImage(source);
    testing::internal::CaptureStdout();
    Assets assets = load_assets();
    // Ends the capture and drops the text; the loader lines are not what is being checked here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(raylib_double::image_format_calls(), 1);
    EXPECT_EQ(assets.missing.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    const auto *texel = static_cast<const unsigned char *>(assets.missing.data);
    EXPECT_EQ(texel[0], 9);
    EXPECT_EQ(texel[3], 255);
    UnloadImage(assets.missing);
}

TEST_F(AssetLoading, UnreadableImageWarnsOnStderrAndStaysEmpty) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // SetUp's reset left the double without an image to hand out, so the read of the default path
    // yields nothing. Both streams are captured to show that the warning goes to one and stays off
    // the other.
    Assets assets = load_assets();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("assets/missing.png"), std::string::npos) << err;
    EXPECT_NE(err.find("working directory"), std::string::npos) << err;
    EXPECT_EQ(out.find("missing.png"), std::string::npos) << "the warning never goes to stdout";
    EXPECT_FALSE(has_pixels(assets.missing));
    EXPECT_EQ(assets.missing.data, nullptr);
}

TEST_F(AssetLoading, UnconvertibleFormatIsDroppedWithWarning) {
    Image source = raylib_double::make_image(2, 2, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 1);
    // The image is built as RGBA so that it has real pixels, then relabelled as a compressed
    // format, which raylib's ImageFormat does not convert. The label is put back once the double
    // has taken the image, so that `source` is released as what it was built as.
    source.format = PIXELFORMAT_COMPRESSED_DXT1_RGB;
    raylib_double::set_loaded_image(source);
    source.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
    UnloadImage(source);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Assets assets = load_assets();
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("RGBA"), std::string::npos) << err;
    // No UnloadImage follows, because a dropped image leaves the caller with no pixels to release.
    EXPECT_FALSE(has_pixels(assets.missing));
}

struct FoldersCase {
    const char *why;
    std::string program_dir;
    AssetFolders folders;
};

void PrintTo(const FoldersCase &c, std::ostream *os) { *os << c.why; }

class ProgramFolders : public testing::TestWithParam<FoldersCase> {};

// The data folder is found from the parent of the program's folder. For "/usr/local/bin/" the
// trailing slash goes, leaving "/usr/local/bin" as the last entry, and its parent "/usr/local"
// gives "/usr/local/share/gridcaster". Root is its own parent, so "/" gives "/share/gridcaster",
// and a relative "build/" has a relative data folder. Order matters in the comparison, since it is
// the search order.
TEST_P(ProgramFolders, WorkingDirectoryThenInstalledDataThenBesideTheProgram) {
    EXPECT_EQ(program_asset_folders(GetParam().program_dir), GetParam().folders);
}

// The lambda turns `why` into the test's name, so each `why` has to be unique and made of letters,
// digits and underscores only. The same holds for the other tables that name their rows this way.
INSTANTIATE_TEST_SUITE_P(
    Dirs, ProgramFolders,
    testing::Values(FoldersCase{"installed", "/usr/local/bin/", {"", "/usr/local/share/gridcaster", "/usr/local/bin"}},
                    FoldersCase{"no_trailing_slash", "/opt/gc/bin", {"", "/opt/gc/share/gridcaster", "/opt/gc/bin"}},
                    FoldersCase{"root", "/", {"", "/share/gridcaster", "/"}},
                    FoldersCase{"relative", "build/", {"", "share/gridcaster", "build"}},
                    FoldersCase{"unknown", "", {""}}),
    [](const testing::TestParamInfo<FoldersCase> &info) { return std::string(info.param.why); });

// The same list that the "no_trailing_slash" row expects for "/opt/gc/bin", shared by the search
// tests below.
const AssetFolders SEARCHED{"", "/opt/gc/share/gridcaster", "/opt/gc/bin"};

// Which of the searched folders hold the image, and the one path read.
struct SearchCase {
    const char *why;
    std::vector<std::string> existing;
    // The path expected in the double's read log, made of the winning folder and
    // "assets/missing.png".
    std::string read;
};

void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.why; }

// Takes the parameter through WithParamInterface because AssetLoading already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class ImageSearch : public AssetLoading, public testing::WithParamInterface<SearchCase> {};

TEST_P(ImageSearch, ReadsTheFirstFolderThatHoldsTheImage) {
    const SearchCase &c = GetParam();
    raylib_double::set_existing_files(c.existing);
    Image source = raylib_double::make_image(2, 2, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 3);
    raylib_double::set_loaded_image(source);
    UnloadImage(source);
    testing::internal::CaptureStderr();
    Assets assets = load_missing_image_only(SEARCHED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A list of one path shows that the search stops at the first hit: later folders holding the
    // same image are not read as well.
    EXPECT_EQ(raylib_double::loaded_paths(), std::vector<std::string>{c.read});
    EXPECT_TRUE(has_pixels(assets.missing));
    UnloadImage(assets.missing);
}

// Each row drops the front folder of the row before, so every position in the search order wins
// once.
INSTANTIATE_TEST_SUITE_P(
    Folders, ImageSearch,
    testing::Values(
        SearchCase{
            "working_directory_before_all",
            {"assets/missing.png", "/opt/gc/share/gridcaster/assets/missing.png", "/opt/gc/bin/assets/missing.png"},
            "assets/missing.png"},
        SearchCase{"installed_data_before_the_program_folder",
                   {"/opt/gc/share/gridcaster/assets/missing.png", "/opt/gc/bin/assets/missing.png"},
                   "/opt/gc/share/gridcaster/assets/missing.png"},
        SearchCase{"beside_the_program_last", {"/opt/gc/bin/assets/missing.png"}, "/opt/gc/bin/assets/missing.png"}),
    [](const testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.why); });

TEST_F(AssetLoading, ImageInNoFolderWarnsNamingEveryFolder) {
    raylib_double::set_existing_files({});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Assets assets = load_assets(SEARCHED);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(raylib_double::loaded_paths().empty()) << "no file is read that is not there";
    EXPECT_FALSE(has_pixels(assets.missing));
    // The warning spells out the working directory, which depends on where the tests are run, so
    // it is asked for here instead of being written into the expected text.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(err, std::string(program_name()) + ": warning: assets/missing.png: not found in the working directory (" +
                       cwd + "), /opt/gc/share/gridcaster or /opt/gc/bin; textures will not be drawn\n");
}

TEST_F(AssetLoading, UnreadableImageInAFolderIsNamedByItsPath) {
    // Two folders hold the file, but no image has been set, so reading it fails. Existence alone
    // decides the search: the copy beside the program is not tried as a second chance, and the
    // warning names the path that failed.
    raylib_double::set_existing_files(
        {"/opt/gc/share/gridcaster/assets/missing.png", "/opt/gc/bin/assets/missing.png"});
    testing::internal::CaptureStderr();
    Assets assets = load_missing_image_only(SEARCHED);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(raylib_double::loaded_paths(), std::vector<std::string>{"/opt/gc/share/gridcaster/assets/missing.png"})
        << "a file that is there is the one used, even when it cannot be read";
    EXPECT_NE(err.find("warning: /opt/gc/share/gridcaster/assets/missing.png: could not be read as an image; "
                       "textures will not be drawn\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(has_pixels(assets.missing));
}

// Decoder output as the store's check and conversion meet it. The sizes are
// written over an image that does have pixel data, so only the size can make
// it unusable.
struct DecodedCase {
    const char *why;
    int width;
    int height;
    int format;
    // False means that the pixels are released and the pointer is nulled before the check.
    bool has_data;
    // The expected verdict of both has_pixels and to_rgba_image, which have to agree.
    bool usable;
};

void PrintTo(const DecodedCase &c, std::ostream *os) { *os << c.why; }

class DecodedImageCheck : public testing::TestWithParam<DecodedCase> {
  protected:
    void SetUp() override { raylib_double::reset(); }
    void TearDown() override { raylib_double::reset(); }
};

TEST_P(DecodedImageCheck, OnlyImagesWithPixelsAndASizePass) {
    const DecodedCase &c = GetParam();
    // The buffer is allocated for 4 x 4 texels whatever the row says. The sizes written over it
    // later are no larger, so a conversion stays inside it: the 2 x 3 RGB row needs 18 of the 48
    // bytes.
    Image decoded = raylib_double::make_image(4, 4, c.format, 5);
    if (!c.has_data) {
        UnloadImage(decoded);
        // UnloadImage takes the struct by value, so it cannot clear this copy's pointer; left
        // alone, it would dangle and be freed again.
        decoded.data = nullptr;
    }
    decoded.width = c.width;
    decoded.height = c.height;
    // Has to come before to_rgba_image, which takes over the pixels and may free them.
    EXPECT_EQ(has_pixels(decoded), c.usable);

    testing::internal::CaptureStderr();
    // Owns `decoded` from here on, and frees what it rejects (a leak fails the sanitizer build).
    Image result = to_rgba_image(decoded, "assets/odd.png");
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.usable) {
        EXPECT_TRUE(has_pixels(result));
        EXPECT_EQ(result.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(result.data, nullptr);
        EXPECT_EQ(result.width, 0);
        EXPECT_EQ(result.height, 0);
        EXPECT_FALSE(has_pixels(result));
        EXPECT_NE(err.find("assets/odd.png"), std::string::npos) << err;
        // The greyscale row gives this its weight: that format would need converting, so a count
        // of 0 shows that the size is checked first.
        EXPECT_EQ(raylib_double::image_format_calls(), 0) << "rejected before any conversion";
    }
    // Only an accepted image still carries pixels, and by now they belong to the test.
    if (result.data != nullptr) {
        UnloadImage(result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DecodedImageCheck,
    testing::Values(DecodedCase{"rgba_4x4_kept_as_it_is", 4, 4, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, true, true},
                    DecodedCase{"rgb_2x3_converted", 2, 3, PIXELFORMAT_UNCOMPRESSED_R8G8B8, true, true},
                    DecodedCase{"one_texel_is_enough", 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, true, true},
                    DecodedCase{"pixels_but_height_0", 4, 0, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, true, false},
                    DecodedCase{"pixels_but_width_0", 0, 4, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, true, false},
                    DecodedCase{"grey_pixels_but_height_0_not_even_converted", 4, 0, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE,
                                true, false},
                    DecodedCase{"negative_height_is_no_size", 4, -1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, true, false},
                    DecodedCase{"negative_width_is_no_size", -3, 2, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, true, false},
                    DecodedCase{"a_size_without_pixels", 4, 4, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, false, false}),
    [](const testing::TestParamInfo<DecodedCase> &info) { return std::string(info.param.why); });

} // namespace
} // namespace gc
