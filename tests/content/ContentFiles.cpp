/*
 * Helpers shared by the content tests. dataPath joins a relative name onto VELMORA_DATA_DIR,
 * readFile reads a data file whole, and loadImage decodes it with stb_image into RGBA bytes.
 * allImageFiles lists the shipped images, each paired with a Key value. readFile gives an empty
 * optional when the file cannot be opened, and loadImage gives one when the read or the decode
 * fails.
 */
#include "ContentFiles.h"

#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG  // the desktop icons
#include <stb/stb_image.h>

namespace content_test {

std::string dataPath(const std::string& rel) {
    return std::string(VELMORA_DATA_DIR) + "/" + rel;
}

std::optional<std::vector<unsigned char>> readFile(const std::string& rel) {
    std::FILE* f = std::fopen(dataPath(rel).c_str(), "rb");
    if (f == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    // Reads in 64 KiB chunks until fread returns 0, appending each chunk, so the file's size need
    // not be known first.
    unsigned char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    std::fclose(f);
    return bytes;
}

std::optional<Rgba> loadImage(const std::string& rel) {
    const auto bytes = readFile(rel);
    if (!bytes) {
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb_image convert any source format to RGBA, so the result
    // always holds w*h*4 bytes; channels only receives the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes->data(), int(bytes->size()), &w, &h, &channels, 4);
    if (data == nullptr) {
        return std::nullopt;
    }
    Rgba img;
    img.width = w;
    img.height = h;
    // The pixels are copied into the vector before stbi_image_free releases the buffer that
    // stb_image allocated.
    img.px.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return img;
}

std::vector<ImageFile> allImageFiles() {
    std::vector<ImageFile> files = {
        {"Graphics/cursor.bmp", Key::White},
        {"Graphics/crosshair.bmp", Key::White},
        {"Graphics/stone.bmp", Key::None},
        {"Graphics/stone2.bmp", Key::None},
        {"Graphics/flag.bmp", Key::White},
        {"Graphics/bullet.bmp", Key::Black},
        {"Graphics/bomb.bmp", Key::Black},
        {"Graphics/shrapnel.bmp", Key::Black},
        {"Graphics/BACKGROUND1.bmp", Key::None},
        {"Graphics/dirt.bmp", Key::White},
        {"Graphics/blood.bmp", Key::White},
        {"Graphics/smokebig.tga", Key::Black},
        {"Graphics/powerindicator.bmp", Key::Black},
        // The editor's own images.
        {"Graphics/cursor2.bmp", Key::White},
        {"Graphics/vertex.bmp", Key::White},
        {"Graphics/vertex2.bmp", Key::White},
        {"Graphics/vertex3.bmp", Key::White},
        {"Graphics/bombzone.bmp", Key::White},
    };
    // Adds explosion frames exp1 to exp12, numbered from 1 rather than 0.
    for (int k = 1; k <= 12; ++k) {
        files.push_back({"Graphics/explosions/exp" + std::to_string(k) + ".bmp", Key::Black});
    }
    const std::vector<std::string> perSide = {
        "crouch3.bmp",  "rifle.bmp",    "drop3.bmp", "mortar.bmp",    "mortardeployed.bmp", "mortar2.bmp",
        "ducklegs.bmp", "duckbody.bmp", "prone.bmp", "pronehead.bmp", "halfprone.bmp"};
    // Each soldier directory gets 7 walk frames, 9 fall frames and the 11 per-side images: 27
    // files each.
    for (const std::string dir : {"Graphics/soldier/", "Graphics/soldier2/"}) {
        for (int k = 0; k < 7; ++k) {
            files.push_back({dir + "walk" + std::to_string(k) + ".bmp", Key::Black});
        }
        for (int k = 0; k < 9; ++k) {
            files.push_back({dir + "fall" + std::to_string(k) + ".bmp", Key::Black});
        }
        for (const std::string& f : perSide) {
            files.push_back({dir + f, Key::Black});
        }
    }
    // These images are expected only under Graphics/soldier/, not under soldier2/.
    for (const char* shared : {"1I2crouch3.bmp", "head.bmp", "gunflare.bmp", "health1.bmp", "health2.bmp",
                               "health3.bmp", "parachute3.bmp", "player.bmp"}) {
        files.push_back({std::string("Graphics/soldier/") + shared, Key::Black});
    }
    for (const char* theme : {"default", "jungle", "snow", "wasteland", "town"}) {
        const std::string dir = std::string("Graphics/") + theme + "/";
        for (int k = 0; k < 3; ++k) {
            files.push_back({dir + "texture" + std::to_string(k) + ".bmp", Key::None});
        }
        for (int k = 0; k < 16; ++k) {
            char name[16];
            // %02d zero-pads the number, giving ov00.bmp to ov15.bmp.
            std::snprintf(name, sizeof name, "ov%02d.bmp", k);
            files.push_back({dir + name, Key::White});
        }
    }
    // The list holds 18 + 12 + 54 + 8 + 5 × 19 = 187 entries.
    return files;
}

}  // namespace content_test
