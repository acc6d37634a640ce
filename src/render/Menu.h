#pragma once
// A panel of freely placed, paged, clickable text items. Callers act on the item the hit
// test returns by comparing it with the items they created.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace render {

struct MenuItem {
    static constexpr int kLabelCapacity = 128;  // bytes, the terminating NUL included

    // Copies at most 127 characters; a longer label is cut, never written past the end.
    void setLabel(std::string_view text);

    float x = 0.0f;  // top-left corner relative to the panel's top-left corner
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int tag = 0;   // the caller's own value; the panel never reads it
    int page = 0;  // -1: on every page
    bool visible = true;
    bool switchedOn = false;  // drawn hot as if hovered (toggles, tabs)
    std::uint32_t normalFill = 0xFFFFFFFFu;
    std::uint32_t hotFill = 0xFFFFFFFFu;
    std::uint32_t normalOutline = 0xFFFFFFFFu;
    std::uint32_t hotOutline = 0xFFFFFFFFu;
    std::uint32_t textColour = 0xFFFFFFFFu;
    const Sprite* image = nullptr;
    const TextWriter* font = nullptr;
    char label[kLabelCapacity] = {};
};

class Menu {
  public:
    Menu() = default;
    ~Menu() { clearItems(); }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    void setPosition(float px, float py) { x = px, y = py; }
    void setSize(float w, float h) { width = w, height = h; }
    void setBodyImage(const Sprite* image) { bodyImage = image; }
    void setColours(std::uint32_t body, std::uint32_t outline) { bodyColour = body, outlineColour = outline; }
    void setPage(int p) { page = p; }

    // Appends an item; the panel owns it until clearItems. Fill and outline take the normal
    // colour, their hot counterparts the hot colour.
    MenuItem* addItem(float ix, float iy, float iw, float ih, int tag, int itemPage, const Sprite* image,
                      const TextWriter* font, std::uint32_t normalColour, std::uint32_t hotColour,
                      std::string_view label);
    // Frees every item; hovered is cleared with them so it never points at a freed item.
    void clearItems();

    // Items in creation order, which is drawing and hit-test order.
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }

    void draw();
    // The last item in creation order strictly inside its borders, also kept in `hovered`.
    // A hidden panel answers none and leaves `hovered` as it was.
    MenuItem* hitTest(float px, float py);
    // Strictly inside the visible panel.
    bool contains(float px, float py) const;

    float x = 0.0f;
    float y = 0.0f;
    bool visible = true;
    float width = 640.0f;
    float height = 480.0f;
    int page = 0;
    const Sprite* bodyImage = nullptr;
    std::uint32_t bodyColour = 0xFFFFFFFFu;
    std::uint32_t outlineColour = 0xFF000000u;  // 0: no outline
    MenuItem* hovered = nullptr;

  private:
    bool onCurrentPage(const MenuItem& item) const { return item.page == page || item.page == -1; }

    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace render
