// Timings of the software renderer, on one thread. The baseline is one fill
// of the 800 x 450 pixel buffer with the background colour; docs/benchmarks.md
// gives the frames as multiples of it, with their targets.
#include "game/frame.h"
#include "reference_renderer.h"
#include "render/rendering.h"
#include "render_scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// START_GAME_TEXTURE is the start pose drawn with a texture that looks like
// the game's own missing image instead of the busier standard test texture.
enum class Pose { START, START_GAME_TEXTURE, WALL_UP_CLOSE, TEXTURED_WALL_UP_CLOSE, FIFTY_SPRITES };

struct Bench {
    render_scenes::Scene scene;
    gc::SpriteList unsorted;
    std::vector<gc::Colour> pixels = std::vector<gc::Colour>(gc::VIEW_PIXELS);
    std::vector<double> z_buffer = std::vector<double>(gc::VIEW_WIDTH);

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
        unsorted = scene.sprites;
    }

    // The renderer sorts the sprite list in place; every frame starts from the
    // list in entity order, as the game's does.
    gc::SpriteList &fresh_sprites() {
        scene.sprites = unsorted;
        return scene.sprites;
    }

    void render_view() {
        gc::render_view(scene.world, scene.player, scene.assets, fresh_sprites(), pixels.data(), z_buffer.data());
    }

    bool matches_reference() {
        render_view();
        std::vector<gc::Colour> expected(gc::VIEW_PIXELS);
        std::vector<double> expected_z(gc::VIEW_WIDTH);
        reference::render_view(scene.world, scene.player, scene.assets, fresh_sprites(), expected.data(),
                               expected_z.data());
        return pixels == expected && z_buffer == expected_z;
    }
};

bool ready(benchmark::State &state, Bench &bench) {
    if (!bench.matches_reference()) {
        state.SkipWithError("the picture differs from the reference renderer's");
        return false;
    }
    return true;
}

void BM_FillBuffer(benchmark::State &state) {
    std::vector<gc::Colour> pixels(gc::VIEW_PIXELS);
    for (auto _ : state) {
        gc::fill_view(pixels.data(), gc::BACKGROUND);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

// The floor and ceiling where the scene's walls leave the view open, as a
// frame shades them.
void BM_Floors(benchmark::State &state, Pose pose) {
    Bench bench(pose);
    if (!ready(state, bench)) {
        return;
    }
    gc::WallPlan walls;
    gc::cast_walls(bench.scene.player, bench.scene.world.map, bench.scene.assets, bench.z_buffer.data(), walls);
    for (auto _ : state) {
        gc::raycast_floors(bench.scene.player, bench.scene.assets, walls, bench.pixels.data());
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_Walls(benchmark::State &state, Pose pose) {
    Bench bench(pose);
    if (!ready(state, bench)) {
        return;
    }
    for (auto _ : state) {
        std::fill(bench.z_buffer.begin(), bench.z_buffer.end(), gc::DEPTH_RESET);
        gc::raycast_walls(bench.scene.player, bench.scene.world.map, bench.scene.assets, bench.pixels.data(),
                          bench.z_buffer.data());
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_Sprites(benchmark::State &state, Pose pose) {
    Bench bench(pose);
    if (!ready(state, bench)) {
        return;
    }
    for (auto _ : state) {
        gc::render_sprites(bench.scene.player, bench.fresh_sprites(), bench.scene.assets, bench.pixels.data(),
                           bench.z_buffer.data());
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

// Depth reset, walls cast, floor and ceiling, walls drawn and sprites: what a
// frame draws.
void BM_Frame(benchmark::State &state, Pose pose) {
    Bench bench(pose);
    if (!ready(state, bench)) {
        return;
    }
    for (auto _ : state) {
        bench.render_view();
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

// The straightforward transcription the tests compare against, for scale.
void BM_ReferenceFrame(benchmark::State &state) {
    Bench bench(Pose::START);
    for (auto _ : state) {
        reference::render_view(bench.scene.world, bench.scene.player, bench.scene.assets, bench.fresh_sprites(),
                               bench.pixels.data(), bench.z_buffer.data());
        benchmark::DoNotOptimize(bench.pixels.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FillBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, start, Pose::START)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Floors, start, Pose::START)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Walls, start, Pose::START)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, start_game_texture, Pose::START_GAME_TEXTURE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Floors, start_game_texture, Pose::START_GAME_TEXTURE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sprites, start, Pose::START)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, wall_up_close, Pose::WALL_UP_CLOSE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Walls, wall_up_close, Pose::WALL_UP_CLOSE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, textured_wall_up_close, Pose::TEXTURED_WALL_UP_CLOSE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Walls, textured_wall_up_close, Pose::TEXTURED_WALL_UP_CLOSE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, fifty_sprites, Pose::FIFTY_SPRITES)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sprites, fifty_sprites, Pose::FIFTY_SPRITES)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
