// The window's start-up, apart from the frame's code: the unit tests link the
// frame against a raylib double that makes no textures.
#include "platform/window.h"

#include "render/rendering.h"

namespace gc {

GameStart window_game_start(WindowView &view, const AssetFolders &asset_folders) {
    return {[asset_folders] { return load_assets(asset_folders); },
            [&view](const Assets &assets) {
                view.image = GenImageColor(VIEW_WIDTH, VIEW_HEIGHT, WHITE);
                view.texture = LoadTextureFromImage(view.image);
                return assets.assert_loaded();
            }};
}

} // namespace gc
