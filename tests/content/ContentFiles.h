// Access to the generated data tree for the content tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace content_test {

std::string dataPath(const std::string& rel);
std::optional<std::vector<unsigned char>> readFile(const std::string& rel);

struct Rgba {
    int width = 0, height = 0;
    std::vector<unsigned char> px;  // 4 bytes a pixel
    const unsigned char* at(int x, int y) const {
        return &px[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
    bool isRgb(int x, int y, int r, int g, int b) const {
        const unsigned char* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
};

// Decodes a BMP, TGA or PNG with the same library family the game uses (stb_image).
std::optional<Rgba> loadImage(const std::string& rel);

enum class Key { None, White, Black };

struct ImageFile {
    std::string path;
    Key key;
};

// Every image the game and the editor load, with its colour key.
std::vector<ImageFile> allImageFiles();

}  // namespace content_test
