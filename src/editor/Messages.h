#pragma once
// Log lines with numbers in them, formatted into a line's worth of text.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "world/Numbers.h"

namespace editor {

// printf-style text cut at 255 characters.
inline std::string formatMessage(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// World coordinates in messages are truncated toward zero.
inline long logCoordinate(float value) {
    return static_cast<long>(world::truncToInt(value));
}

}  // namespace editor
