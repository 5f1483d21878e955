/*
 * Turns the command line into a DemoOptions record and answers from it which frames are chosen and
 * how their files are named. parse_demo_options walks the arguments and hands them to
 * take_demo_path or take_option; the latter looks the name up in DEMO_OPTIONS and calls that row's
 * setter. The help text is built from the same table. The first mistake ends the walk with a
 * message in `error`, and checks on options in combination wait until the walk is over, so the
 * order of the options does not matter to them.
 */
#include "demo/demo_options.h"

#include "core/diagnostics.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace gc {

// The whole text must be one unsigned number: from_chars accepts no sign or leading space, reports
// overflow in `status`, and `end` exposes anything left over. For "12x" it still writes 12 to
// `value` before this answers false, so callers must go by the answer.
bool parse_count(std::string_view text, uint64_t &value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && status == std::errc{} && end == text.data() + text.size();
}

namespace {

// "7,3,7" gives {3, 7}. An empty item is refused: after "3," the loop goes round once more with an
// empty text, which parse_count rejects. On success the list holds at least one frame.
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
    // frame_chosen searches this list by halves, which needs it sorted.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return true;
}

// One option: its name (and a short alias), the name of the value it takes
// (empty for a flag), its line of --help and what it sets; a setter answers
// false with what was wrong in `error`.
struct DemoOption {
    std::string_view name;
    std::string_view alias;
    // An empty name here is what marks a flag: take_option then refuses '=' and hands the setter
    // an empty value.
    std::string_view value;
    std::string_view help;
    bool (*set)(DemoOptions &options, std::string_view value, std::string &error);
};

// The field is a template argument, so each one gets a plain function that fits DemoOption::set.
// The text is copied out of the argument, and an option given twice keeps its last value.
template <std::string DemoOptions::*text> bool set_text(DemoOptions &options, std::string_view value, std::string &) {
    options.*text = std::string(value);
    return true;
}

template <bool DemoOptions::*flag> bool set_flag(DemoOptions &options, std::string_view, std::string &) {
    options.*flag = true;
    return true;
}

bool set_frames(DemoOptions &options, std::string_view value, std::string &error) {
    // A second --frames replaces the first list instead of adding to it.
    options.frames.clear();
    if (!parse_frame_list(value, options.frames)) {
        error = "--frames expects a comma list of frame numbers, got '" + std::string(value) + "'";
        return false;
    }
    return true;
}

bool set_every(DemoOptions &options, std::string_view value, std::string &error) {
    // Zero is refused because options.every == 0 means that --every was not given, and
    // frame_chosen divides by any other value.
    if (!parse_count(value, options.every) || options.every == 0) {
        error = "--every expects a whole number of frames from 1, got '" + std::string(value) + "'";
        return false;
    }
    return true;
}

// In the order --help lists them.
const DemoOption DEMO_OPTIONS[] = {
    {"--png", "", "DIR", "write the view of each chosen frame as DIR/frame_NNNNNN.png",
     set_text<&DemoOptions::png_dir>},
    {"--draw-lists", "", "DIR", "write the draw lists of each chosen frame as DIR/frame_NNNNNN.txt",
     set_text<&DemoOptions::draw_lists_dir>},
    {"--frames", "", "LIST", "choose the frames in the comma list LIST, counted from 0", set_frames},
    {"--every", "", "N", "choose frames 0, N, 2N, ...", set_every},
    {"--trace", "", "FILE", "write the simulation's state at the end of every frame to FILE",
     set_text<&DemoOptions::trace_path>},
    {"--timedemo", "", "", "after the run, print the timings of the passes", set_flag<&DemoOptions::timedemo>},
    {"--help", "-h", "", "print this help and exit", set_flag<&DemoOptions::help>},
    {"--version", "", "", "print the version and exit", set_flag<&DemoOptions::version>},
};

const char HELP_BEFORE_OPTIONS[] =
    "Replays DEMO, a game's input written down as text, without a window, and prints the lines\n"
    "the game prints during play.\n"
    "\n";
const char END_OF_OPTIONS_HELP[] = "end the options: what follows is the demo";
const char HELP_AFTER_OPTIONS[] =
    "\n"
    "A value follows its option as the next argument or after '=' (--png=DIR); it may not be\n"
    "empty or begin with '-'. Without --frames or --every, every frame is chosen.\n"
    "\n"
    "Exit status: 0 when the demo ran and everything was written; 1 when a file or standard\n"
    "output could not be written; 2 for a bad demo or a mistake on the command line.";

