#pragma once
// Polygons sorted into vertical columns of the battlefield by an x range of each, keeping list
// order within a column, so a query near some x walks one column (or a few) instead of the whole
// list and still meets the polygons in the order the list has them.
#include <cstddef>
#include <utility>
#include <vector>

namespace world {

struct TerrainPolygon;

class PolygonColumns {
  public:
    // A box kept with each entry, so a query can rule a polygon out without reaching for its
    // vertices.
    struct Box {
        float left;
        float right;
        float top;
        float bottom;
    };
    struct Range {
        TerrainPolygon* polygon;
        float left;
        float right;
        bool counted;  // false: the polygon can never match and is left out
        Box box;
    };
    struct Entry {
        int order;  // position in the polygon list
        Box box;
        TerrainPolygon* polygon;
    };
    using Column = std::vector<Entry>;

    // `ranges` in list order. A counted range that is not finite makes the columns unusable:
    // callers then walk the whole list.
    void build(const std::vector<Range>& ranges);

    bool usable() const { return usable_; }
    // The column holding x; empty when x lies outside every range or is not a number. Inline: the
    // point queries ask it dozens of times a frame.
    const Column& at(float x) const {
        const double c = (static_cast<double>(x) - left_) * perWidth_;
        // Also false for NaN.
        if (!(c >= 0.0 && c < static_cast<double>(columns_.size())))
            return none_;
        return columns_[static_cast<std::size_t>(c)];
    }
    // The first and one-past-last column overlapping [from, to], clamped to the columns there
    // are; an empty span when either end is not a number.
    std::pair<std::size_t, std::size_t> span(float from, float to) const;
    const Column& column(std::size_t i) const { return columns_[i]; }

  private:
    std::size_t clampedIndex(double x) const;

    double left_ = 0.0;
    double perWidth_ = 1.0;  // columns per pixel: a product is quicker than a quotient
    std::vector<Column> columns_;
    bool usable_ = false;
    Column none_;
};

}  // namespace world
