// gridcaster_demo, the headless demo player: it starts the level as the game
// does, runs a demo (demo_file/demo_file.h) frame by frame through the game's own frame
// function and prints on standard output exactly the lines the game prints
// during play. The start-up lines (room layout, asset store) and the shutdown
// line belong to the program, not to play, and are not printed. Pictures,
// draw lists, the trace and timings are written when the command line asks
// for them (demo_options.h). No window is opened: raylib only reads the
// missing image and writes PNG files.
#include "core/assets.h"
#include "core/diagnostics.h"
#include "core/records.h"
#include "demo/demo_options.h"
#include "demo/output.h"
#include "demo/timedemo.h"
#include "demo/trace.h"
#include "demo_file/demo_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/minimap.h"
#include "render/rendering.h"

#include <raylib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
// Often enough to watch, seldom enough to cost nothing against the frames.
constexpr std::chrono::milliseconds PROGRESS_PERIOD{250};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Progress on standard error while it is a terminal: frames done, the share
// of the demo, the pace and the time left. It is cleared before any other
// line reaches the terminal and at the end, so that no line is written onto it.
struct Progress {
    bool on_terminal;
    bool stdout_on_terminal;
    uint64_t total;
    Clock::time_point start;
    Clock::time_point drawn;
    bool shown;
};

void clear_progress(Progress &progress) {
    if (progress.shown) {
        std::fputs("\r\033[K", stderr);
        progress.shown = false;
    }
}

void show_progress(Progress &progress, uint64_t done) {
    if (!progress.on_terminal) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - progress.drawn < PROGRESS_PERIOD) {
        return;
    }
    progress.drawn = now;
    const double rate = static_cast<double>(done) / std::chrono::duration<double>(now - progress.start).count();
    const auto left = static_cast<unsigned long long>(static_cast<double>(progress.total - done) / rate);
    std::fprintf(
        stderr, "\r\033[K%s: frame %llu of %llu (%llu %%), %.0f frames/s, %llu:%02llu:%02llu left", gc::program_name(),
        static_cast<unsigned long long>(done), static_cast<unsigned long long>(progress.total),
        static_cast<unsigned long long>(done * 100 / progress.total), rate, left / 3600, left / 60 % 60, left % 60);
    progress.shown = true;
}

// The player's standard output. The game's lines reach it through `stdout`,
// which the player points at a stream writing here, so that a failed write
// is known with its reason as it happens and a progress line on the same
// terminal is cleared first.
struct Output {
    Progress *progress;
    int error; // the errno of the first failed write, or 0
};

// glibc lets standard output be replaced by this cookie stream; musl's (the
// build for WebAssembly) is fixed, and finish() reads its error flag instead.
#if defined(__GLIBC__)
ssize_t write_output(void *cookie, const char *data, std::size_t size) {
    Output &output = *static_cast<Output *>(cookie);
    if (output.progress->stdout_on_terminal) {
        clear_progress(*output.progress);
    }
    const int failure = gc::write_all(STDOUT_FILENO, {data, size});
    if (failure != 0) {
        output.error = output.error != 0 ? output.error : failure;
        errno = failure;
        return 0;
    }
    return static_cast<ssize_t>(size);
}
#endif

// The exit status once standard output is flushed: a failed write ends the
// player with status 1 and says why, except for a reader that has gone away
// (`| head`), which ends it quietly as it ends other tools.
int finish(Output &output, int status) {
    if (std::fflush(stdout) != 0 && output.error == 0) {
        output.error = errno;
    }
    // Without the cookie stream (musl), a write that failed earlier shows only
    // in the stream's error flag.
    if (std::ferror(stdout) != 0 && output.error == 0) {
        output.error = EIO;
    }
    if (output.error == 0) {
        return status;
    }
    if (output.error != EPIPE) {
        clear_progress(*output.progress);
        gc::say_error("write error: %s", std::strerror(output.error));
    }
    return EXIT_FAILED;
}

