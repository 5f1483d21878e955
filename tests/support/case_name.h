// Names for the rows of a parameterised test, made from the row's `why` (the
// few words on what the row is there for), so that a failure names its row.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

template <class Case> std::string case_name(const testing::TestParamInfo<Case> &info) {
    std::string name;
    for (const char c : std::string_view(info.param.why)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}
