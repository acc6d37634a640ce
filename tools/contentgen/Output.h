// Writes the data tree and remembers every image for the contact sheets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Image.h"

namespace contentgen {

enum class Key { None, White, Black };

class Output {
  public:
    explicit Output(std::string root) : root_(std::move(root)) {}

    // A 24-bit BMP; undrawn pixels become the key colour (or black for opaque images).
    void bmp(const std::string& relPath, const Image& img, Key key);
    // A 32-bit TGA with alpha; undrawn pixels are black with alpha 0.
    void tga(const std::string& relPath, const Image& img);
    // A 32-bit PNG with alpha (desktop icons); not shown on the contact sheets by itself.
    void png(const std::string& relPath, const Image& img);
    void file(const std::string& relPath, const std::vector<unsigned char>& bytes);
    void text(const std::string& relPath, const std::string& text);
    // An image shown on the contact sheets only (assembled previews); not part of the data.
    void preview(const std::string& name, const Image& img) { remember(name, img); }

    // Contact sheets: one PNG per directory of images, enlarged on a checkerboard.
    bool writeContactSheets(const std::string& dir) const;

    // The image written at relPath, as shown on the sheets (key colour undrawn), or none.
    const Image* image(const std::string& relPath) const;
    // Full path of relPath under the root, with its directory created.
    std::string prepare(const std::string& relPath);

    const std::string& root() const { return root_; }
    bool ok() const { return ok_; }

  private:
    struct Shown {
        std::string name;
        Image image;  // with alpha 0 where the key makes it transparent
    };
    std::string root_;
    bool ok_ = true;
    std::map<std::string, std::vector<Shown>> sheets_;

    void remember(const std::string& relPath, const Image& img);
};

}  // namespace contentgen
