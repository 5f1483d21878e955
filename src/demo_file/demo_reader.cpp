#include "demo_file/demo_file.h"

#include "core/decimal.h"
#include "game/keys.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace gc {

namespace {

constexpr std::string_view FIELD_NAMES = "FRAMES FRAME_TIME HELD PRESSED";
constexpr std::size_t FIELD_COUNT = 4;
constexpr std::size_t READ_CHUNK = 64 * 1024;
// Some editors begin a UTF-8 file with one; it is no part of the first line.
constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

// Bytes that would not print (a NUL, an escape sequence, half a UTF-8
// character) are spelt out, so an error about them is readable on a terminal;
// so is the backslash, so that an escape is never ambiguous.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string quoted(std::string_view text) { return "'" + printable(text) + "'"; }

bool parse_frames(std::string_view field, uint32_t &frames) {
    uint64_t value = 0;
    const auto [end, status] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (status != std::errc{} || end != field.data() + field.size() || value < 1 || value > MAX_STEP_FRAMES) {
        return false;
    }
    frames = static_cast<uint32_t>(value);
    return true;
}

// The game keeps its frame time in a float, so the text is rounded to a float
// once, straight from the decimal: through a double first, a decimal whose
// double lands on the midpoint of two floats would miss the nearest one (of
// all the floats' shortest forms, 0x1.5c87fap-84's does).
bool parse_frame_time(std::string_view field, float &frame_time) {
    float value = 0.0f;
    const auto [end, status] = from_chars_general(field.data(), field.data() + field.size(), value);
    if (end != field.data() + field.size() || (status != std::errc{} && status != std::errc::result_out_of_range)) {
        return false;
    }
    // from_chars answers no value for a number beyond the float range; strtof
    // answers the one it rounds to: 0 or a subnormal for a tiny number, which
    // the float holds like any other, and infinity for a huge one, refused.
    if (status == std::errc::result_out_of_range) {
        value = std::strtof(std::string(field).c_str(), nullptr);
    }
    if (!std::isfinite(value) || value < 0.0f) {
        return false;
    }
    frame_time = value;
    return true;
}

// The demo names of the keys of `use` as an error message lists them:
// "W, S, A, D, LALT".
std::string listed_names(KeyUse use) {
    std::string list;
    for (const GameKey &key : GAME_KEYS) {
        if (key.use == use) {
            list += (list.empty() ? "" : ", ") + std::string(key.demo_name);
        }
    }
    return list;
}

// A comma list of the demo names of keys of `use`, or '-' for none. Answers
// an empty string or what was wrong.
std::string parse_keys(std::string_view field, KeyUse use, KeysHeld &held, KeysPressed &pressed) {
    if (field == "-") {
        return {};
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = field.find(',', start);
        const std::string_view name = field.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (name.empty()) {
            return "an empty key in " + quoted(field);
        }
        const GameKey *key = key_of_demo_name(name, use);
        if (key == nullptr) {
            return "unknown key " + quoted(name);
        }
        bool &flag = key_flag(*key, held, pressed);
        if (flag) {
            return quoted(name) + " twice";
        }
        flag = true;
        if (comma == std::string_view::npos) {
            return {};
        }
        start = comma + 1;
    }
}

// Fed one line at a time, by the whole-text parser and by the file reader
// alike, so both give the same answers and the same errors.
struct LineParser {
    const char *file;
    Demo demo{};
    std::string error{};
    int line = 0;

