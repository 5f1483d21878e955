// The key table against what lists the keys outside the code: the README's
// controls table.
#include "game/keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace gc {
namespace {

// The rows of the table under the README's "## Controls", header and rule
// left out, as written.
std::vector<std::string> readme_control_rows() {
    std::ifstream in(README_PATH);
    std::vector<std::string> rows;
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) {
            in_section = line == "## Controls";
        } else if (in_section && line.starts_with("|")) {
            rows.push_back(line);
        } else if (in_section && !rows.empty()) {
            break;
        }
    }
    return rows.size() >= 2 ? std::vector<std::string>(rows.begin() + 2, rows.end()) : std::vector<std::string>{};
}

TEST(KeyTable, IsTheReadmesControlsTableWithRaylibsExitKeyLast) {
    std::vector<std::string> expected;
    for (const GameKey &key : GAME_KEYS) {
        expected.push_back("| " + std::string(key.name) + " | " + std::string(key.role) + " |");
    }
    expected.push_back("| " + std::string(EXIT_KEY_NAME) + " | " + std::string(EXIT_KEY_ROLE) + " |");
    EXPECT_EQ(readme_control_rows(), expected) << README_PATH;
}

} // namespace
} // namespace gc
