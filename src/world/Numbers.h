#pragma once
// Float to integer conversions that truncate toward zero like a C cast, but saturate instead of
// overflowing for values outside the int range (which a battlefield file or an editor drag can
// produce).
#include <climits>
#include <cmath>

namespace world {

inline int truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace world