// Names must match in full; a shortened option is unknown. The answer points into the static
// table, so it stays valid.
const DemoOption *find_option(std::string_view name) {
    for (const DemoOption &option : DEMO_OPTIONS) {
        if (name == option.name || (!option.alias.empty() && name == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

// The value of an option that takes one: after '=' in the same argument or
// the next argument. It may not be empty, nor look like an option, so that
// `--png --timedemo` is a mistake and not a directory named "--timedemo".
bool option_value(std::string_view name, const std::optional<std::string_view> &inline_value, int argc,
                  const char *const *argv, int &i, std::string_view &value, std::string &error) {
    if (inline_value) {
        value = *inline_value;
    } else if (i + 1 < argc) {
        // This moves parse_demo_options' own index, so its loop does not read the value again as
        // an argument.
        value = argv[++i];
    } else {
        error = std::string(name) + " needs a value";
        return false;
    }
    if (value.empty()) {
        error = std::string(name) + " needs a value, got an empty one";
        return false;
    }
    // A lone "-" passes as a value. The test also covers a value after '=', and it stops `--every
    // -5` before parse_count sees it.
    if (value.size() > 1 && value[0] == '-') {
        error = std::string(name) + " needs a value, got '" + std::string(value) +
                "', which looks like an option (write ./" + std::string(value) + " for a path)";
        return false;
    }
    return true;
}

// The option argv[i] names, with its value after '=' or in the next
// argument, which `i` then moves on to.
bool take_option(int argc, const char *const *argv, int &i, DemoOptions &options, std::string &error) {
    const std::string_view arg = argv[i];
    // Only long options split at '=', and at the first one: "--png=a=b" has the value "a=b", while
    // "-h=x" stays whole and is unknown.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    // Kept optional to tell "--png=", an empty value that is refused, from "--png", whose value is
    // the next argument.
    std::optional<std::string_view> inline_value;
    if (equals != std::string_view::npos) {
        inline_value = arg.substr(equals + 1);
    }
    const DemoOption *option = find_option(name);
    if (option == nullptr) {
        error = "unknown option '" + std::string(name) + "'";
        return false;
    }
    if (option->value.empty() && inline_value) {
        error = std::string(name) + " takes no value, got '" + std::string(arg) + "'";
        return false;
    }
    std::string_view value;
    if (!option->value.empty() && !option_value(name, inline_value, argc, argv, i, value, error)) {
        return false;
    }
    return option->set(options, value, error);
}

bool take_demo_path(std::string_view arg, DemoOptions &options, std::string &error) {
    if (!options.demo_path.empty()) {
        error = "one demo at a time: '" + options.demo_path + "' and '" + std::string(arg) + "'";
        return false;
    }
    // An empty path would look the same as no path, since an empty demo_path means that none has
    // been given yet.
    if (arg.empty()) {
        error = "the demo's path is empty";
        return false;
    }
    options.demo_path = std::string(arg);
    return true;
}

// Whether what the options ask for together makes a run.
bool options_make_a_run(const DemoOptions &options, std::string &error) {
    // Both fields show by being non-empty or non-zero that their option was given, which holds
    // because their setters refuse an empty list and a zero.
    const bool choose_frames = !options.frames.empty() || options.every != 0;
    if (!options.frames.empty() && options.every != 0) {
        error = "--frames and --every both choose frames; give one of them";
        return false;
    }
    if (choose_frames && options.png_dir.empty() && options.draw_lists_dir.empty()) {
        error = "--frames and --every choose frames for --png or --draw-lists, and neither is given";
        return false;
    }
    if (options.demo_path.empty()) {
        error = "no demo given";
        return false;
    }
    return true;
}

} // namespace

std::string demo_help() {
    std::string help = HELP_BEFORE_OPTIONS;
    for (const DemoOption &option : DEMO_OPTIONS) {
        const std::string name = option.alias.empty() ? std::string(option.name)
                                                      : std::string(option.alias) + ", " + std::string(option.name);
        help += help_line(option.value.empty() ? name : name + " " + std::string(option.value), option.help);
    }
    // "--" has no row in the table, as parse_demo_options handles it itself, so its line is added
    // here.
    return help + help_line("--", END_OF_OPTIONS_HELP) + HELP_AFTER_OPTIONS;
}

bool parse_demo_options(int argc, const char *const *argv, DemoOptions &options, std::string &error) {
    options = DemoOptions{};
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool taken = true;
        // After "--" everything is a path, even a second "--". A lone "-" is a path too, and an
        // empty argument goes the same way to be refused there.
        if (options_ended || arg.size() <= 1 || arg[0] != '-') {
            taken = take_demo_path(arg, options, error);
        } else if (arg == "--") {
            options_ended = true;
        } else {
            taken = take_option(argc, argv, i, options, error);
        }
        if (!taken) {
            return false;
        }
    }
    // Help or version is enough without a demo, so after success the caller must look at these two
    // before relying on demo_path. A mistake elsewhere on the line still fails, as in `--help
    // --bogus`.
    return options.help || options.version || options_make_a_run(options, error);
}

// With every = 10 this chooses 0, 10, 20 and so on. Without it, an empty list chooses every frame;
// otherwise `frames` must be sorted, as parse_frame_list leaves it.
bool frame_chosen(const DemoOptions &options, uint64_t frame) {
    if (options.every != 0) {
        return frame % options.every == 0;
    }
    return options.frames.empty() || std::binary_search(options.frames.begin(), options.frames.end(), frame);
}

std::string frame_file_stem(uint64_t frame) {
    // The longest name takes 27 bytes: "frame_", the 20 digits of the largest 64-bit number and
    // the terminator. Six digits is only the least width, so 7 gives frame_000007 and 1234567
    // gives frame_1234567.
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu", static_cast<unsigned long long>(frame));
    return name;
}

} // namespace gc
