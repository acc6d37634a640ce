/*
 * Keeps the five log lines in a fixed array where an empty string marks a free slot. Lines fill
 * from the top, and the oldest moves out once all are full; draw places the lines ten units apart.
 */
#include "editor/MessageLog.h"

namespace editor {

void MessageLog::addLine(std::string_view text) {
    // substr cuts a longer text and keeps a shorter one whole.
    const std::string_view kept = text.substr(0, kLineMaxLength);
    for (std::string& line : lines_) {
        if (line.empty()) {
            // An empty text is stored as empty, so its slot stays free for the next line.
            line = kept;
            return;
        }
    }
    dropOldest();
    lines_[kLines - 1] = kept;
}

void MessageLog::dropOldest() {
    for (int i = 0; i + 1 < kLines; ++i)
        lines_[static_cast<std::size_t>(i)] = std::move(lines_[static_cast<std::size_t>(i + 1)]);
    lines_[kLines - 1].clear();
}

void MessageLog::draw(float x, float y, std::uint32_t colour) const {
    if (!font_)
        return;
    for (int i = 0; i < kLines; ++i) {
        const std::string& line = lines_[static_cast<std::size_t>(i)];
        if (!line.empty())
            font_->draw(x, y + 10.0f * static_cast<float>(i), colour, line, false);
    }
}

}  // namespace editor
