// The sprite pass, case by case: projected extents, depth clipping,
// transparent and fogged texels, the far-to-near order, and sprites on and
// next to the camera plane.
#include "render/rendering_internal.h"

#include "game/level.h"
#include "pixel_compare.h"
#include "reference_renderer.h"
#include "render_pass_frame.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace gc {
namespace {

struct SpriteScene {
    Player player = start_player();
    TestImage texture{render_scenes::make_solid(1, 1, {90, 120, 150, 255})};
    Assets assets = assets_with(texture.image);
    std::vector<Sprite> records;
    Frame frame;
    SpriteOrder order;

    SpriteScene() { records.reserve(64); }
    Sprite &add(Vec2 pos, double z = 0.0, Vec2 division = {1.0, 1.0}) {
        records.push_back(new_sprite(0, z, division));
        records.back().pos = pos;
        return records.back();
    }
    SpriteList list() {
        SpriteList sprites;
        for (Sprite &sprite : records) {
            sprites.push_back(&sprite);
        }
        return sprites;
    }
    void render(const SpriteList &sprites) {
        render_sprites(camera_of(player), sprites, assets, frame.pixels.data(), frame.z_buffer.data(), order);
    }
    void render() { render(list()); }
    // The distances of the order, far to near.
    std::vector<double> distances() const {
        std::vector<double> found;
        for (const SpriteOrder::Entry &entry : order.far_to_near) {
            found.push_back(entry.distance);
        }
        return found;
    }
};

struct Extent {
    int first_row;
    int last_row;
    int first_column;
    int last_column;
};

bool operator==(Extent a, Extent b) {
    return a.first_row == b.first_row && a.last_row == b.last_row && a.first_column == b.first_column &&
           a.last_column == b.last_column;
}

std::ostream &operator<<(std::ostream &out, Extent e) {
    return out << "rows " << e.first_row << "-" << e.last_row << ", columns " << e.first_column << "-" << e.last_column;
}

// The bounding box of the drawn pixels, and whether it is drawn solid.
Extent drawn_extent(const Frame &frame, bool &solid) {
    Extent e{VIEW_HEIGHT, -1, VIEW_WIDTH, -1};
    int drawn = 0;
    for (int y = 0; y < VIEW_HEIGHT; ++y) {
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            if (!(frame.at(x, y) == SENTINEL)) {
                e = {std::min(e.first_row, y), std::max(e.last_row, y), std::min(e.first_column, x),
                     std::max(e.last_column, x)};
                ++drawn;
            }
        }
    }
    solid = drawn == (e.last_row - e.first_row + 1) * (e.last_column - e.first_column + 1);
    return e;
}

struct ProjectionCase {
    const char *why;
    Vec2 pos;
    double z;
    Vec2 division;
    Extent expected;
};

class SpriteProjection : public testing::TestWithParam<ProjectionCase> {};

