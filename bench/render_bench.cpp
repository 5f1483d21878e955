// Timings of the software renderer, on one thread, on every path of
// instructions this processor has (or the one GRIDCASTER_INSTRUCTIONS
// chooses), side by side. The baseline is one fill of the 800 x 450 pixel
// buffer with the background colour; after the run a table gives every frame
// as multiples of it (docs/benchmarks.md).
#include "core/diagnostics.h"
#include "game/frame.h"
#include "reference_renderer.h"
#include "render/rendering.h"
#include "render_scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// START_GAME_TEXTURE is the start pose drawn with a texture that looks like
// the game's own missing image instead of the busier standard test texture.
enum class Pose { START, START_GAME_TEXTURE, WALL_UP_CLOSE, TEXTURED_WALL_UP_CLOSE, FIFTY_SPRITES };

// Everything one benchmark draws from and into. Each benchmark function builds its own before the
// timed loop, so set-up is not timed and no benchmark sees another's buffers.
struct Bench {
    render_scenes::Scene scene;
    gc::SpriteOrder order;
    // The sized vectors are written out in parentheses because braces could be read as a list of
    // elements, giving a vector of one element instead of VIEW_PIXELS.
    std::vector<gc::Colour> pixels = std::vector<gc::Colour>(gc::VIEW_PIXELS);
    std::vector<double> z_buffer = std::vector<double>(gc::VIEW_WIDTH);

    // START and START_GAME_TEXTURE leave the player where the scene puts it and differ in texture
    // alone. TEXTURED_WALL_UP_CLOSE takes both the close-up pose and the textured walls, so it
    // differs from WALL_UP_CLOSE in the walls alone.
    explicit Bench(Pose pose) {
        scene.set_texture(pose == Pose::START_GAME_TEXTURE ? render_scenes::missing_look_texture()
                                                           : render_scenes::standard_texture());
        if (pose == Pose::WALL_UP_CLOSE || pose == Pose::TEXTURED_WALL_UP_CLOSE) {
            scene.player = render_scenes::facing_wall_up_close();
        }
        if (pose == Pose::TEXTURED_WALL_UP_CLOSE) {
            render_scenes::make_walls_textured(scene);
        }
        if (pose == Pose::FIFTY_SPRITES) {
            render_scenes::add_fifty_sprites(scene);
        }
    }

    void render_view(gc::Instructions path) {
        gc::render_view(scene.world, scene.player, scene.assets, scene.sprites, order, pixels.data(), z_buffer.data(),
                        nullptr, true, path);
    }

    // Draws the same scene with both renderers and compares exactly, with no tolerance; a NaN
    // depth would count as a difference. It leaves a finished frame in pixels and z_buffer, which
    // BM_Sprites builds on.
    bool matches_reference(gc::Instructions path) {
        render_view(path);
        std::vector<gc::Colour> expected(gc::VIEW_PIXELS);
        std::vector<double> expected_z(gc::VIEW_WIDTH);
        // The reference sorts the list it is given, so it gets a copy.
        gc::SpriteList sprites = scene.sprites;
        reference::render_view(scene.world, scene.player, scene.assets, sprites, expected.data(), expected_z.data());
        return pixels == expected && z_buffer == expected_z;
    }
};

// To be called before the timed loop, so that the check costs no measured time. SkipWithError
// marks the run as failed but does not leave the benchmark function, so the caller has to return
// when this answers false.
bool ready(benchmark::State &state, Bench &bench, gc::Instructions path) {
    if (!bench.matches_reference(path)) {
        state.SkipWithError("the picture differs from the reference renderer's");
        return false;
    }
    return true;
}

