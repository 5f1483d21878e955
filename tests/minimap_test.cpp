#include "controls.h"
#include "level.h"
#include "minimap.h"
#include "play_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace gc {
namespace {

bool same_colour(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

constexpr Color WALL_GREY{200, 200, 200, 100};
constexpr Color MARKER_YELLOW{255, 255, 0, 255};
constexpr Color VIEW_GREEN{0, 255, 0, 255};

class Minimap : public PlayFixture {
  protected:
    Player player = start_player();
};

TEST_F(Minimap, StartLevelDrawsItsWallCellsRowByRowThenTheMarker) {
    build_level_walls(world.map);
    draw_minimap_overlay(world, player);

    // The level as described: row 0, the diagonal and the cell (1, 5).
    std::vector<IntPair> walls;
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        for (int x = 0; x < MAP_WIDTH; ++x) {
            if (y == 0 || x == y || (x == 1 && y == 5)) {
                walls.push_back({x * 50, y * 50});
            }
        }
    }
    const auto &rects = raylib_double::rectangles();
    ASSERT_EQ(walls.size(), 60u);
    ASSERT_EQ(rects.size(), walls.size() + 1);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].x, walls[i].x);
        EXPECT_EQ(rects[i].y, walls[i].y);
        EXPECT_EQ(rects[i].width, 50);
        EXPECT_EQ(rects[i].height, 50);
        EXPECT_TRUE(same_colour(rects[i].colour, WALL_GREY));
    }
}

TEST_F(Minimap, StartPositionMarkerAndLines) {
    draw_minimap_overlay(world, player);
    const auto &rects = raylib_double::rectangles();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 149);
    EXPECT_EQ(rects[0].y, 299);
    EXPECT_EQ(rects[0].width, 10);
    EXPECT_EQ(rects[0].height, 10);
    EXPECT_TRUE(same_colour(rects[0].colour, MARKER_YELLOW));

    const auto &lines = raylib_double::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start_x, 150);
    EXPECT_EQ(lines[0].start_y, 300);
    EXPECT_EQ(lines[0].end_x, 50);
    EXPECT_EQ(lines[0].end_y, 299);
    EXPECT_TRUE(same_colour(lines[0].colour, VIEW_GREEN));
    EXPECT_EQ(lines[1].start_x, 100);
    EXPECT_EQ(lines[1].start_y, 299);
    EXPECT_EQ(lines[1].end_x, 100);
    EXPECT_EQ(lines[1].end_y, 332);
    EXPECT_TRUE(same_colour(lines[1].colour, MARKER_YELLOW));
}

TEST_F(Minimap, MarkerCornerIsOneLeftWhenTheScaledFractionIsBelowOneTenth) {
    player.pos = {3.001, 6.5}; // scaled 150.05 and 325
    draw_minimap_overlay(world, player);
    ASSERT_EQ(raylib_double::rectangles().size(), 1u);
    EXPECT_EQ(raylib_double::rectangles()[0].x, 149);
    EXPECT_EQ(raylib_double::rectangles()[0].y, 324);
    player.pos = {3.003, 6.5}; // scaled 150.15: fraction above 0.1
    raylib_double::clear_drawing();
    draw_minimap_overlay(world, player);
    EXPECT_EQ(raylib_double::rectangles()[0].x, 150);
}

TEST_F(Minimap, CameraPlaneLineStartsFromTheTruncatedMiddlePoint) {
    // The middle point 300.99999... is truncated to 300 before the plane's
    // 33.5 pixels are added: 333, where the untruncated sum would give 334.
    player.pos = {3.0, 6.02};
    player.camera_plane = {0.0, 0.67};
    draw_minimap_overlay(world, player);
    ASSERT_EQ(raylib_double::lines().size(), 2u);
    const raylib_double::LineCall plane = raylib_double::lines()[1];
    EXPECT_EQ(plane.start_x, 100);
    EXPECT_EQ(plane.start_y, 300);
    EXPECT_EQ(plane.end_x, 100);
    EXPECT_EQ(plane.end_y, 333);
}

TEST_F(Minimap, NegativeAndZeroCellsAreNotDrawn) {
    map[5] = -1;
    map[6] = 0;
    map[7] = 1;
    draw_minimap_overlay(world, player);
    const auto &rects = raylib_double::rectangles();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 7 * 50);
    EXPECT_EQ(rects[0].y, 0);
}

TEST_F(Minimap, PlayerFarOffTheMapSaturatesTheDrawingCoordinates) {
    player.pos = {1e300, -1e300};
    draw_minimap_overlay(world, player);
    ASSERT_EQ(raylib_double::rectangles().size(), 1u);
    EXPECT_EQ(raylib_double::rectangles()[0].x, std::numeric_limits<int>::max());
    EXPECT_EQ(raylib_double::rectangles()[0].y, std::numeric_limits<int>::min());
    player.pos = {std::nan(""), 2.0};
    draw_minimap_overlay(world, player);
    EXPECT_EQ(raylib_double::rectangles()[1].x, 0);
    EXPECT_EQ(raylib_double::rectangles()[1].y, 99);
}

TEST_F(Minimap, RightAltTogglesOncePerPress) {
    EXPECT_FALSE(draw_minimap);
    raylib_double::press_key(KEY_CODE_RIGHT_ALT);
    toggle_minimap();
    EXPECT_TRUE(draw_minimap);
    // Still held on the following frames: no further toggles.
    for (int frame = 0; frame < 3; ++frame) {
        raylib_double::next_frame();
        toggle_minimap();
        EXPECT_TRUE(draw_minimap);
    }
    raylib_double::release_key(KEY_CODE_RIGHT_ALT);
    raylib_double::next_frame();
    raylib_double::press_key(KEY_CODE_RIGHT_ALT);
    toggle_minimap();
    EXPECT_FALSE(draw_minimap);
}

TEST_F(Minimap, LeftAltDoesNotToggle) {
    raylib_double::press_key(KEY_CODE_LEFT_ALT);
    toggle_minimap();
    EXPECT_FALSE(draw_minimap);
}

} // namespace
} // namespace gc
