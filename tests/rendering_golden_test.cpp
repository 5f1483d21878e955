// Whole frames of the start level, drawn with the standard test texture as the
// missing image, against pictures kept in tests/golden as binary PAM files
// (RGBA). A mismatch names the first differing pixel and writes the picture
// it got next to the build, in golden_output/, for a look.
//
// To regenerate the pictures after an intended change of the renderer, run
//   GRIDCASTER_REGENERATE_GOLDENS=1 build/default/tests/unit_tests --gtest_filter='Golden*'
// and inspect the new files before committing them. Automated runs never set it.
#include "game/frame.h"
#include "game/level.h"
#include "pixel_compare.h"
#include "render/rendering.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gc {
namespace {

const std::string PAM_HEADER = "P7\nWIDTH 800\nHEIGHT 450\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";

bool read_pam(const std::string &path, std::vector<Colour> &pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string header(PAM_HEADER.size(), '\0');
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size())) || header != PAM_HEADER) {
        return false;
    }
    pixels.assign(VIEW_PIXELS, Colour{});
    in.read(reinterpret_cast<char *>(pixels.data()), static_cast<std::streamsize>(pixels.size() * sizeof(Colour)));
    return in.gcount() == static_cast<std::streamsize>(pixels.size() * sizeof(Colour)) && in.peek() == EOF;
}

void write_pam(const std::string &path, const std::vector<Colour> &pixels) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << PAM_HEADER;
    out.write(reinterpret_cast<const char *>(pixels.data()),
              static_cast<std::streamsize>(pixels.size() * sizeof(Colour)));
}

struct GoldenPose {
    const char *name;
    Player player;
};

class Golden : public testing::TestWithParam<GoldenPose> {};

TEST_P(Golden, FrameMatchesTheKeptPicture) {
    const GoldenPose &pose = GetParam();
    render_scenes::Scene scene;
    scene.set_texture(render_scenes::standard_texture());
    scene.player = pose.player;
    std::vector<Colour> pixels(VIEW_PIXELS);
    std::vector<double> z_buffer(VIEW_WIDTH);
    render_view(scene.world, scene.player, scene.assets, scene.sprites, pixels.data(), z_buffer.data());

    const std::string golden = std::string(GOLDEN_DIR) + "/" + pose.name + ".pam";
    if (std::getenv("GRIDCASTER_REGENERATE_GOLDENS") != nullptr) {
        write_pam(golden, pixels);
        GTEST_SKIP() << "wrote " << golden;
    }
    std::vector<Colour> expected;
    ASSERT_TRUE(read_pam(golden, expected)) << "cannot read " << golden;
    const testing::AssertionResult same = render_scenes::same_pixels(expected, pixels);
    if (!same) {
        const std::string got = std::string(GOLDEN_OUTPUT_DIR) + "/" + pose.name + ".pam";
        write_pam(got, pixels);
        ADD_FAILURE() << same.message() << "; the picture drawn is in " << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, Golden,
                         testing::Values(GoldenPose{"start", start_player()},
                                         GoldenPose{"turned_left", render_scenes::turned(start_player(), -1.25f)},
                                         GoldenPose{
                                             "turned_right_and_walked",
                                             render_scenes::walked(render_scenes::turned(start_player(), 2.6f), 1.0)}),
                         [](const testing::TestParamInfo<GoldenPose> &info) { return std::string(info.param.name); });

} // namespace
} // namespace gc
