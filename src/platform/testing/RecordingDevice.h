/*
 * Each draw or text call is copied with a snapshot of the render state set before it and the
 * render target in force, and device-level calls are appended as strings to `events`, so a test
 * can check order and content afterwards. Fake textures and fonts keep the arguments they were
 * made from. Public switches and maps (missing images and faces, nextState, resetSucceeds,
 * targetsSupported) steer failures. RecordingSystem creates the device and keeps a raw pointer to
 * the newest one, and FakeWindow supplies the window state the game polls.
 */
#pragma once
// Drawing device for tests: keeps every call with the state in force, draws nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/DrawDevice.h"
#include "platform/Window.h"

namespace platform::testing {

class FakeTexture : public Texture {
  public:
    FakeTexture(std::string path, std::uint32_t colourKey, int w, int h)
        : path(std::move(path)), colourKey(colourKey), w(w), h(h) {}
    int width() const override { return w; }
    int height() const override { return h; }
    std::string path;
    std::uint32_t colourKey;
    int w, h;
};

class FakeFont : public Font {
  public:
    FakeFont(std::string face, int height) : face(std::move(face)), height(height) {}
    int pixelHeight() const override { return height; }
    std::string face;
    int height;
};

// Defaults are what a test sees before any setter runs: no blending, One/Zero factors, point
// filtering, wrapping, no texture.
struct RenderState {
    bool alphaBlend = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    Filter magFilter = Filter::Point;
    Filter minFilter = Filter::Point;
    AddressMode addressU = AddressMode::Wrap;
    AddressMode addressV = AddressMode::Wrap;
    const Texture* texture = nullptr;
};

// Holds copies, so later state changes or a reused vertex array do not alter a recorded call.
struct DrawCall {
    Primitive type;
    int primitives;
    std::vector<Vertex> vertices;
    RenderState state;
    const Texture* target = nullptr;  // drawn into this texture, not the screen
};

struct TextCall {
    // Pointer only; the font stays owned by whoever created it.
    const Font* font;
    int left, top;
    std::uint32_t colour;
    std::string text;
    std::uint32_t flags;
};

class RecordingDevice : public DrawDevice {
  public:
    // Image sizes reported for paths; an unknown path loads as 32x32 unless listed as missing.
    std::map<std::string, std::pair<int, int>> imageSizes;
    // Listed paths make loadTexture return nullptr, after the load event has been logged.
    std::set<std::string> missingImages;
    // Faces listed here make createFont fail; font creation logs no event.
    std::set<std::string> missingFaces;

    bool targetsSupported = true;     // createTargetTexture answers nullptr when off
    const Texture* target = nullptr;  // between beginTarget and endTarget

    // Returned by state() and checked by present(); only a successful reset sets it back to Ok.
    DeviceState nextState = DeviceState::Ok;
    bool resetSucceeds = true;

    RenderState current;
    std::vector<DrawCall> draws;
    std::vector<TextCall> texts;
    bool discarding = false;  // draws and texts are dropped while set
    // "clear", "begin", "end", "present", "reset", "load:<path>", "target:<w>x<h>", "target begin",
    // "target end"
    std::vector<std::string> events;
    std::uint32_t lastClear = 0;
    // x, y, width, height of the last setViewport.
    int viewport[4] = {0, 0, 0, 0};
    int resets = 0;

    // State, viewport, resets and lastClear survive, so only the calls after this point are
    // checked.
    void clearLog() {
        draws.clear();
        texts.clear();
        events.clear();
    }

