// gridcaster_demo, the headless demo player: it starts the level as the game
// does, runs a demo (demo.h) frame by frame through the game's own frame
// function and prints on standard output exactly the lines the game prints
// during play. The start-up lines (room layout, asset store) and the shutdown
// line belong to the program, not to play, and are not printed. Pictures,
// draw lists, the trace and timings are written when the command line asks
// for them (demo_options.h). No window is opened: raylib only reads the
// missing image and writes PNG files.
#include "core/diagnostics.h"
#include "core/records.h"
#include "demo/demo.h"
#include "demo/demo_options.h"
#include "demo/timedemo.h"
#include "demo/trace.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/minimap.h"
#include "render/rendering.h"

#include <raylib.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

[[gnu::format(printf, 1, 2)]] void complain(const char *format, ...) {
    std::fputs("gridcaster_demo: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool write_png(const std::string &path, const gc::Colour *pixels) {
    // ExportImage only reads the pixels, so the image may borrow the buffer.
    const Image view{const_cast<gc::Colour *>(pixels), gc::VIEW_WIDTH, gc::VIEW_HEIGHT, 1,
                     PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    return ExportImage(view, path.c_str());
}

// One command a line: the list it belongs to, its kind, its four numbers (a
// rectangle's corner and size, a line's two ends) and its colour.
void print_draw_list(std::FILE *out, const char *list_name, const gc::DrawList &list) {
    for (const gc::DrawCommand &command : list) {
        std::fprintf(out, "%s %s %d %d %d %d %d %d %d %d\n", list_name,
                     command.kind == gc::DRAW_RECTANGLE ? "rectangle" : "line", command.x0, command.y0, command.x1,
                     command.y1, command.colour.r, command.colour.g, command.colour.b, command.colour.a);
    }
}

bool write_draw_lists(const std::string &path, const gc::FrameOutput &out, gc::DrawList &debug) {
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    debug.clear();
    gc::list_obstacles(out.obstacles, debug);
    print_draw_list(file, "minimap", out.minimap);
    print_draw_list(file, "debug", debug);
    const bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

// Progress on standard error, only when it is a terminal, redrawn when the
// percentage changes.
struct Progress {
    bool shown;
    uint64_t total;
    uint64_t percent;
};

void show_progress(Progress &progress, uint64_t done) {
    if (!progress.shown || done * 100 / progress.total == progress.percent) {
        return;
    }
    progress.percent = done * 100 / progress.total;
    std::fprintf(stderr, "\rgridcaster_demo: frame %llu of %llu (%llu %%)", static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(progress.total), static_cast<unsigned long long>(progress.percent));
    if (done == progress.total) {
        std::fputc('\n', stderr);
    }
}

bool make_directory(const std::string &dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        complain("cannot create %s: %s", dir.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

int play(const gc::DemoOptions &options, const gc::Demo &demo, std::FILE *trace) {
    gc::Game game;
    gc::start_game(game);
    gc::FrameOutput out;
    gc::DrawList debug;
    gc::TimedemoSamples samples;
    Progress progress{isatty(STDERR_FILENO) == 1, demo.frame_count, 0};
    uint64_t frame = 0;
    bool written = true;
    for (const gc::DemoStep &step : demo.steps) {
        for (uint32_t k = 0; k < step.frames && written; ++k, ++frame) {
            const bool chosen = gc::frame_chosen(options, frame);
            const std::string stem = gc::frame_file_stem(frame);
            gc::FrameTimes times{};
            double present_seconds = 0.0;
            const Clock::time_point frame_start = Clock::now();
            gc::run_frame(
                game, out,
                [&](const gc::Colour *view, const gc::DrawList &) {
                    const Clock::time_point present_start = Clock::now();
                    if (chosen && !options.png_dir.empty() && !write_png(options.png_dir + "/" + stem + ".png", view)) {
                        complain("cannot write %s/%s.png", options.png_dir.c_str(), stem.c_str());
                        written = false;
                    }
                    if (options.timedemo) {
                        // The baseline is timed on the frame's own buffer, once its
                        // picture has been used: the next frame draws every pixel again.
                        const Clock::time_point fill_start = Clock::now();
                        gc::fill_view(game.pixels.data(), gc::BACKGROUND);
                        samples.fill.push_back(seconds_since(fill_start));
                    }
                    present_seconds = seconds_since(present_start);
                    return gc::step_input(step, k);
                },
                options.timedemo ? &times : nullptr);
            if (options.timedemo) {
                samples.frame.push_back(seconds_since(frame_start) - present_seconds);
                samples.floors.push_back(times.floors);
                samples.walls.push_back(times.walls);
                samples.sprites.push_back(times.sprites);
                samples.simulation.push_back(times.simulation);
            }
            // The debug rectangles come from the simulation, so a frame's
            // draw lists are complete only once the whole frame has run.
            if (written && chosen && !options.draw_lists_dir.empty() &&
                !write_draw_lists(options.draw_lists_dir + "/" + stem + ".txt", out, debug)) {
                complain("cannot write %s/%s.txt", options.draw_lists_dir.c_str(), stem.c_str());
                written = false;
            }
            if (written && trace != nullptr &&
                std::fputs(gc::trace_line(frame, game.player, game.entities, game.world.occupied_cells).c_str(),
                           trace) < 0) {
                complain("cannot write %s", options.trace_path.c_str());
                written = false;
            }
            show_progress(progress, frame + 1);
        }
    }
    // The trace's last lines are still buffered.
    if (written && trace != nullptr && std::fflush(trace) != 0) {
        complain("cannot write %s", options.trace_path.c_str());
        written = false;
    }
    UnloadImage(game.assets.missing);
    if (!written) {
        return EXIT_FAILED;
    }
    if (options.timedemo) {
        std::fputs(gc::timedemo_report(samples, options.demo_path).c_str(), stdout);
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char **argv) {
    SetTraceLogCallback(gc::log_to_stderr);
    SetTraceLogLevel(LOG_WARNING);
    gc::DemoOptions options;
    std::string error;
    if (!gc::parse_demo_options(argc, argv, options, error)) {
        complain("%s", error.c_str());
        std::fprintf(stderr, "%s\n", gc::DEMO_USAGE);
        return EXIT_USAGE;
    }
    if (options.help) {
        std::puts(gc::DEMO_USAGE);
        return EXIT_SUCCESS;
    }
    gc::Demo demo;
    if (!gc::read_demo_file(options.demo_path.c_str(), demo, error)) {
        complain("%s", error.c_str());
        return EXIT_USAGE;
    }
    if (!options.frames.empty() && options.frames.back() >= demo.frame_count) {
        complain("--frames: frame %llu is past the last frame of %s, %llu",
                 static_cast<unsigned long long>(options.frames.back()), options.demo_path.c_str(),
                 static_cast<unsigned long long>(demo.frame_count - 1));
        return EXIT_USAGE;
    }
    for (const std::string &dir : {options.png_dir, options.draw_lists_dir}) {
        if (!dir.empty() && !make_directory(dir)) {
            return EXIT_FAILED;
        }
    }
    File trace(nullptr, std::fclose);
    if (!options.trace_path.empty()) {
        trace.reset(std::fopen(options.trace_path.c_str(), "w"));
        if (!trace) {
            complain("cannot create %s: %s", options.trace_path.c_str(), std::strerror(errno));
            return EXIT_FAILED;
        }
    }
    return play(options, demo, trace.get());
}
