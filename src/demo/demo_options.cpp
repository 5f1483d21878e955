#include "demo/demo_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace gc {

namespace {

// A decimal number without sign, spaces or a fraction.
bool parse_count(std::string_view text, uint64_t &value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && status == std::errc{} && end == text.data() + text.size();
}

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

} // namespace

bool parse_demo_options(int argc, const char *const *argv, DemoOptions &options, std::string &error) {
    options = DemoOptions{};
    bool frames_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool takes_value =
            arg == "--png" || arg == "--draw-lists" || arg == "--frames" || arg == "--every" || arg == "--trace";
        if (takes_value && i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--timedemo") {
            options.timedemo = true;
        } else if (arg == "--png") {
            options.png_dir = argv[++i];
        } else if (arg == "--draw-lists") {
            options.draw_lists_dir = argv[++i];
        } else if (arg == "--trace") {
            options.trace_path = argv[++i];
        } else if (arg == "--frames") {
            frames_given = true;
            options.frames.clear();
            if (!parse_frame_list(argv[++i], options.frames)) {
                error = std::string("--frames expects a comma list of frame numbers, got '") + argv[i] + "'";
                return false;
            }
        } else if (arg == "--every") {
            if (!parse_count(argv[++i], options.every) || options.every == 0) {
                error = std::string("--every expects a whole number of frames from 1, got '") + argv[i] + "'";
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        } else if (!options.demo_path.empty()) {
            error = "one demo at a time: '" + options.demo_path + "' and '" + std::string(arg) + "'";
            return false;
        } else if (arg.empty()) {
            error = "the demo's path is empty";
            return false;
        } else {
            options.demo_path = std::string(arg);
        }
    }
    if (options.help) {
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
