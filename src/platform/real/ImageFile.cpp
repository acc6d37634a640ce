#include "platform/real/ImageFile.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// stb_image pads a file that ends early with zeros; the reader notes when the decoder asked for
// bytes past the end, so a cut-off file fails instead of loading partly black.
struct Reader {
    std::FILE* file = nullptr;
    bool ranOut = false;

    static int read(void* user, char* data, int size) {
        auto* r = static_cast<Reader*>(user);
        std::size_t n = std::fread(data, 1, static_cast<std::size_t>(size), r->file);
        if (n == 0 && size > 0)
            r->ranOut = true;
        return static_cast<int>(n);
    }
    static void skip(void* user, int n) {
        auto* r = static_cast<Reader*>(user);
        long at = std::ftell(r->file);
        std::fseek(r->file, n, SEEK_CUR);
        std::fseek(r->file, 0, SEEK_END);
        long end = std::ftell(r->file);
        if (at + n > end)
            r->ranOut = true;
        std::fseek(r->file, std::min(at + n, end), SEEK_SET);
    }
    static int eof(void* user) { return std::feof(static_cast<Reader*>(user)->file) ? 1 : 0; }
};

}  // namespace

bool readImageFile(const std::string& path, std::uint32_t colourKey, ImageData& out) {
    Reader reader;
    reader.file = std::fopen(path.c_str(), "rb");
    if (!reader.file)
        return false;
    const stbi_io_callbacks io = {&Reader::read, &Reader::skip, &Reader::eof};
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_callbacks(&io, &reader, &w, &h, &channels, 4);
    std::fclose(reader.file);
    if (!rgba)
        return false;
    if (w <= 0 || h <= 0 || reader.ranOut) {
        stbi_image_free(rgba);
        return false;
    }
    ImageData image;
    image.width = w;
    image.height = h;
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    image.argb.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const stbi_uc* p = rgba + i * 4;
        std::uint32_t c = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                          (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
        image.argb[i] = (colourKey != 0 && c == colourKey) ? 0u : c;
    }
    stbi_image_free(rgba);
    out = std::move(image);
    return true;
}

}  // namespace platform
