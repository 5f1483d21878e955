/*
 * Tests the layout checker from two sides: hand-written grids go straight to layout_problem, and a
 * printed three-room chain goes through layout_text_problem, first whole and then with one edit at
 * a time. Faulty cases are matched by a fragment of the expected message, so a rejection for the
 * wrong reason fails too.
 */
#include "room_gen/room_generation.h"
#include "room_layout_check.h"

#include <gtest/gtest.h>

#include <string>

namespace room_layout_check {
namespace {

using gc::room_gen::GridCell;

struct Placed {
    int x;
    int y;
    // A sum of door bits: 1 left, 2 right, 4 up, 8 down. So 5 at (2, 2) opens up and left, and is
    // answered by 8 at (2, 1) and 2 at (1, 2).
    GridCell value;
};

Grid grid_of(std::initializer_list<Placed> cells) {
    Grid grid{};
    for (const Placed &c : cells) {
        // Cells lie row by row, four to a row: (2, 1) goes to index 1 * 4 + 2 = 6. An x outside 0
        // to 3 would land in another row. Cells not listed stay 0.
        grid[static_cast<std::size_t>(c.y * 4 + c.x)] = c.value;
    }
    return grid;
}

TEST(RoomLayoutCheck, LayoutProblemNamesEachFault) {
    // The six-room case has 4 + 1 = 5 doors, as many as a tree of six rooms, so counting cannot
    // reject it; only walking from (2, 2) shows that just the pair is reached.
    const struct {
        Grid grid;
        const char *problem; // a part of the answer; empty for a sound layout
        const char *why;
    } cases[] = {
        {grid_of({{2, 2, 1}, {1, 2, 2}}), "", "the smallest layout"},
        {grid_of({{2, 1, 8}, {1, 2, 2}, {2, 2, 5}}), "", "a chain of three"},
        {Grid{}, "0 rooms", "no room at all"},
        {grid_of({{2, 2, 1}, {1, 2, 2}, {3, 2, 1}}), "missing on (2, 2)", "a door on one side only"},
        {grid_of({{0, 2, 3}, {1, 2, 3}, {2, 2, 1}}), "leaves the grid", "a left door in column 0"},
        {grid_of({{2, 2, 5}, {1, 2, 2}}), "leads into no room", "an up door to an empty cell"},
        {grid_of({{1, 1, 10}, {2, 1, 9}, {1, 2, 6}, {2, 2, 5}}), "4 doors between 4 rooms", "a cycle"},
        {grid_of({{0, 0, 10}, {1, 0, 9}, {0, 1, 6}, {1, 1, 5}, {2, 2, 2}, {3, 2, 1}}), "2 of 6 rooms reached",
         "rooms - 1 doors, but a cycle and a separate pair"},
        {grid_of({{0, 0, 2}, {1, 0, 1}}), "no room at the start", "a pair away from (2, 2)"},
        {grid_of({{2, 2, 17}, {1, 2, 2}}), "holds 17", "a bit above the doors"},
        {grid_of({{2, 2, -1}, {1, 2, 2}}), "holds -1", "a negative cell"},
    };
    for (const auto &c : cases) {
        const std::string problem = layout_problem(c.grid);
        // An empty fragment is found in every string, so sound layouts need the exact comparison.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.why;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.why << ": got \"" << problem << "\"";
        }
    }
}

// The three-room chain (2, 1) - (2, 2) - (1, 2): its doors are the gaps at
// column 29 of row 24 and at column 24 of row 29.
struct PrintedChain {
    PrintedChain() {
        const Grid grid = grid_of({{2, 1, 8}, {1, 2, 2}, {2, 2, 5}});
        text = capture([&](std::FILE *out) {
            gc::room_gen::draw_grid(grid.data(), out);
            gc::room_gen::print_grid(grid.data(), out);
        });
    }
    // A drawing line is 50 characters and a line end, so (29, 24) is at 24 * 51 + 29 = 1253.
    char &at(int col, int row) { return text[static_cast<std::size_t>(row * 51 + col)]; }
    // The counts follow the 50 drawing lines, four digits and a line end each: (2, 1) is at 2550 +
    // 5 + 2 = 2557.
    char &count(int x, int y) { return text[static_cast<std::size_t>(50 * 51 + y * 5 + x)]; }
    std::string text;
};

TEST(RoomLayoutCheck, SoundTextIsAcceptedAndReadBack) {
    const PrintedChain chain;
    Grid read_back{};
    // The extra line shows that text after the layout is accepted.
    EXPECT_EQ(layout_text_problem(chain.text + "TODO: a later line\n", &read_back), "");
    EXPECT_EQ(read_back, grid_of({{2, 1, 8}, {1, 2, 2}, {2, 2, 5}}));
}

TEST(RoomLayoutCheck, CorruptedTextIsRejected) {
    const struct {
        void (*corrupt)(PrintedChain &);
        const char *problem;
        const char *why;
    } cases[] = {
        {[](PrintedChain &t) { t.text.pop_back(); }, "only 53 complete lines", "the last line end is missing"},
        {[](PrintedChain &t) { t.text.insert(t.text.begin(), ' '); }, "drawing line 0", "a line of 51 characters"},
        {[](PrintedChain &t) { t.at(0, 3) = '#'; }, "drawing line 3", "a foreign character"},
        {[](PrintedChain &t) { t.count(2, 1) = '2'; }, "line 51", "a count that disagrees with the drawing"},
        {[](PrintedChain &t) { t.at(29, 24) = '~'; }, "room (2, 1) has no door", "a leaf's only door closed"},
        {[](PrintedChain &t) { t.at(30, 24) = ' '; }, "line 24", "a gap where no door can be"},
        {[](PrintedChain &t) { t.at(5, 3) = '~'; }, "line 3 is", "a stray outline character"},
        {[](PrintedChain &t) { t.at(24, 29) = '~'; }, "room (1, 2) has no door", "a room whose only door is closed"},
    };
    for (const auto &c : cases) {
        // Corruptions edit the text in place, so each row starts from a fresh chain.
        PrintedChain corrupted;
        ASSERT_EQ(layout_text_problem(corrupted.text), "") << "the text before " << c.why;
        c.corrupt(corrupted);
        const std::string problem = layout_text_problem(corrupted.text);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.why << ": got \"" << problem << "\"";
    }
}

} // namespace
} // namespace room_layout_check
