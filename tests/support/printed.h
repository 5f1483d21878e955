// What the game prints, as the tests read it: the standard output of a call,
// and printed text cut into lines.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// What `call` writes to standard output.
template <class Call> std::string stdout_of(Call &&call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

// The lines of `text` without their line ends; every line the game prints
// ends with one, so text after the last is a failure.
inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    EXPECT_EQ(begin, text.size()) << "text after the last line end";
    return lines;
}