TEST_P(SpriteProjection, DrawsTheProjectedRectangle) {
    const ProjectionCase &c = GetParam();
    SpriteScene scene;
    scene.add(c.pos, c.z, c.division);
    scene.render();
    bool solid = false;
    EXPECT_EQ(drawn_extent(scene.frame, solid), c.expected);
    EXPECT_TRUE(solid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpriteProjection,
    testing::Values(
        ProjectionCase{"2 cells ahead: 225 x 225", {1, 6}, 0, {1, 1}, {113, 336, 288, 511}},
        ProjectionCase{"divided by 2 both ways", {1, 6}, 0, {2, 2}, {169, 280, 344, 455}},
        ProjectionCase{"z 100 moves it 50 rows down", {1, 6}, 100, {1, 1}, {163, 386, 288, 511}},
        ProjectionCase{"a 0 divisor leaves the size", {1, 6}, 0, {0, 0}, {113, 336, 288, 511}},
        ProjectionCase{"x divisor 0.5 doubles the width", {1, 6}, 0, {0.5, 1}, {113, 336, 175, 624}},
        ProjectionCase{"column 0 is never drawn", {1, 5}, 0, {1, 1}, {113, 336, 1, 207}},
        ProjectionCase{"column 799 and row 449 are never drawn", {2.5, 6}, 0, {1, 1}, {0, 448, 1, 798}},
        ProjectionCase{
            "nearly on the camera plane the size saturates", {2.9999999999, 6}, 0, {1, 1}, {0, 448, 1, 798}}));

TEST(Sprites, NothingBehindTheCameraOrInAnEmptyImage) {
    SpriteScene behind;
    behind.add({5, 6});
    behind.render();
    SpriteScene empty;
    empty.assets.missing = Image{};
    empty.add({1, 6});
    empty.render();
    for (int i = 0; i < VIEW_PIXELS; ++i) {
        ASSERT_EQ(behind.frame.pixels[i], SENTINEL);
        ASSERT_EQ(empty.frame.pixels[i], SENTINEL);
    }
    EXPECT_EQ(empty.distances(), std::vector<double>{2.0}) << "the distance is found all the same";
}

TEST(Sprites, ADegenerateCameraProjectsNothing) {
    SpriteScene scene;
    scene.player = render_scenes::camera({3, 6}, 0.0f);
    scene.player.camera_plane = {0.66, 0.0}; // parallel to the view (1, 0)
    scene.add({5, 6});
    scene.render();
    for (const Colour &pixel : scene.frame.pixels) {
        ASSERT_EQ(pixel, SENTINEL);
    }
    EXPECT_EQ(scene.distances(), std::vector<double>{2.0});
}

TEST(Sprites, DepthClippingIsStrict) {
    SpriteScene scene;
    // A camera plane of length 0.5 makes the inverse determinant exactly 2,
    // so the sprite 2 cells ahead has depth exactly 2.
    scene.player.camera_plane = {0.0, 0.5};
    scene.add({1, 6});
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        scene.frame.z_buffer[x] = x % 2 == 0 ? 2.0 : std::nextafter(2.0, 3.0);
    }
    scene.render();
    for (int x = 288; x <= 511; ++x) {
        EXPECT_EQ(scene.frame.at(x, 225) == SENTINEL, x % 2 == 0) << "column " << x;
    }
}

TEST(Sprites, TransparentTexelsAreSkippedAndFaintOnesFogged) {
    SpriteScene scene;
    Image image = render_scenes::make_solid(2, 1, {9, 9, 9, 0});
    static_cast<Colour *>(image.data)[1] = {50, 60, 70, 1};
    const TestImage texture(image);
    scene.assets.missing = texture.image;
    scene.add({1, 6});
    scene.render();
    // Columns 288-400 show texel 0, columns 401-511 texel 1.
    EXPECT_EQ(scene.frame.at(300, 225), SENTINEL);
    EXPECT_EQ(scene.frame.at(400, 225), SENTINEL);
    const Colour drawn = scene.frame.at(401, 225);
    EXPECT_EQ(drawn, reference::shade(Colour{50, 60, 70, 1}, 2.0));
    EXPECT_GT(drawn.a, 1) << "alpha moves towards 255 with the fog";
}

TEST(Sprites, FarOnesAreDrawnFirstSoTheNearOneShows) {
    SpriteScene scene;
    Sprite &near = scene.add({0, 6});                  // 3 cells: 150 x 150
    Sprite &far = scene.add({-2, 6}, 0.0, {0.5, 0.5}); // 5 cells: 180 x 180
    const SpriteList sprites = scene.list();
    scene.render(sprites);
    EXPECT_EQ(scene.distances(), (std::vector<double>{5.0, 3.0}));
    ASSERT_EQ(scene.order.far_to_near.size(), 2U);
    EXPECT_EQ(scene.order.far_to_near[0].sprite, &far);
    EXPECT_EQ(scene.order.far_to_near[1].sprite, &near);
    EXPECT_EQ(sprites, (SpriteList{&near, &far})) << "the game's list keeps its order";
    EXPECT_EQ(near.player_dist, 0.0) << "the game's records are not written";
    EXPECT_EQ(far.player_dist, 0.0);
    const Colour texel{90, 120, 150, 255};
    EXPECT_EQ(scene.frame.at(400, 225), reference::shade(texel, 3.0)) << "where both are drawn the near one shows";
    EXPECT_EQ(scene.frame.at(315, 225), reference::shade(texel, 5.0)) << "the far one shows beside it";
}

