#pragma once
// The editor's five-line text log: new lines go below the others, the oldest leaves first.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/TextWriter.h"

namespace editor {

class MessageLog {
  public:
    static constexpr int kLines = 5;
    static constexpr std::size_t kLineMaxLength = 255;

    void setFont(const render::TextWriter* font) { font_ = font; }

    // Into the first empty line; when all five are full the oldest makes room. A text longer
    // than a line holds is cut.
    void addLine(std::string_view text);
    // Lines 1..4 move up one; the last becomes empty.
    void dropOldest();
    // Every non-empty line i at (x, y + 10 i), left-aligned.
    void draw(float x, float y, std::uint32_t colour) const;

    const std::string& line(int i) const { return lines_[static_cast<std::size_t>(i)]; }

  private:
    std::array<std::string, kLines> lines_;
    const render::TextWriter* font_ = nullptr;
};

}  // namespace editor
