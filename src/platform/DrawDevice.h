#pragma once
// The drawing device: the narrow surface the renderer needs from the graphics hardware.
// Pre-transformed vertices, a handful of primitives, one texture stage (texture x diffuse),
// alpha blending, sampler filter and address modes, and the lost / needs-reset life cycle.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Screen-space vertex: 28 bytes, x/y in pixels, z and rhw carried along, ARGB colour, one uv pair.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.5f;
    float rhw = 1.0f;
    std::uint32_t colour = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex) == 28, "vertex layout must stay 28 bytes");

// A vertex at a screen point with the depth (0.5) and rhw (0.1) that the lines, triangles and
// quads of the programs' own drawing carry.
inline Vertex screenVertex(float x, float y, std::uint32_t colour, float u = 0.0f, float v = 0.0f) {
    Vertex out;
    out.x = x;
    out.y = y;
    out.z = 0.5f;
    out.rhw = 0.1f;
    out.colour = colour;
    out.u = u;
    out.v = v;
    return out;
}

enum class Primitive { PointList, LineList, LineStrip, TriangleList, TriangleFan };

// Number of vertices a primitive count consumes.
constexpr int vertexCount(Primitive p, int primitives) {
    switch (p) {
        case Primitive::PointList:
            return primitives;
        case Primitive::LineList:
            return primitives * 2;
        case Primitive::LineStrip:
            return primitives + 1;
        case Primitive::TriangleList:
            return primitives * 3;
        case Primitive::TriangleFan:
            return primitives + 2;
    }
    return 0;
}

enum class BlendFactor { Zero, One, SrcAlpha, InvSrcAlpha };
// Values match the texture filter numbers stored in config-derived settings (1 point, 2 linear).
enum class Filter : std::uint32_t { Point = 1, Linear = 2 };
enum class AddressMode { Wrap, Mirror, Clamp };
enum class DeviceState { Ok, Lost, NeedsReset };

// Text layout flags, bit-compatible with the classic DrawText flags the callers use.
constexpr std::uint32_t kTextCenter = 0x001;
constexpr std::uint32_t kTextVCenter = 0x004;
constexpr std::uint32_t kTextNoClip = 0x100;

// Back-buffer format requested for fullscreen (16-bit 565) or taken from the desktop.
enum class BufferFormat { Desktop, R5G6B5 };

struct PresentParameters {
    bool windowed = true;
    int backBufferWidth = 0;  // 0: follow the window's client area
    int backBufferHeight = 0;
    BufferFormat format = BufferFormat::Desktop;
};

class Texture {
  public:
    virtual ~Texture() = default;
    // Size of the top level as created.
    virtual int width() const = 0;
    virtual int height() const = 0;
};

class Font {
  public:
    virtual ~Font() = default;
    virtual int pixelHeight() const = 0;
};

class DrawDevice {
  public:
    virtual ~DrawDevice() = default;

    virtual DeviceState state() = 0;
    virtual bool reset(const PresentParameters& params) = 0;

    virtual void setViewport(int x, int y, int width, int height) = 0;
    virtual void clear(std::uint32_t argb) = 0;
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    // Shows the frame; false when the device could not present (e.g. lost).
    virtual bool present() = 0;

    virtual void setAlphaBlend(bool enabled) = 0;
    virtual void setBlend(BlendFactor src, BlendFactor dst) = 0;
    virtual void setFilter(Filter mag, Filter min) = 0;
    virtual void setAddressMode(AddressMode u, AddressMode v) = 0;
    virtual void setTexture(const Texture* texture) = 0;  // nullptr: untextured (diffuse only)

    // Draws `primitives` primitives straight from the vertex array.
    virtual void draw(Primitive type, int primitives, const Vertex* vertices) = 0;
    // While on, draw and drawText are dropped unseen: a frame simulated without being shown still
    // runs every drawing step, since those steps also remove what the battle flagged.
    virtual void setDrawsDiscarded(bool discarded) = 0;

    // BMP or TGA file; pixels equal to colourKey (ARGB, 0 = none) become transparent black.
    // nullptr when the file cannot be read or decoded.
    virtual std::unique_ptr<Texture> loadTexture(const std::string& path, std::uint32_t colourKey) = 0;

    // A picture drawn once and shown many times: a texture the device draws into. Devices
    // without one answer nullptr (and false), and the caller draws straight to the screen.
    // The texture is width x height, transparent until drawn into.
    virtual std::unique_ptr<Texture> createTargetTexture(int width, int height) { return nullptr; }
    // The draws that follow go into `target` (made by createTargetTexture of this device), its
    // pixel (0, 0) at the top left, after it is cleared to `clearArgb`, until endTarget(). The
    // render state carries on as it is set.
    virtual bool beginTarget(Texture& target, std::uint32_t clearArgb) { return false; }
    virtual void endTarget() {}

    // A font by face name and character height in pixels; nullptr when no face can be found.
    virtual std::unique_ptr<Font> createFont(const std::string& face, int pixelHeight) = 0;
    // One line of text anchored on the empty rectangle at (left, top) with the given flags.
    virtual void drawText(const Font& font, int left, int top, std::uint32_t colour, const char* text,
                          std::uint32_t flags) = 0;
};

class Window;

// The factory behind a device: the stand-in of the graphics runtime object.
class GraphicsSystem {
  public:
    virtual ~GraphicsSystem() = default;
    // Desktop display size and whether it could be queried.
    virtual bool desktopMode(int& width, int& height) = 0;
    virtual std::unique_ptr<DrawDevice> createDevice(Window& window, const PresentParameters& params,
                                                     int viewportWidth, int viewportHeight) = 0;
    // Font files registered by path; their family names become faces for createFont.
    virtual bool addFontFile(const std::string& path) = 0;
    virtual bool removeFontFile(const std::string& path) = 0;
};

}  // namespace platform