// A near sprite hides a far one only where its texels are opaque, on every
// path: through its transparent texel and around it, above and below it
// too, the far one shows. The second pass reaches rows the first one
// covered, which must not hide the far sprite there. The 16 x 16 texture,
// a transparent texel in seven, gives the far sprite runs of columns
// shorter than eight, whose shades are spread past their ends, beside runs
// the near one hides; a near edge inside a word lays only that word's
// later pixels.
void far_sprite_shows(const Image &image) {
    const Assets assets = assets_with(image);
    const Player player = start_player();
    struct Placed {
        Vec2 pos;
        Vec2 division;
    };
    const struct {
        const char *what;
        std::vector<Placed> sprites;
    } passes[] = {
        {"one sprite 2 cells ahead, rows 113-336", {{{1, 6}, {1, 1}}}},
        {"a small one 2 cells ahead, rows 169-280, in front of one 5 cells ahead, rows 135-315",
         {{{1, 6}, {2, 2}}, {{-2, 6}, {0.5, 0.5}}}},
        {"a narrow one 2 cells ahead, off centre, in front of one 8 cells ahead, 56 columns wide",
         {{{1, 6.1}, {4, 1}}, {{-5, 6}, {1, 1}}}},
    };
    for (const Instructions instructions : available_instructions()) {
        for (const auto &pass : passes) {
            std::vector<Sprite> records;
            for (const Placed &placed : pass.sprites) {
                records.push_back(new_sprite(0, 0.0, placed.division));
                records.back().pos = placed.pos;
            }
            SpriteList list;
            for (Sprite &sprite : records) {
                list.push_back(&sprite);
            }
            Frame actual;
            SpriteOrder order;
            render_sprites(camera_of(player), list, assets, actual.pixels.data(), actual.z_buffer.data(), order,
                           instructions);
            Frame expected;
            reference::render_sprites(player, list, assets, expected.pixels.data(), expected.z_buffer.data());
            EXPECT_TRUE(render_scenes::same_pixels(expected.pixels, actual.pixels))
                << pass.what << ", " << image.width << " texels wide, " << instructions_name(instructions);
        }
    }
}

TEST(Sprites, AFarSpriteShowsWhereNoNearerOneCoversIt) {
    Image image = render_scenes::make_solid(2, 2, {200, 30, 10, 255});
    static_cast<Colour *>(image.data)[1] = {0, 0, 0, 0};
    static_cast<Colour *>(image.data)[2] = {20, 160, 40, 1};
    const TestImage two_texels(image);
    const TestImage sixteen_texels(render_scenes::make_texture(16, 16, 5));
    for (const TestImage *texture : {&two_texels, &sixteen_texels}) {
        far_sprite_shows(texture->image);
    }
}

