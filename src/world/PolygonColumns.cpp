/*
 * Builds, from ranges given in list order, evenly spaced columns, each holding an entry for every
 * counted range that reaches it. Lookups map x to a column by subtracting left_ and multiplying by
 * perWidth_. Each build replaces the previous columns.
 */
#include "world/PolygonColumns.h"

#include <algorithm>
#include <cmath>

namespace world {

namespace {
// 64 px columns, but never more than 4,096 of them however wide the battlefield.
constexpr double kColumnWidth = 64.0;
constexpr double kMaxColumns = 4096.0;
}  // namespace

void PolygonColumns::build(const std::vector<Range>& ranges) {
    columns_.clear();
    usable_ = false;
    double left = 0.0, right = 0.0;
    bool any = false;
    for (const Range& r : ranges) {
        if (!r.counted)
            continue;
        if (!std::isfinite(r.left) || !std::isfinite(r.right))
            return;
        // Only counted ranges set the extent. An uncounted range still advances order below, so
        // order stays the range's list position.
        left = any ? std::min(left, static_cast<double>(r.left)) : r.left;
        right = any ? std::max(right, static_cast<double>(r.right)) : r.right;
        any = true;
    }
    usable_ = true;
    // With no counted range the columns stay empty but usable, so every query then finds nothing.
    if (!any)
        return;
    left_ = left;
    // Example: an extent of 1,000 gives 1/64 and 16 columns. An extent of 1,000,000 makes each
    // column about 244 wide.
    perWidth_ = 1.0 / std::max(kColumnWidth, (right - left) / kMaxColumns);
    columns_.resize(static_cast<std::size_t>((right - left) * perWidth_) + 1);
    int order = 0;
    for (const Range& r : ranges) {
        if (r.counted) {
            for (std::size_t c = clampedIndex(r.left), last = clampedIndex(r.right); c <= last; ++c)
                columns_[c].push_back({order, r.box, r.polygon});
        }
        ++order;
    }
}

std::size_t PolygonColumns::clampedIndex(double x) const {
    // Clamped before the conversion, which infinity would not survive.
    const double c = std::clamp((x - left_) * perWidth_, 0.0, static_cast<double>(columns_.size() - 1));
    return static_cast<std::size_t>(c);
}

std::pair<std::size_t, std::size_t> PolygonColumns::span(float from, float to) const {
    if (columns_.empty() || std::isnan(from) || std::isnan(to))
        return {0, 0};
    return {clampedIndex(from), clampedIndex(to) + 1};
}

}  // namespace world
