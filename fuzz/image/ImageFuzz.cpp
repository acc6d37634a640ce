// libFuzzer target: any bytes as an image file (BMP or TGA), with the colour key the overlays use.
#include <cstdint>
#include <cstdlib>

#include "../common/Scratch.h"
#include "platform/real/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("image");
    fuzzing::writeScratch(input, data, size);
    platform::ImageData image;
    std::string error;
    // A side limit well below the decoder's own keeps every run small and tests the refusal.
    constexpr int kMaxSide = 2048;
    if (platform::readImageFile(input, 0xFFFFFFFFu, image, &error, kMaxSide)) {
        if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide ||
            image.argb.size() !=
                static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            std::abort();
        }
    } else if (error.find(input) != 0) {
        std::abort();  // every refusal names the file
    }
    return 0;
}
