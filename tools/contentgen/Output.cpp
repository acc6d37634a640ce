/*
 * Writes generated assets under root_ as BMP, TGA, PNG or raw bytes. Every write resolves its path
 * through prepare. A failure prints to stderr and clears ok_ instead of stopping, so the caller
 * checks ok() once at the end. bmp and tga also keep a copy in sheets_, grouped by the directory
 * part of the path, and image() looks those copies up. writeContactSheets later turns each group
 * into one PNG; png and file output is never kept.
 */
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8 0
#include <stb/stb_image_write.h>

namespace contentgen {

// A failed directory creation still returns the path, so the write that follows fails too and
// reports a second message.
std::string Output::prepare(const std::string& relPath) {
    const std::filesystem::path full = std::filesystem::path(root_) / relPath;
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot create %s\n", full.parent_path().c_str());
        ok_ = false;
    }
    return full.string();
}

const Image* Output::image(const std::string& relPath) const {
    // For "Graphics/soldier/walk0.bmp" the group is "Graphics/soldier" and the name is
    // "walk0.bmp". With no slash, slash + 1 wraps to 0, so the whole path is the name under group
    // ".".
    const auto slash = relPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : relPath.substr(0, slash);
    const auto found = sheets_.find(dir);
    if (found == sheets_.end()) {
        return nullptr;
    }
    // remember appends without checking, so a path stored twice returns its first copy.
    for (const Shown& s : found->second) {
        if (s.name == relPath.substr(slash + 1)) {
            return &s.image;
        }
    }
    return nullptr;
}

void Output::remember(const std::string& relPath, const Image& img) {
    const auto slash = relPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : relPath.substr(0, slash);
    sheets_[dir].push_back({relPath.substr(slash + 1), img});
}

void Output::bmp(const std::string& relPath, const Image& img, Key key) {
    // Key::None also uses opaque black, the colour undrawn pixels take in an unkeyed BMP.
    const Colour bg = key == Key::White ? 0xFFFFFFFFu : 0xFF000000u;
    if (!writeBmp24(prepare(relPath), img, bg)) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", relPath.c_str());
        ok_ = false;
    }
    Image shown = img;
    // The kept copy matches what the game shows. Unkeyed images turn undrawn pixels opaque black.
    // Keyed images drop drawn pixels whose RGB equals the key, comparing with alpha forced to
    // 0xFF.
    for (Colour& c : shown.pixels) {
        if (alpha(c) == 0 && key == Key::None) {
            c = bg;
        } else if (alpha(c) != 0 && key != Key::None && (c | 0xFF000000u) == bg) {
            c = 0;  // a drawn pixel of the key colour vanishes in the game too
        }
    }
    remember(relPath, shown);
}

void Output::tga(const std::string& relPath, const Image& img) {
    if (!writeTga32(prepare(relPath), img)) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", relPath.c_str());
        ok_ = false;
    }
    remember(relPath, img);
}

void Output::png(const std::string& relPath, const Image& img) {
    std::vector<unsigned char> rgba(img.pixels.size() * 4);
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        const Colour c = img.pixels[i];
        rgba[i * 4] = static_cast<unsigned char>(red(c));
        rgba[i * 4 + 1] = static_cast<unsigned char>(green(c));
        rgba[i * 4 + 2] = static_cast<unsigned char>(blue(c));
        rgba[i * 4 + 3] = static_cast<unsigned char>(alpha(c));
    }
    // A zero return from stbi_write_png means the write failed.
    if (stbi_write_png(prepare(relPath).c_str(), img.width, img.height, 4, rgba.data(), img.width * 4) == 0) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", relPath.c_str());
        ok_ = false;
    }
}

void Output::file(const std::string& relPath, const std::vector<unsigned char>& bytes) {
    const std::string path = prepare(relPath);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool good = f != nullptr;
    if (f != nullptr) {
        good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose is checked too, so an error while flushing counts as a failed write.
        good = std::fclose(f) == 0 && good;
    }
    if (!good) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", relPath.c_str());
        ok_ = false;
    }
}

void Output::text(const std::string& relPath, const std::string& text) {
    file(relPath, std::vector<unsigned char>(text.begin(), text.end()));
}

bool Output::writeContactSheets(const std::string& dir) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failed directory creation is recorded, but each sheet is still attempted.
    bool good = !ec;
    constexpr int kMaxWidth = 1280, kGap = 6;
    for (const auto& [group, images] : sheets_) {
        // Small art is enlarged so single pixels can be judged; tiles stay near natural size.
        struct Placed {
            const Image* img;
            int scale, x, y;
        };
        std::vector<Placed> placed;
        int x = kGap, y = kGap, rowH = 0, sheetW = 0;
        for (const Shown& s : images) {
            const int big = std::max(s.image.width, s.image.height);
            // A 32x32 sprite gets 160 / 32 = 5 and fills 160 px, while an 8x8 head gets 20,
            // clamped to 6. Anything wider than 160 px stays at 1.
            const int scale = std::clamp(160 / std::max(big, 1), 1, 6);
            const int w = s.image.width * scale, h = s.image.height * scale;
            // The x > kGap test keeps an image that is too wide for a row on its own row. In that
            // case sheetW can exceed kMaxWidth.
            if (x + w + kGap > kMaxWidth && x > kGap) {
                x = kGap;
                y += rowH + kGap;
                rowH = 0;
            }
            placed.push_back({&s.image, scale, x, y});
            x += w + kGap;
            rowH = std::max(rowH, h);
            sheetW = std::max(sheetW, x);
        }
        const int sheetH = y + rowH + kGap;
        // Gaps between images stay at grey 60.
        std::vector<unsigned char> rgb(std::size_t(sheetW) * std::size_t(sheetH) * 3, 60);
        for (const Placed& p : placed) {
            for (int j = 0; j < p.img->height * p.scale; ++j) {
                for (int i = 0; i < p.img->width * p.scale; ++i) {
                    const Colour c = p.img->at(i / p.scale, j / p.scale);
                    // The backdrop is 8-px checker squares of 150 and 200, with blue raised by 20;
                    // even 200 + 20 fits in a byte.
                    const int check = ((i / 8 + j / 8) & 1) != 0 ? 200 : 150;
                    const float a = float(alpha(c)) / 255.0f;
                    unsigned char* d =
                        &rgb[(std::size_t(p.y + j) * std::size_t(sheetW) + std::size_t(p.x + i)) * 3];
                    // A linear blend over the checker by alpha: alpha 0 shows only the checker,
                    // and alpha 255 shows only the pixel.
                    d[0] = static_cast<unsigned char>(float(red(c)) * a + float(check) * (1 - a));
                    d[1] = static_cast<unsigned char>(float(green(c)) * a + float(check) * (1 - a));
                    d[2] = static_cast<unsigned char>(float(blue(c)) * a + float(check + 20) * (1 - a));
                }
            }
        }
        std::string name = group;
        // Group "Graphics/soldier" becomes the file "Graphics_soldier.png".
        std::replace(name.begin(), name.end(), '/', '_');
        const std::string path = dir + "/" + name + ".png";
        if (stbi_write_png(path.c_str(), sheetW, sheetH, 3, rgb.data(), sheetW * 3) == 0) {
            std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
            good = false;
        }
    }
    return good;
}

}  // namespace contentgen