    DeviceState state() override { return nextState; }
    // The event and count are logged even when the reset fails; a failed reset leaves nextState
    // untouched.
    bool reset(const PresentParameters&) override {
        ++resets;
        events.push_back("reset");
        if (resetSucceeds)
            nextState = DeviceState::Ok;
        return resetSucceeds;
    }
    void setViewport(int x, int y, int w, int h) override {
        viewport[0] = x;
        viewport[1] = y;
        viewport[2] = w;
        viewport[3] = h;
    }
    void clear(std::uint32_t argb) override {
        lastClear = argb;
        events.push_back("clear");
    }
    void beginScene() override { events.push_back("begin"); }
    void endScene() override { events.push_back("end"); }
    bool present() override {
        events.push_back("present");
        return nextState == DeviceState::Ok;
    }
    void setAlphaBlend(bool enabled) override { current.alphaBlend = enabled; }
    void setBlend(BlendFactor src, BlendFactor dst) override {
        current.src = src;
        current.dst = dst;
    }
    void setFilter(Filter mag, Filter min) override {
        current.magFilter = mag;
        current.minFilter = min;
    }
    void setAddressMode(AddressMode u, AddressMode v) override {
        current.addressU = u;
        current.addressV = v;
    }
    void setTexture(const Texture* texture) override { current.texture = texture; }
    void setDrawsDiscarded(bool on) override { discarding = on; }
    // Nothing is recorded while discarding; otherwise as many vertices as vertexCount reports for
    // this type and count are copied, along with the current state and target.
    void draw(Primitive type, int primitives, const Vertex* vertices) override {
        if (discarding)
            return;
        DrawCall call{type, primitives, {}, current, target};
        call.vertices.assign(vertices, vertices + vertexCount(type, primitives));
        draws.push_back(std::move(call));
    }
    std::unique_ptr<Texture> loadTexture(const std::string& path, std::uint32_t colourKey) override {
        events.push_back("load:" + path);
        if (missingImages.count(path))
            return nullptr;
        auto it = imageSizes.find(path);
        auto size = it == imageSizes.end() ? std::make_pair(32, 32) : it->second;
        return std::make_unique<FakeTexture>(path, colourKey, size.first, size.second);
    }
    // When targets are off no event is logged; the event text doubles as the texture's path, e.g.
    // "target:256x128".
    std::unique_ptr<Texture> createTargetTexture(int width, int height) override {
        if (!targetsSupported)
            return nullptr;
        const std::string name = "target:" + std::to_string(width) + "x" + std::to_string(height);
        events.push_back(name);
        return std::make_unique<FakeTexture>(name, 0, width, height);
    }
    // A second begin before endTarget fails, as does any begin while targets are off; the colour
    // argument is ignored.
    bool beginTarget(Texture& texture, std::uint32_t) override {
        if (!targetsSupported || target)
            return false;
        events.push_back("target begin");
        target = &texture;
        return true;
    }
    // Logs and clears unconditionally, even without a matching begin.
    void endTarget() override {
        events.push_back("target end");
        target = nullptr;
    }
    std::unique_ptr<Font> createFont(const std::string& face, int pixelHeight) override {
        if (missingFaces.count(face))
            return nullptr;
        return std::make_unique<FakeFont>(face, pixelHeight);
    }
    void drawText(const Font& font, int left, int top, std::uint32_t colour, const char* text,
                  std::uint32_t flags) override {
        if (discarding)
            return;
        // A null text is stored as an empty string.
        texts.push_back({&font, left, top, colour, text ? text : "", flags});
    }
};

// Window stand-in: never closes unless told to.
class FakeWindow : public Window {
  public:
    bool quit = false;
    bool hasFocus = true;
    bool isMinimised = false;
    bool isFullscreen = false;
    // Keeps returning true until requestQuit is called or the test sets quit.
    bool pumpEvents() override { return !quit; }
    void requestQuit() override { quit = true; }
    bool focused() const override { return hasFocus; }
    bool minimised() const override { return isMinimised; }
    bool fullscreen() const override { return isFullscreen; }
};

// Hands out RecordingDevices; the last one created stays reachable for assertions.
class RecordingSystem : public GraphicsSystem {
  public:
    bool desktopAvailable = true;
    bool createSucceeds = true;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    // Points into the device handed to the caller, which owns it; valid only while that device
    // lives.
    RecordingDevice* lastDevice = nullptr;
    PresentParameters lastParams;
    std::vector<std::string> registeredFonts;

    bool desktopMode(int& w, int& h) override {
        w = desktopWidth;
        h = desktopHeight;
        return desktopAvailable;
    }
    std::unique_ptr<DrawDevice> createDevice(Window&, const PresentParameters& params, int vw,
                                             int vh) override {
        // Recorded before the success check, so the parameters of a failed creation can still be
        // inspected.
        lastParams = params;
        if (!createSucceeds)
            return nullptr;
        auto device = std::make_unique<RecordingDevice>();
        // The new device starts with a viewport of vw x vh at the origin.
        device->setViewport(0, 0, vw, vh);
        lastDevice = device.get();
        return device;
    }
    bool addFontFile(const std::string& path) override {
        registeredFonts.push_back(path);
        return true;
    }
    bool removeFontFile(const std::string& path) override {
        // Removes only the first matching entry; a path added twice stays listed once.
        for (auto it = registeredFonts.begin(); it != registeredFonts.end(); ++it) {
            if (*it == path) {
                registeredFonts.erase(it);
                return true;
            }
        }
        return false;
    }
};

}  // namespace platform::testing