void BM_FillBuffer(benchmark::State &state) {
    std::vector<gc::Colour> pixels(gc::VIEW_PIXELS);
    for (auto _ : state) {
        gc::fill_view(pixels.data(), gc::BACKGROUND);
        // Nothing reads the buffer afterwards, so the compiler could drop the writes.
        // DoNotOptimize lets the pointer escape and ClobberMemory makes the pending stores count
        // as seen; the other loops use the pair for the same reason.
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

// The floor and ceiling where the scene's walls leave the view open, as a
// frame shades them.
void BM_Floors(benchmark::State &state, Pose pose, gc::Instructions path) {
    Bench bench(pose);
    if (!ready(state, bench, path)) {
        return;
    }
    gc::WallPlan walls;
    const gc::Camera camera = gc::camera_of(bench.scene.player);
    // Cast once, outside the loop: raycast_floors needs a filled plan, but only the shading is to
    // be timed. The camera and map do not change, so one plan serves each iteration.
    gc::cast_walls(camera, bench.scene.world.map, bench.scene.assets, bench.z_buffer.data(), walls);
    for (auto _ : state) {
        gc::raycast_floors(camera, bench.scene.assets, walls, bench.pixels.data(), path);
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_Walls(benchmark::State &state, Pose pose, gc::Instructions path) {
    Bench bench(pose);
    if (!ready(state, bench, path)) {
        return;
    }
    const gc::Camera camera = gc::camera_of(bench.scene.player);
    gc::WallPlan walls;
    for (auto _ : state) {
        // The reset belongs to the measured work, as in a frame. Without it each iteration after
        // the first would start from the depths the one before left behind.
        std::fill(bench.z_buffer.begin(), bench.z_buffer.end(), gc::DEPTH_RESET);
        gc::cast_walls(camera, bench.scene.world.map, bench.scene.assets, bench.z_buffer.data(), walls);
        gc::draw_walls(walls, bench.pixels.data(), path);
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_Sprites(benchmark::State &state, Pose pose, gc::Instructions path) {
    Bench bench(pose);
    if (!ready(state, bench, path)) {
        return;
    }
    const gc::Camera camera = gc::camera_of(bench.scene.player);
    for (auto _ : state) {
        // The loop casts no walls and resets no depths: the sprites are tested against the wall
        // depths left by the frame that ready() drew. Without that call z_buffer would still hold
        // its initial zeros. Pixels are not cleared either, so each iteration paints over the
        // last.
        gc::render_sprites(camera, bench.scene.sprites, bench.scene.assets, bench.pixels.data(), bench.z_buffer.data(),
                           bench.order, path);
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

// Depth reset, walls cast, floor and ceiling, walls drawn and sprites: what a
// frame draws.
void BM_Frame(benchmark::State &state, Pose pose, gc::Instructions path) {
    Bench bench(pose);
    if (!ready(state, bench, path)) {
        return;
    }
    for (auto _ : state) {
        bench.render_view(path);
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

// The straightforward transcription the tests compare against, for scale.
void BM_ReferenceFrame(benchmark::State &state) {
    Bench bench(Pose::START);
    for (auto _ : state) {
        // Copied anew in each iteration, and so part of the time: the reference sorts its list in
        // place, and a shared one would reach the second iteration already sorted.
        gc::SpriteList sprites = bench.scene.sprites;
        reference::render_view(bench.scene.world, bench.scene.player, bench.scene.assets, sprites, bench.pixels.data(),
                               bench.z_buffer.data());
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

const struct {
    const char *name;
    Pose pose;
} SCENES[] = {{"start", Pose::START},
              {"start_game_texture", Pose::START_GAME_TEXTURE},
              {"wall_up_close", Pose::WALL_UP_CLOSE},
              {"textured_wall_up_close", Pose::TEXTURED_WALL_UP_CLOSE},
              {"fifty_sprites", Pose::FIFTY_SPRITES}};

// BM_Frame/<scene>/<path> for every scene, then the passes alone where each
// scene spends its time.
void register_path(gc::Instructions path) {
    // The path has to stay the last part of the name, after the last slash: print_table cuts there
    // to find the row and puts the same name together again to find the column.
    const std::string suffix = std::string("/") + gc::instructions_name(path);
    for (const auto &scene : SCENES) {
        // The arguments after the function are stored and handed to it after the State, so one
        // function serves every scene and path.
        benchmark::RegisterBenchmark(("BM_Frame/" + std::string(scene.name) + suffix).c_str(), BM_Frame, scene.pose,
                                     path)
            ->Unit(benchmark::kMicrosecond);
    }
    // The scene name is only a label here and the pose decides what is drawn, so the two must be
    // kept in step with SCENES by hand.
    const struct {
        const char *name;
        void (*pass)(benchmark::State &, Pose, gc::Instructions);
        const char *scene;
        Pose pose;
    } passes[] = {{"BM_Floors", BM_Floors, "start", Pose::START},
                  {"BM_Floors", BM_Floors, "start_game_texture", Pose::START_GAME_TEXTURE},
                  {"BM_Walls", BM_Walls, "start", Pose::START},
                  {"BM_Walls", BM_Walls, "wall_up_close", Pose::WALL_UP_CLOSE},
                  {"BM_Walls", BM_Walls, "textured_wall_up_close", Pose::TEXTURED_WALL_UP_CLOSE},
                  {"BM_Sprites", BM_Sprites, "start", Pose::START},
                  {"BM_Sprites", BM_Sprites, "fifty_sprites", Pose::FIFTY_SPRITES}};
    for (const auto &pass : passes) {
        benchmark::RegisterBenchmark((std::string(pass.name) + "/" + pass.scene + suffix).c_str(), pass.pass, pass.pose,
                                     path)
            ->Unit(benchmark::kMicrosecond);
    }
}

// The console's report, and what it needs for the table of multiples: each
// benchmark's processor time (the median where there are repetitions),
// which on a shared machine moves less than the elapsed time.
class MultiplesReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            // A failed run leaves no time behind, so its cell in the table stays empty. Of the
            // aggregates (mean, median, deviation) the median alone is kept.
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) {
                continue;
            }
            // With 5 repetitions the five single runs are passed over and their median is stored;
            // with one repetition there is no median and the single run is stored.
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) {
                continue;
            }
            // The name as registered, without the suffix an aggregate is printed with, so a median
            // and a single run share the same key.
            const std::string &name = run.run_name.function_name;
            if (times_.count(name) == 0) {
                order_.push_back(name);
            }
            // Time per iteration in the benchmark's own unit. Each benchmark is registered in
            // microseconds, which is what lets print_table divide two times and print "us" without
            // converting.
            times_[name] = run.GetAdjustedCPUTime();
        }
    }

    // Every frame and pass as multiples of the fill, one column a path.
    void print_table(const std::vector<gc::Instructions> &paths) const {
        const auto fill = times_.find("BM_FillBuffer");
        // Without a fill time, for example when a filter left that benchmark out, there is nothing
        // to divide by and no table is printed. The negated comparison turns away NaN as well as
        // zero.
        if (fill == times_.end() || !(fill->second > 0.0)) {
            return;
        }
        std::printf("\nmultiples of one fill (%.1f us), processor time, medians of this run:\n\n| benchmark |",
                    fill->second);
        for (const gc::Instructions path : paths) {
            std::printf(" %s |", gc::instructions_name(path));
        }
        std::printf("\n|---|");
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::printf("---:|");
        }
        std::printf("\n");
        std::vector<std::string> names;
        for (const std::string &name : order_) {
            // "BM_Frame/start/<path>" becomes the stem "BM_Frame/start", listed once however many
            // paths ran, so the paths share a row. Names without a slash, such as BM_FillBuffer,
            // get no row.
            const std::size_t last = name.rfind('/');
            const std::string stem = last == std::string::npos ? name : name.substr(0, last);
            if (last != std::string::npos && std::find(names.begin(), names.end(), stem) == names.end()) {
                names.push_back(stem);
            }
        }
        for (const std::string &name : names) {
            std::printf("| %s |", name.c_str());
            for (const gc::Instructions path : paths) {
                const auto found = times_.find(name + "/" + gc::instructions_name(path));
                // An empty cell keeps the later columns under their headings.
                if (found == times_.end()) {
                    std::printf(" |");
                } else {
                    // With a fill of 50 us, a frame of 400 us prints as "400.0 us, 8.00 x".
                    std::printf(" %.1f us, %.2f x |", found->second, found->second / fill->second);
                }
            }
            std::printf("\n");
        }
    }

  private:
    // Keyed by the full registered name, path included. The map sorts by name, so order_ keeps the
    // running order for the rows.
    std::map<std::string, double> times_;
    std::vector<std::string> order_; // as the benchmarks ran
};

} // namespace

int main(int argc, char **argv) {
    std::string error;
    // Comes before anything uses the choice, so a bad one ends the program with status 2 and no
    // benchmark run.
    if (!gc::check_instructions_choice(error)) {
        gc::say_error("%s", error.c_str());
        return 2;
    }
    // Initialize takes the library's own flags out of argv; whatever is left over is reported as
    // unrecognised and ends the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // A variable set to the empty string counts as unset, and then every available path is
    // measured.
    const char *chosen = std::getenv("GRIDCASTER_INSTRUCTIONS");
    const std::vector<gc::Instructions> paths = chosen != nullptr && *chosen != '\0'
                                                    ? std::vector<gc::Instructions>{gc::chosen_instructions()}
                                                    : gc::available_instructions();
    benchmark::RegisterBenchmark("BM_FillBuffer", BM_FillBuffer)->Unit(benchmark::kMicrosecond);
    for (const gc::Instructions path : paths) {
        register_path(path);
    }
    // Registered once and without a path, since the reference renderer takes none.
    benchmark::RegisterBenchmark("BM_ReferenceFrame", BM_ReferenceFrame)->Unit(benchmark::kMicrosecond);
    MultiplesReporter reporter;
    // The table can only follow the run, because the reporter collects its times while the
    // benchmarks report.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table(paths);
    benchmark::Shutdown();
    return 0;
}