TEST(Sprites, SortingCopesWithAComparatorThatIsNotAnOrder) {
    SpriteScene scene;
    // Neighbours less than 1/1000 apart compare equal while their ends do
    // not; a NaN and a huge distance give keys outside any order.
    for (int i = 0; i < 40; ++i) {
        scene.add({-10.0 + 0.0004 * ((i * 17) % 40), 6});
    }
    scene.add({NAN, 6});
    scene.add({-1e300, 6});
    scene.add({1e300, 6});
    const SpriteList sprites = scene.list();
    const std::set<const Sprite *> before(sprites.begin(), sprites.end());
    scene.render(sprites);
    std::set<const Sprite *> after;
    for (const SpriteOrder::Entry &entry : scene.order.far_to_near) {
        after.insert(entry.sprite);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(scene.order.far_to_near.size(), before.size());
}

TEST(Sprites, WellSeparatedDistancesEndFarToNear) {
    SpriteScene scene;
    for (int d : {4, 9, 1, 7, 3, 10, 2, 8, 6, 5}) {
        scene.add({3.0 - d, 6});
    }
    scene.render();
    ASSERT_EQ(scene.order.far_to_near.size(), 10U);
    for (std::size_t i = 0; i < scene.order.far_to_near.size(); ++i) {
        EXPECT_EQ(scene.order.far_to_near[i].distance, 10.0 - static_cast<double>(i)) << "place " << i;
        EXPECT_EQ(scene.order.far_to_near[i].sprite->pos.x, 3.0 - (10.0 - static_cast<double>(i))) << "place " << i;
    }
    // The storage is emptied each time, not added to.
    scene.render();
    EXPECT_EQ(scene.order.far_to_near.size(), 10U);
}

// Billboards in front of a 1 x 1 opaque texture with no wall anywhere: a
// sprite on or behind the camera plane draws nothing, and neither does one
// too far to cover a pixel; one in front draws TEXEL (unfogged this close)
// and nothing else, however near it is. So close that its size or texture
// products leave the int range, a sprite may be clamped or skipped.
TEST(SpriteExtremes, NearTheCameraPlaneDrawsTheTexelOrNothing) {
    enum Draws { MUST_NOT, MAY, MUST };
    struct Case {
        const char *why;
        // The sprite at player + view x along + camera plane x across.
        double along;
        double across;
        Draws draws;
    };
    const Case cases[] = {
        {"on the player: depth exactly 0", 0.0, 0.0, MUST_NOT},
        {"on the camera plane beside the player", 0.0, 0.5, MUST_NOT},
        {"on the camera plane at its end", 0.0, 1.0, MUST_NOT},
        {"behind the camera", -2.0, 0.0, MUST_NOT},
        {"just behind the plane", -1e-12, 0.0, MUST_NOT},
        {"1e-300 in front: 450 / depth overflows every integer", 1e-300, 0.0, MAY},
        {"1e-9 in front: sizes beyond the int range", 1e-9, 0.0, MAY},
        {"1e-6 in front, off to the side: texture products beyond the int range", 1e-6, 0.7, MAY},
        {"0.01 in front: far larger than the view, every product within the int range", 0.01, 0.0, MUST},
        {"2 cells ahead, the plain case", 2.0, 0.0, MUST},
        {"a million cells ahead: smaller than a pixel", 1e6, 0.0, MUST_NOT},
    };
    Colour texel = TEXEL;
    Assets assets;
    assets.missing = Image{&texel, 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    const Player player = start_player();
    const Vec2 view = angle_to_cart(player.dir);
    const std::vector<double> z_buffer(VIEW_WIDTH, DEPTH_RESET);
    std::vector<Colour> pixels(VIEW_PIXELS);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Sprite sprite = new_sprite(0, 0.0, {1.0, 1.0});
        sprite.pos = player.pos + view * c.along + player.camera_plane * c.across;
        SpriteList sprites{&sprite};
        std::fill(pixels.begin(), pixels.end(), BACKGROUND);
        render_sprites(player, sprites, assets, pixels.data(), z_buffer.data());
        int drawn = 0;
        for (const Colour pixel : pixels) {
            if (pixel == BACKGROUND) {
                continue;
            }
            ++drawn;
            ASSERT_TRUE(is_fogged_texel(pixel));
        }
        if (c.draws == MUST_NOT) {
            EXPECT_EQ(drawn, 0);
        } else if (c.draws == MUST) {
            EXPECT_GT(drawn, 0);
        }
        EXPECT_EQ(sprites.size(), 1u);
    }
}

} // namespace
} // namespace gc
