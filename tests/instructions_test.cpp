// The renderer's paths: what GRIDCASTER_INSTRUCTIONS may name, what a
// processor without a path answers, and that the path the environment chose
// is the one the passes run on.
#include "render/rendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gc {
namespace {

TEST(InstructionsChoice, NamesEachPathAndRefusesTheRest) {
    const struct {
        const char *value;
        bool names_a_path;
        Instructions path;
    } cases[] = {
        {nullptr, true, best_instructions()},       {"", true, best_instructions()},
        {"baseline", true, Instructions::BASELINE}, {"avx2", true, Instructions::AVX2},
        {"avx512", true, Instructions::AVX512},     {"AVX2", false, Instructions::BASELINE},
        {"avx", false, Instructions::BASELINE},     {"avx512 ", false, Instructions::BASELINE},
        {"sse2", false, Instructions::BASELINE},
    };
    for (const auto &c : cases) {
        const std::string shown = c.value == nullptr ? "unset" : std::string("'") + c.value + "'";
        Instructions chosen = Instructions::BASELINE;
        std::string error;
        const bool accepted = parse_instructions_choice(c.value, chosen, error);
        if (!c.names_a_path) {
            EXPECT_FALSE(accepted) << shown;
            EXPECT_EQ(error, std::string("GRIDCASTER_INSTRUCTIONS=") + c.value +
                                 ": not a choice; choose baseline, avx2 or avx512");
        } else if (has_instructions(c.path)) {
            EXPECT_TRUE(accepted) << shown << ": " << error;
            EXPECT_EQ(chosen, c.path) << shown;
        } else {
            EXPECT_FALSE(accepted) << shown;
            EXPECT_NE(error.find(std::string("this processor has no ") + c.value + " instructions; it has baseline"),
                      std::string::npos)
                << error;
        }
    }
}

TEST(InstructionsChoice, EveryProcessorHasTheBaselineAndFallsBackToIt) {
    const std::vector<Instructions> paths = available_instructions();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), Instructions::BASELINE);
    EXPECT_EQ(paths.back(), best_instructions());
    for (const Instructions path : {Instructions::BASELINE, Instructions::AVX2, Instructions::AVX512}) {
        EXPECT_TRUE(has_instructions(usable(path))) << instructions_name(path);
        if (has_instructions(path)) {
            EXPECT_EQ(usable(path), path) << instructions_name(path);
        }
    }
    // A processor with AVX-512's paths has AVX2's too.
    if (has_instructions(Instructions::AVX512)) {
        EXPECT_TRUE(has_instructions(Instructions::AVX2));
    }
}

// Run by ctest once for each path with GRIDCASTER_INSTRUCTIONS set, beside
// the rendering tests, which then run on that path: this says they did.
TEST(InstructionsChoice, TheEnvironmentsChoiceIsThePassesPath) {
    const char *value = std::getenv("GRIDCASTER_INSTRUCTIONS");
    std::string error;
    Instructions asked = Instructions::BASELINE;
    if (!parse_instructions_choice(value, asked, error)) {
        GTEST_SKIP() << "this processor lacks the instructions asked for: " << error;
    }
    EXPECT_TRUE(check_instructions_choice(error)) << error;
    EXPECT_EQ(chosen_instructions(), asked);
}

} // namespace
} // namespace gc
