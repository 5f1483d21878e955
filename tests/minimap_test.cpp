/*
 * Checks the drawing commands that list_minimap makes from the map cells and the player, and the
 * flag that toggle_minimap flips. The listing tests set cells or the player's position, call
 * list() and read the rectangles or lines back in listing order. A cell is 50 pixels wide, the
 * walls come first and the player's marker is the last rectangle of a listing. Since list() adds
 * to the commands already held, a test that lists twice either clears them or looks at the second
 * marker.
 */
#include "game/level.h"
#include "game/minimap.h"
#include "guarded_map.h"
#include "play_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace gc {
namespace {

constexpr Colour WALL_GREY{200, 200, 200, 100};
constexpr Colour MARKER_YELLOW{255, 255, 0, 255};
constexpr Colour VIEW_GREEN{0, 255, 0, 255};

// GoogleTest builds a new fixture for each test, so a moved player or a filled command list does
// not carry over into the next one.
class Minimap : public PlayFixture {
  protected:
    void list() { list_minimap(world, player, drawn); }
    // Keeps the listing order within one kind, which lets the tests compare by index. How
    // rectangles and lines are interleaved is lost here, so no test checks it.
    DrawList of_kind(DrawKind kind) const {
        DrawList picked;
        for (const DrawCommand &c : drawn) {
            if (c.kind == kind) {
                picked.push_back(c);
            }
        }
        return picked;
    }
    DrawList rectangles() const { return of_kind(DRAW_RECTANGLE); }
    DrawList lines() const { return of_kind(DRAW_LINE); }

    Player player = start_player();
    DrawList drawn;
};

TEST_F(Minimap, StartLevelDrawsItsWallCellsRowByRowThenTheMarker) {
    build_level_walls(world.map);
    list();

    // The level as described: row 0, the diagonal and the cell (1, 5).
    std::vector<IntPair> walls;
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        for (int x = 0; x < MAP_WIDTH; ++x) {
            // Row 0 has 30 cells, the diagonal adds 29 more because (0, 0) is shared, and (1, 5)
            // is one more: the 60 walls asserted below.
            if (y == 0 || x == y || (x == 1 && y == 5)) {
                walls.push_back({x * 50, y * 50});
            }
        }
    }
    const DrawList rects = rectangles();
    ASSERT_EQ(walls.size(), 60u);
    ASSERT_EQ(rects.size(), walls.size() + 1);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].x0, walls[i].x);
        EXPECT_EQ(rects[i].y0, walls[i].y);
        // For a rectangle x1 and y1 hold the width and height; for a line they hold its end point.
        EXPECT_EQ(rects[i].x1, 50);
        EXPECT_EQ(rects[i].y1, 50);
        EXPECT_TRUE(rects[i].colour == WALL_GREY);
    }
}

TEST_F(Minimap, StartPositionMarkerAndLines) {
    list();
    const DrawList rects = rectangles();
    ASSERT_EQ(rects.size(), 1u);
    // The player at (3, 6) scales to (150, 300). The corner lies a tenth of a pixel left of and
    // above that, and truncating 149.9 and 299.9 gives 149 and 299.
    EXPECT_EQ(rects[0].x0, 149);
    EXPECT_EQ(rects[0].y0, 299);
    EXPECT_EQ(rects[0].x1, 10);
    EXPECT_EQ(rects[0].y1, 10);
    EXPECT_TRUE(rects[0].colour == MARKER_YELLOW);

    // The local variable hides the method of the same name, even in its own initialiser, hence
    // this->.
    const DrawList lines = this->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x0, 150);
    EXPECT_EQ(lines[0].y0, 300);
    EXPECT_EQ(lines[0].x1, 50);
    EXPECT_EQ(lines[0].y1, 299);
    EXPECT_TRUE(lines[0].colour == VIEW_GREEN);
    // The plane's line starts halfway along the view line, at x = 100, and runs 33 pixels down:
    // 299 + 33 = 332.
    EXPECT_EQ(lines[1].x0, 100);
    EXPECT_EQ(lines[1].y0, 299);
    EXPECT_EQ(lines[1].x1, 100);
    EXPECT_EQ(lines[1].y1, 332);
    EXPECT_TRUE(lines[1].colour == MARKER_YELLOW);
}

