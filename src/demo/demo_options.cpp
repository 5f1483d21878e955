#include "demo/demo_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace gc {

bool parse_count(std::string_view text, uint64_t &value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && status == std::errc{} && end == text.data() + text.size();
}

namespace {

bool parse_frame_list(std::string_view text, std::vector<uint64_t> &frames) {
    while (true) {
        const std::size_t comma = text.find(',');
        uint64_t frame = 0;
        if (!parse_count(text.substr(0, comma), frame)) {
            return false;
        }
        frames.push_back(frame);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return true;
}

// The value of an option that takes one: after '=' in the same argument or
// the next argument. It may not be empty, nor look like an option, so that
// `--png --timedemo` is a mistake and not a directory named "--timedemo".
bool option_value(std::string_view name, const std::optional<std::string_view> &inline_value, int argc,
                  const char *const *argv, int &i, std::string_view &value, std::string &error) {
    if (inline_value) {
        value = *inline_value;
    } else if (i + 1 < argc) {
        value = argv[++i];
    } else {
        error = std::string(name) + " needs a value";
        return false;
    }
    if (value.empty()) {
        error = std::string(name) + " needs a value, got an empty one";
        return false;
    }
    if (value.size() > 1 && value[0] == '-') {
        error = std::string(name) + " needs a value, got '" + std::string(value) +
                "', which looks like an option (write ./" + std::string(value) + " for a path)";
        return false;
    }
    return true;
}

} // namespace

bool parse_demo_options(int argc, const char *const *argv, DemoOptions &options, std::string &error) {
    options = DemoOptions{};
    bool frames_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_ended || arg.size() <= 1 || arg[0] != '-') {
            if (!options.demo_path.empty()) {
                error = "one demo at a time: '" + options.demo_path + "' and '" + std::string(arg) + "'";
                return false;
            }
            if (arg.empty()) {
                error = "the demo's path is empty";
                return false;
            }
            options.demo_path = std::string(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        std::optional<std::string_view> inline_value;
        if (equals != std::string_view::npos) {
            inline_value = arg.substr(equals + 1);
        }
        const bool takes_value =
            name == "--png" || name == "--draw-lists" || name == "--frames" || name == "--every" || name == "--trace";
        const bool is_flag = name == "--help" || name == "-h" || name == "--version" || name == "--timedemo";
        if (!takes_value && !is_flag) {
            error = "unknown option '" + std::string(name) + "'";
            return false;
        }
        if (is_flag && inline_value) {
            error = std::string(name) + " takes no value, got '" + std::string(arg) + "'";
            return false;
        }
        std::string_view value;
        if (takes_value && !option_value(name, inline_value, argc, argv, i, value, error)) {
            return false;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--timedemo") {
            options.timedemo = true;
        } else if (name == "--png") {
            options.png_dir = std::string(value);
        } else if (name == "--draw-lists") {
            options.draw_lists_dir = std::string(value);
        } else if (name == "--trace") {
            options.trace_path = std::string(value);
        } else if (name == "--frames") {
            frames_given = true;
            options.frames.clear();
            if (!parse_frame_list(value, options.frames)) {
                error = "--frames expects a comma list of frame numbers, got '" + std::string(value) + "'";
                return false;
            }
        } else if (!parse_count(value, options.every) || options.every == 0) {
            error = "--every expects a whole number of frames from 1, got '" + std::string(value) + "'";
            return false;
        }
    }
    if (options.help || options.version) {
        return true;
    }
    if (frames_given && options.every != 0) {
        error = "--frames and --every both choose frames; give one of them";
        return false;
    }
    if ((frames_given || options.every != 0) && options.png_dir.empty() && options.draw_lists_dir.empty()) {
        error = "--frames and --every choose frames for --png or --draw-lists, and neither is given";
        return false;
    }
    if (options.demo_path.empty()) {
        error = "no demo given";
        return false;
    }
    return true;
}

bool frame_chosen(const DemoOptions &options, uint64_t frame) {
    if (options.every != 0) {
        return frame % options.every == 0;
    }
    return options.frames.empty() || std::binary_search(options.frames.begin(), options.frames.end(), frame);
}

std::string frame_file_stem(uint64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu", static_cast<unsigned long long>(frame));
    return name;
}

} // namespace gc
