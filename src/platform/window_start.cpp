// The window's start-up, apart from the frame's code: the unit tests link the
// frame against a raylib double that makes no textures and opens no window.
#include "core/diagnostics.h"
#include "platform/window.h"
#include "render/rendering.h"
#include "room_gen/room_generation.h"

namespace gc {

GameStart window_game_start(WindowView &view, const AssetFolders &asset_folders) {
    return {[asset_folders] { return load_assets(asset_folders); },
            [&view](const Assets &assets) {
                view.image = GenImageColor(VIEW_WIDTH, VIEW_HEIGHT, WHITE);
                view.texture = LoadTextureFromImage(view.image);
                return assets.assert_loaded();
            }};
}

StartOutcome start_window_program(Game &game, WindowView &view, const EdgeStart &edge) {
    room_gen::generate_rooms();
    SetTraceLogCallback(edge.log);
    // raylib leaves a window that cannot be opened unready and carries on;
    // the program says so and ends instead.
    InitWindow(WINDOW_WIDTH, WINDOW_HEIGHT, WINDOW_TITLE);
    if (!IsWindowReady()) {
        edge.say_no_window();
        return NO_WINDOW;
    }
    if (edge.target_fps > 0) {
        SetTargetFPS(edge.target_fps);
    }
    return start_game(game, window_game_start(view, edge.asset_folders)) ? STARTED : NOT_STARTED;
}

} // namespace gc
