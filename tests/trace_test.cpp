// The demo player's trace line: its fields in their order, and every value
// written so that it reads back with strtod to the same bits.
#include "demo/trace.h"
#include "game/level.h"
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace gc {
namespace {

// Splitting on white space drops the line end, so a caller that cares about it must check the line
// itself.
std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The word at `at` must read back whole, with strtod, as exactly `value`.
void expect_exact(const std::vector<std::string> &words, std::size_t at, double value) {
    // Guards the index below; a failure returns from this helper only, and the calling test runs
    // on.
    ASSERT_LT(at, words.size());
    const char *text = words[at].c_str();
    char *end = nullptr;
    const double read = std::strtod(text, &end);
    EXPECT_EQ(*end, '\0') << "word " << at << ": " << text;
    // Comparing bits tells -0.0 from 0.0, which == calls equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(value)) << "word " << at << ": " << text;
}

TEST(TraceLine, NamesEveryFieldAndWritesEachValueExactly) {
    const double INF = std::numeric_limits<double>::infinity();
    Player player = start_player();
    // The values set here and below are ones that a short decimal format would lose: a negative
    // zero, subnormal numbers, infinity, and the double just below 30.
    player.pos = {0.1, -0.0};
    player.dir = 3.1415927f;
    player.dir_vel = std::numeric_limits<float>::denorm_min();
    player.camera_plane = {DBL_MIN / 3.0, -1e300};
    player.body.vel = {INF, -2.5};
    EntityList entities;
    entities.push_back(make_entity(FOLLOWER, {1.0 / 3.0, 29.999999999999996}));
    entities.back().body.vel = {-DBL_MAX, 1e-310};
    entities.push_back(make_entity(PICKUP, {2.0, 3.0}));
    entities.back().dead = true;
    const std::string line = trace_line(4567, player, entities, {0, 61, 899});

    ASSERT_EQ(line.back(), '\n');
    ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line";
    const std::vector<std::string> words = words_of(line);
    // An empty label marks a value, not a name; most of these are compared bit for bit further
    // down. The word dead at index 26 belongs to the second entity, while the living first one is
    // followed directly by the next entity.
    const std::vector<std::string> labels = {
        "4567", "player", "", "", "dir",    "", "dir_vel", "",    "plane", "", "",     "vel",   "",  "",   "entity", "",
        "",     "vel",    "", "", "entity", "", "",        "vel", "",      "", "dead", "cells", "0", "61", "899"};
    // Must hold before words is indexed by the positions of labels.
    ASSERT_EQ(words.size(), labels.size()) << line;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i].empty()) {
            EXPECT_EQ(words[i], labels[i]) << "word " << i;
        }
    }
    expect_exact(words, 2, 0.1);
    expect_exact(words, 3, -0.0);
    // The expected value is the float widened to double, since the double literal 3.1415927 has
    // other bits.
    expect_exact(words, 5, static_cast<double>(3.1415927f));
    expect_exact(words, 7, static_cast<double>(std::numeric_limits<float>::denorm_min()));
    expect_exact(words, 9, DBL_MIN / 3.0);
    expect_exact(words, 10, -1e300);
    expect_exact(words, 12, INF);
    expect_exact(words, 13, -2.5);
    expect_exact(words, 15, 1.0 / 3.0);
    expect_exact(words, 16, 29.999999999999996);
    expect_exact(words, 18, -DBL_MAX);
    expect_exact(words, 19, 1e-310);
    expect_exact(words, 21, 2.0);
    expect_exact(words, 22, 3.0);
}

TEST(TraceLine, NoEntitiesAndNoCellsLeaveTheirLabelsAlone) {
    const std::vector<std::string> words = words_of(trace_line(0, start_player(), {}, {}));
    // The frame number, the player's 13 words and the label cells: 1 + 13 + 1 = 15.
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words[0], "0");
    EXPECT_EQ(words[14], "cells");
}

} // namespace
} // namespace gc
