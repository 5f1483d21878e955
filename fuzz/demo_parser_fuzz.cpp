// parse_demo of any bytes. Whatever the text, the parser answers without a
// crash or a sanitizer report; a refusal is one error naming the file and a
// line that exists, and leaves nothing to run; an accepted demo holds only
// steps the player can run, in file order, and written back out as step lines
// it parses again into the same steps.
#include "demo_file/demo_file.h"
#include "fuzz_input.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr const char *FILE_NAME = "fuzz.demo";

std::string key_list(std::initializer_list<std::pair<bool, const char *>> keys) {
    std::string out;
    for (const auto &[on, name] : keys) {
        if (on) {
            out += out.empty() ? "" : ",";
            out += name;
        }
    }
    return out.empty() ? "-" : out;
}

// Nine significant digits give back every float exactly.
std::string step_line(const gc::DemoStep &step) {
    char time[32];
    std::snprintf(time, sizeof time, "%.9g", static_cast<double>(step.frame_time));
    return std::to_string(step.frames) + " " + time + " " +
           key_list({{step.held.w, "W"},
                     {step.held.s, "S"},
                     {step.held.a, "A"},
                     {step.held.d, "D"},
                     {step.held.left_alt, "LALT"}}) +
           " " + key_list({{step.pressed.space, "SPACE"}, {step.pressed.right_alt, "RALT"}}) + "\n";
}

bool same_step(const gc::DemoStep &a, const gc::DemoStep &b) {
    return a.frames == b.frames && std::bit_cast<uint32_t>(a.frame_time) == std::bit_cast<uint32_t>(b.frame_time) &&
           a.held.w == b.held.w && a.held.s == b.held.s && a.held.a == b.held.a && a.held.d == b.held.d &&
           a.held.left_alt == b.held.left_alt && a.pressed.space == b.pressed.space &&
           a.pressed.right_alt == b.pressed.right_alt;
}

int line_count(std::string_view text) {
    int lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    gc::Demo demo;
    std::string error;
    if (!gc::parse_demo(text, FILE_NAME, demo, error)) {
        FUZZ_CHECK(demo.steps.empty() && demo.frame_count == 0);
        FUZZ_CHECK(error.rfind(std::string(FILE_NAME) + ":", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        const std::size_t digits = error.find_first_not_of("0123456789", std::strlen(FILE_NAME) + 1);
        if (digits > std::strlen(FILE_NAME) + 1) {
            const int line = std::stoi(error.substr(std::strlen(FILE_NAME) + 1));
            FUZZ_CHECK(line >= 1 && line <= line_count(text));
        }
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(!demo.steps.empty());
    uint64_t frames = 0;
    int last_line = 0;
    std::string written;
    for (const gc::DemoStep &step : demo.steps) {
        FUZZ_CHECK(step.frames >= 1 && step.frames <= gc::MAX_STEP_FRAMES);
        FUZZ_CHECK(std::isfinite(step.frame_time) && step.frame_time >= 0.0f);
        FUZZ_CHECK(step.line > last_line && step.line <= line_count(text));
        last_line = step.line;
        frames += step.frames;
        written += step_line(step);
    }
    FUZZ_CHECK(demo.frame_count == frames);

    gc::Demo again;
    FUZZ_CHECK(gc::parse_demo(written, FILE_NAME, again, error));
    FUZZ_CHECK(again.steps.size() == demo.steps.size() && again.frame_count == demo.frame_count);
    for (std::size_t i = 0; i < demo.steps.size(); ++i) {
        FUZZ_CHECK(same_step(again.steps[i], demo.steps[i]));
        FUZZ_CHECK(again.steps[i].line == static_cast<int>(i) + 1);
    }
    return 0;
}