// 150.05 - 0.1 = 149.95 truncates to 149, while 150.15 - 0.1 = 150.05 truncates to 150.
TEST_F(Minimap, MarkerCornerIsOneLeftWhenTheScaledFractionIsBelowOneTenth) {
    player.pos = {3.001, 6.5}; // scaled 150.05 and 325
    list();
    ASSERT_EQ(rectangles().size(), 1u);
    EXPECT_EQ(rectangles()[0].x0, 149);
    EXPECT_EQ(rectangles()[0].y0, 324);
    player.pos = {3.003, 6.5}; // scaled 150.15: fraction above 0.1
    drawn.clear();
    list();
    EXPECT_EQ(rectangles()[0].x0, 150);
}

TEST_F(Minimap, CameraPlaneLineStartsFromTheTruncatedMiddlePoint) {
    // The middle point 300.99999... is truncated to 300 before the plane's
    // 33.5 pixels are added: 333, where the untruncated sum would give 334.
    player.pos = {3.0, 6.02};
    player.camera_plane = {0.0, 0.67};
    list();
    ASSERT_EQ(lines().size(), 2u);
    // Copied, not bound by reference: lines() returns a temporary list, which is gone at the end
    // of this statement.
    const DrawCommand plane = lines()[1];
    EXPECT_EQ(plane.x0, 100);
    EXPECT_EQ(plane.y0, 300);
    EXPECT_EQ(plane.x1, 100);
    EXPECT_EQ(plane.y1, 333);
}

// The cells beyond the map are guard walls, and a read one column past the
// right edge would land on the walls down column 0: only the walls on the map,
// the last row and column included, are drawn, row by row.
TEST_F(Minimap, DrawsTheLastRowAndColumnAndNothingBeyond) {
    // Cells are given as (x, y). With the 30 walls down column 0 these three make 33 expected
    // rectangles.
    GuardedMap guarded({{29, 15}, {15, 29}, {29, 29}});
    world.map = guarded.map();
    list();
    std::vector<IntPair> expected;
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        expected.push_back({0, y * 50});
        if (y == 15) {
            expected.push_back({29 * 50, y * 50});
        }
        if (y == 29) {
            expected.push_back({15 * 50, y * 50});
            expected.push_back({29 * 50, y * 50});
        }
    }
    const DrawList rects = rectangles();
    ASSERT_EQ(rects.size(), expected.size() + 1) << "the walls and the marker";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].x0, expected[i].x);
        EXPECT_EQ(rects[i].y0, expected[i].y);
    }
}

TEST_F(Minimap, NegativeAndZeroCellsAreNotDrawn) {
    // These indices lie in row 0, so they are columns too. Only the positive cell counts as a
    // wall, and the second rectangle is the marker.
    map[5] = -1;
    map[6] = 0;
    map[7] = 1;
    list();
    const DrawList rects = rectangles();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x0, 7 * 50);
    EXPECT_EQ(rects[0].y0, 0);
}

TEST_F(Minimap, PlayerFarOffTheMapSaturatesTheDrawingCoordinates) {
    player.pos = {1e300, -1e300};
    list();
    ASSERT_EQ(rectangles().size(), 1u);
    EXPECT_EQ(rectangles()[0].x0, std::numeric_limits<int>::max());
    EXPECT_EQ(rectangles()[0].y0, std::numeric_limits<int>::min());
    player.pos = {std::nan(""), 2.0};
    list();
    // The list was not cleared, so index 1 is the new marker. NaN becomes 0, and y = 2.0 gives 100
    // - 0.1, truncated to 99.
    EXPECT_EQ(rectangles()[1].x0, 0);
    EXPECT_EQ(rectangles()[1].y0, 99);
}

TEST_F(Minimap, RightAltTogglesOncePerPress) {
    bool draw_minimap = false;
    // The first flag is a press of Space, the second one of right Alt.
    toggle_minimap({false, true}, draw_minimap);
    EXPECT_TRUE(draw_minimap);
    // Frames without a press (right Alt still held, or up) change nothing.
    for (int frame = 0; frame < 3; ++frame) {
        toggle_minimap({false, false}, draw_minimap);
        EXPECT_TRUE(draw_minimap);
    }
    toggle_minimap({false, true}, draw_minimap);
    EXPECT_FALSE(draw_minimap);
}

TEST_F(Minimap, SpaceDoesNotToggle) {
    bool draw_minimap = false;
    toggle_minimap({true, false}, draw_minimap);
    EXPECT_FALSE(draw_minimap);
}

} // namespace
} // namespace gc