    bool fail(const std::string &what) {
        error = std::string(file) + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // A line without its "\n".
    bool parse_line(std::string_view text) {
        ++line;
        if (line == 1 && text.starts_with(BYTE_ORDER_MARK)) {
            text.remove_prefix(BYTE_ORDER_MARK.size());
        }
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        if (text.size() > MAX_LINE_LENGTH) {
            return fail_too_long();
        }
        text = text.substr(0, text.find('#'));
        std::string_view fields[FIELD_COUNT];
        std::size_t count = 0;
        std::size_t at = 0;
        while (true) {
            at = text.find_first_not_of(" \t", at);
            if (at == std::string_view::npos) {
                break;
            }
            const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
            if (count < FIELD_COUNT) {
                fields[count] = text.substr(at, end - at);
            }
            ++count;
            at = end;
        }
        if (count == 0) {
            return true;
        }
        if (count != FIELD_COUNT) {
            return fail("expected 4 fields " + std::string(FIELD_NAMES) + ", got " + std::to_string(count));
        }
        DemoStep step{};
        step.line = line;
        if (!parse_frames(fields[0], step.frames)) {
            return fail("expected FRAMES to be a whole number from 1 to " + std::to_string(MAX_STEP_FRAMES) + ", got " +
                        quoted(fields[0]));
        }
        if (!parse_frame_time(fields[1], step.frame_time)) {
            return fail("expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got " +
                        quoted(fields[1]));
        }
        const std::string held_wrong = parse_keys(fields[2], ACTS_WHILE_HELD, step.held, step.pressed);
        if (!held_wrong.empty()) {
            return fail("expected HELD to be '-' or a comma list of " + listed_names(ACTS_WHILE_HELD) + ", got " +
                        held_wrong);
        }
        const std::string pressed_wrong = parse_keys(fields[3], ACTS_ON_PRESS, step.held, step.pressed);
        if (!pressed_wrong.empty()) {
            return fail("expected PRESSED to be '-' or a comma list of " + listed_names(ACTS_ON_PRESS) + ", got " +
                        pressed_wrong);
        }
        demo.steps.push_back(step);
        demo.frame_count += step.frames;
        return true;
    }

    bool fail_too_long() {
        return fail("expected a line of at most " + std::to_string(MAX_LINE_LENGTH) + " bytes, got a longer one");
    }

    // The most bytes the next line may hold before its "\n": its "\r" may
    // still follow the limit, and the first line may begin with a mark.
    std::size_t longest_next_line() const { return MAX_LINE_LENGTH + 1 + (line == 0 ? BYTE_ORDER_MARK.size() : 0); }

    bool finish() {
        if (demo.steps.empty()) {
            error = std::string(file) + ": expected at least one step line " + std::string(FIELD_NAMES) + ", got none";
            return false;
        }
        return true;
    }
};

bool hand_over(LineParser &parser, bool ok, Demo &demo, std::string &error) {
    ok = ok && parser.finish();
    demo = ok ? std::move(parser.demo) : Demo{};
    error = ok ? std::string() : std::move(parser.error);
    return ok;
}

} // namespace

bool parse_demo(std::string_view text, const char *file, Demo &demo, std::string &error) {
    LineParser parser{file};
    bool ok = true;
    while (ok && !text.empty()) {
        const std::size_t newline = text.find('\n');
        ok = parser.parse_line(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
    return hand_over(parser, ok, demo, error);
}

bool read_demo_file(const char *path, Demo &demo, std::string &error) {
    LineParser parser{path};
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (!in) {
        parser.error = std::string(path) + ": cannot read: " + std::strerror(errno);
        return hand_over(parser, false, demo, error);
    }
    std::string pending;
    bool ok = true;
    while (ok) {
        const std::size_t kept = pending.size();
        pending.resize(kept + READ_CHUNK);
        const std::size_t got = std::fread(pending.data() + kept, 1, READ_CHUNK, in.get());
        pending.resize(kept + got);
        if (got == 0) {
            if (std::ferror(in.get())) {
                parser.error = std::string(path) + ": cannot read: " + std::strerror(errno);
                return hand_over(parser, false, demo, error);
            }
            if (!pending.empty()) {
                ok = parser.parse_line(pending);
            }
            break;
        }
        std::string_view rest(pending);
        for (std::size_t newline = rest.find('\n'); ok && newline != std::string_view::npos;
             newline = rest.find('\n')) {
            ok = parser.parse_line(rest.substr(0, newline));
            rest.remove_prefix(newline + 1);
        }
        pending.erase(0, pending.size() - rest.size());
        if (ok && pending.size() > parser.longest_next_line()) {
            ++parser.line;
            ok = parser.fail_too_long();
        }
    }
    return hand_over(parser, ok, demo, error);
}

FrameInput step_input(const DemoStep &step, uint32_t frame) {
    return FrameInput{step.held, frame == 0 ? step.pressed : KeysPressed{}, step.frame_time};
}

} // namespace gc
