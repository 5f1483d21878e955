#include "assets.h"

#include "raylib_double.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gc {
namespace {

struct LookupCase {
    const char *kind;
    int32_t index;
};

void PrintTo(const LookupCase &c, std::ostream *os) { *os << '"' << c.kind << "\" " << c.index; }

class AssetLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, EveryLookupAnswersMissing) {
    Assets assets;
    const LookupCase &c = GetParam();
    EXPECT_EQ(assets.get(c.kind, c.index), &assets.missing) << c.kind << " " << c.index;
}

INSTANTIATE_TEST_SUITE_P(Table, AssetLookup,
                         testing::Values(LookupCase{"w", 0}, LookupCase{"w", 1}, LookupCase{"w", -1},
                                         LookupCase{"world", 0}, LookupCase{"wrld", 5}, LookupCase{"ws", 0},
                                         LookupCase{"weapons", 0}, LookupCase{"s", 0}, LookupCase{"sprite", 2},
                                         LookupCase{"walls", 0}, LookupCase{"wo", 0}, LookupCase{"sprites", 0},
                                         LookupCase{"", 0}));

TEST(AssetLookup, UnsignedSpriteIndices) {
    Assets assets;
    EXPECT_EQ(assets.get("sprite", uint64_t{2}), &assets.missing);
    EXPECT_EQ(assets.get("sprite", uint64_t{3}), &assets.missing);
    EXPECT_EQ(assets.get("sprite", UINT64_MAX), &assets.missing);
}

class AssetLoading : public testing::Test {
  protected:
    void SetUp() override { raylib_double::reset(); }
    void TearDown() override { raylib_double::reset(); }
};

TEST_F(AssetLoading, PrintsLoaderLinesAndReadsOnlyMissingImage) {
    Image source = raylib_double::make_image(4, 4, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 7);
    raylib_double::set_loaded_image(source);
    UnloadImage(source);
    testing::internal::CaptureStdout();
    Assets assets = load_assets();
    const bool loaded = assets.assert_loaded();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string loader = "TODO: don't do this, make it similar to the '@get' interface, and make the sizes not "
                               "be constants because that's a bit schewpid in the year of our lord twenty twenty "
                               "four\n";
    EXPECT_EQ(out, loader + loader + loader + "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY\n");
    EXPECT_TRUE(loaded);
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
    UnloadImage(assets.missing);
}

TEST_F(AssetLoading, OtherFormatsAreConvertedToRgba) {
    Image source = raylib_double::make_image(2, 3, PIXELFORMAT_UNCOMPRESSED_R8G8B8, 9);
    raylib_double::set_loaded_image(source);
    UnloadImage(source);
    testing::internal::CaptureStdout();
    Assets assets = load_assets();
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
    EXPECT_FALSE(has_pixels(assets.missing));
}

} // namespace
} // namespace gc
