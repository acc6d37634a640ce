/*
 * Builds the editor's platform holder and opens its SDL window at the configured size and mode.
 */
#include "editor/EditorPlatform.h"

namespace editor {

std::unique_ptr<EditorPlatform> EditorPlatform::open(const app::GameConfig& config, std::string& error) {
    std::unique_ptr<EditorPlatform> platform(new EditorPlatform());
    platform->window_ =
        platform::SdlWindow::create(kEditorTitle, config.width, config.height, config.fullscreen, error);
    // On failure the holder is freed here and error keeps the window's reason.
    if (!platform->window_)
        return nullptr;
    return platform;
}

}  // namespace editor
