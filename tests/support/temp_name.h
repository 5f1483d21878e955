// A file name in the temporary directory that no other test process uses at
// the same time: ctest runs the tests side by side, in several builds at once,
// and the build for WebAssembly gives every process the same id, so the name
// holds the process id and the running test's name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::string temp_file_path(const std::string &prefix, const std::string &name) {
    const testing::TestInfo &test = *testing::UnitTest::GetInstance()->current_test_info();
    std::string file =
        prefix + "." + std::to_string(getpid()) + "." + test.test_suite_name() + "." + test.name() + "." + name;
    std::replace(file.begin(), file.end(), '/', '_');
    return (std::filesystem::path(testing::TempDir()) / file).string();
}
