// libFuzzer target: a battlefield's theme directory and the images in it. The input's first line is
// the directory as a battlefield names it; the rest is written as its first terrain texture and
// first overlay whenever the loader would accept the directory. The theme is then loaded through
// the real image reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "../common/Scratch.h"
#include "app/GraphicsTheme.h"
#include "platform/real/ImageFile.h"
#include "platform/testing/RecordingDevice.h"
#include "world/BattlefieldFile.h"

namespace {

// A drawing device whose textures come from the real image reader.
class DecodingDevice : public platform::testing::RecordingDevice {
  public:
    std::unique_ptr<platform::Texture> loadTexture(const std::string& path,
                                                   std::uint32_t colourKey) override {
        platform::ImageData image;
        if (!platform::readImageFile(path, colourKey, image, nullptr, 1024))
            return nullptr;
        return std::make_unique<platform::testing::FakeTexture>(path, colourKey, image.width, image.height);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = fuzzing::scratch("theme");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::create_directories(root);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = text.find('\n');
    const std::string directory(text.substr(0, std::min(lineEnd, text.size())));
    const std::string_view image =
        lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
    if (directory.find('\0') != std::string::npos)
        return 0;
    // Relative to the scratch root, as the game's paths are relative to its data folder.
    const bool safe = world::isSafeThemeDirectory(directory);
    if (safe && std::filesystem::create_directories(root + "/" + directory, ignored)) {
        for (const char* name : {"/texture0.bmp", "/ov00.bmp"}) {
            fuzzing::writeScratch(root + "/" + directory + name,
                                  reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
        }
    }

    DecodingDevice device;
    app::GraphicsTheme theme;
    theme.setDevice(&device);
    theme.setDirectory(root + "/" + directory);
    theme.loadGraphicsTheme();
    // A slot is either empty or has the size of an image that decoded.
    for (const render::Sprite& s : theme.textures) {
        if ((s.width() == 0) != (s.height() == 0))
            std::abort();
    }
    if (std::strlen(theme.directory()) > app::kThemeBufferSize - 1)
        std::abort();
    return 0;
}