bool write_png(const std::string &path, const gc::Colour *pixels, std::string &error) {
    // The encoder only reads the pixels, so the image may borrow the buffer.
    const Image view{const_cast<gc::Colour *>(pixels), gc::VIEW_WIDTH, gc::VIEW_HEIGHT, 1,
                     PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    int size = 0;
    unsigned char *png = ExportImageToMemory(view, ".png", &size);
    if (png == nullptr) {
        error = "cannot write " + path + ": the PNG encoder failed";
        return false;
    }
    const bool written =
        gc::write_whole_file(path, {reinterpret_cast<const char *>(png), static_cast<std::size_t>(size)}, error);
    MemFree(png);
    return written;
}

// One command a line: the list it belongs to, its kind, its four numbers (a
// rectangle's corner and size, a line's two ends) and its colour.
void print_draw_list(std::string &text, const char *list_name, const gc::DrawList &list) {
    for (const gc::DrawCommand &command : list) {
        char line[128];
        std::snprintf(line, sizeof line, "%s %s %d %d %d %d %d %d %d %d\n", list_name,
                      command.kind == gc::DRAW_RECTANGLE ? "rectangle" : "line", command.x0, command.y0, command.x1,
                      command.y1, command.colour.r, command.colour.g, command.colour.b, command.colour.a);
        text += line;
    }
}

bool write_draw_lists(const std::string &path, const gc::FrameOutput &out, gc::DrawList &debug, std::string &error) {
    debug.clear();
    gc::list_obstacles(out.obstacles, debug);
    std::string text;
    print_draw_list(text, "minimap", out.minimap);
    print_draw_list(text, "debug", debug);
    return gc::write_whole_file(path, text, error);
}

bool make_directory(const std::string &dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        gc::say_error("cannot create %s: %s", dir.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// A run of the demo: the game and what the frames write, kept from frame to
// frame.
struct Run {
    const gc::DemoOptions &options;
    Output &output;
    gc::StreamedFile *trace; // null: no trace
    gc::Game game;
    gc::FrameOutput out;
    gc::DrawList debug;
    gc::TimedemoSamples samples;
    std::string error; // the first failed write's; the run stops at it
};

// One frame of the demo: its view written when it is chosen, then its draw
// lists and its trace line; with --timedemo its passes are timed, without
// the time the player spends writing.
void play_demo_frame(Run &run, const gc::DemoStep &step, uint32_t k, uint64_t frame) {
    const gc::DemoOptions &options = run.options;
    const bool chosen = gc::frame_chosen(options, frame);
    const bool writes_files = !options.png_dir.empty() || !options.draw_lists_dir.empty();
    const std::string stem = chosen && writes_files ? gc::frame_file_stem(frame) : std::string();
    gc::FrameTimes times{};
    double present_seconds = 0.0;
    const Clock::time_point frame_start = Clock::now();
    gc::run_frame(
        run.game, run.out,
        [&](const gc::Colour *view, const gc::DrawList &) {
            const Clock::time_point present_start = Clock::now();
            if (chosen && !options.png_dir.empty()) {
                write_png(options.png_dir + "/" + stem + ".png", view, run.error);
            }
            if (options.timedemo) {
                // The baseline is timed on the frame's own buffer, once its
                // picture has been used: the next frame draws every pixel again.
                const Clock::time_point fill_start = Clock::now();
                gc::fill_view(run.game.pixels.data(), gc::BACKGROUND);
                gc::add_sample(run.samples.fill, seconds_since(fill_start));
            }
            present_seconds = seconds_since(present_start);
            return gc::step_input(step, k);
        },
        options.timedemo ? &times : nullptr);
    if (options.timedemo) {
        gc::add_sample(run.samples.frame, seconds_since(frame_start) - present_seconds);
        gc::add_sample(run.samples.floors, times.floors);
        gc::add_sample(run.samples.walls, times.walls);
        gc::add_sample(run.samples.sprites, times.sprites);
        gc::add_sample(run.samples.simulation, times.simulation);
    }
    // The debug rectangles come from the simulation, so a frame's
    // draw lists are complete only once the whole frame has run.
    if (run.error.empty() && chosen && !options.draw_lists_dir.empty()) {
        write_draw_lists(options.draw_lists_dir + "/" + stem + ".txt", run.out, run.debug, run.error);
    }
    if (run.error.empty() && run.trace != nullptr) {
        gc::append_to_streamed_file(
            *run.trace, gc::trace_line(frame, run.game.player, run.game.entities, run.game.world.occupied_cells),
            run.error);
    }
}

int play(const gc::DemoOptions &options, const gc::Demo &demo, Output &output, gc::StreamedFile *trace) {
    Run run{options, output, trace, {}, {}, {}, {}, {}};
    const gc::AssetFolders folders = gc::program_asset_folders(GetApplicationDirectory());
    gc::start_game(run.game, {[&folders] { return gc::load_missing_image_only(folders); }, {}});
    Progress &progress = *output.progress;
    progress.total = demo.frame_count;
    progress.start = progress.drawn = Clock::now();
    uint64_t frame = 0;
    for (const gc::DemoStep &step : demo.steps) {
        for (uint32_t k = 0; k < step.frames && run.error.empty() && output.error == 0; ++k, ++frame) {
            play_demo_frame(run, step, k, frame);
            show_progress(progress, frame + 1);
        }
    }
    // A run cut short leaves no trace: it would not be the demo's.
    if (trace != nullptr) {
        gc::close_streamed_file(*trace, run.error.empty() && output.error == 0, run.error);
    }
    UnloadImage(run.game.assets.missing);
    clear_progress(progress);
    if (!run.error.empty()) {
        gc::say_error("%s", run.error.c_str());
        return finish(output, EXIT_FAILED);
    }
    if (options.timedemo && output.error == 0) {
        std::fputs(gc::timedemo_report(run.samples, options.demo_path, gc::instructions_name(gc::chosen_instructions()))
                       .c_str(),
                   stdout);
    }
    return finish(output, EXIT_SUCCESS);
}

} // namespace

int main(int argc, char **argv) {
    gc::reserve_standard_descriptors(O_RDONLY);
    // The file size limit (ulimit -f) cuts a write short as a full disk does,
    // so the file is refused by name instead of its signal ending the player
    // with a partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    Progress progress{isatty(STDERR_FILENO) == 1, isatty(STDOUT_FILENO) == 1, 0, {}, {}, false};
    Output output{&progress, 0};
#if defined(__GLIBC__)
    stdout = fopencookie(&output, "w", {nullptr, write_output, nullptr, nullptr});
    if (stdout == nullptr) {
        gc::say_error("cannot set up standard output: %s", std::strerror(errno));
        return EXIT_FAILED;
    }
#endif
    SetTraceLogCallback(gc::log_to_stderr);
    SetTraceLogLevel(LOG_WARNING);
    gc::DemoOptions options;
    std::string error;
    if (!gc::parse_demo_options(argc, argv, options, error)) {
        gc::say_error("%s", error.c_str());
        std::fprintf(stderr, "%s\n", gc::DEMO_USAGE);
        return EXIT_USAGE;
    }
    if (options.help) {
        std::printf("%s\n%s\n", gc::DEMO_USAGE, gc::demo_help().c_str());
        return finish(output, EXIT_SUCCESS);
    }
    if (options.version) {
        std::puts("gridcaster_demo " GRIDCASTER_VERSION);
        return finish(output, EXIT_SUCCESS);
    }
    if (!gc::check_instructions_choice(error)) {
        gc::say_error("%s", error.c_str());
        return EXIT_USAGE;
    }
    gc::Demo demo;
    if (!gc::read_demo_file(options.demo_path.c_str(), demo, error)) {
        gc::say_error("%s", error.c_str());
        return EXIT_USAGE;
    }
    if (!options.frames.empty() && options.frames.back() >= demo.frame_count) {
        gc::say_error("--frames: frame %llu is past the last frame of %s, %llu",
                      static_cast<unsigned long long>(options.frames.back()), options.demo_path.c_str(),
                      static_cast<unsigned long long>(demo.frame_count - 1));
        return EXIT_USAGE;
    }
    for (const std::string &dir : {options.png_dir, options.draw_lists_dir}) {
        if (!dir.empty() && !make_directory(dir)) {
            return EXIT_FAILED;
        }
    }
    gc::StreamedFile trace;
    if (!options.trace_path.empty() && !gc::open_streamed_file(trace, options.trace_path, error)) {
        gc::say_error("%s", error.c_str());
        return EXIT_FAILED;
    }
    return play(options, demo, output, options.trace_path.empty() ? nullptr : &trace);
}
