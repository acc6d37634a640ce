#pragma once
// Where each layer of a frame's drawing ends, for measurements: a receiver may finish the drawing
// there and time it. Without a receiver nothing happens.

namespace render {

class LayerMarks {
  public:
    virtual ~LayerMarks() = default;
    virtual void layerDrawn(const char* layer) = 0;
};

inline void markLayer(LayerMarks* marks, const char* layer) {
    if (marks)
        marks->layerDrawn(layer);
}

}  // namespace render
