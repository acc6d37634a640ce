#include "platform/real/GlDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/real/FontLibrary.h"
#include "platform/real/GlyphBitmap.h"
#include "platform/real/ImageFile.h"
#include "platform/real/SdlVideo.h"
#include "platform/real/SdlWindow.h"

namespace platform {

namespace {

class GlDeviceImpl;

// Shared between a device and the textures and fonts it made. Once the device is gone their GL
// names died with its context and must not be deleted again.
struct ContextToken {
    GlDeviceImpl* device = nullptr;
};

struct GlState {
    bool blend = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    Filter mag = Filter::Point;
    Filter min = Filter::Point;
    AddressMode u = AddressMode::Wrap;
    AddressMode v = AddressMode::Wrap;
    GLuint texture = 0;
    bool textureOpaque = true;  // no texture, or one without a transparent texel
    int textureWidth = 0;
    int textureHeight = 0;
    bool operator==(const GlState&) const = default;
};

void forgetTexture(const std::shared_ptr<ContextToken>& token, GLuint name);

class GlTexture : public Texture {
  public:
    GlTexture(std::shared_ptr<ContextToken> token, GLuint name, int w, int h, bool opaque)
        : token(std::move(token)), name(name), w(w), h(h), opaque(opaque) {}
    ~GlTexture() override { forgetTexture(token, name); }
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    int width() const override { return w; }
    int height() const override { return h; }

    std::shared_ptr<ContextToken> token;
    GLuint name;
    int w;
    int h;
    bool opaque;  // no texel with alpha below 255
};

struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0;  // bitmap offset from the pen position
    int top = 0;   // bitmap top above the baseline
    int width = 0;
    int height = 0;
    int atlasX = 0;
    int atlasY = 0;
};

class GlFont : public Font {
  public:
    GlFont(std::shared_ptr<ContextToken> token, std::shared_ptr<FontLibrary> library, FT_Face face,
           int height)
        : token(std::move(token)), library(std::move(library)), face(face), height(height) {}
    ~GlFont() override {
        if (atlas)
            forgetTexture(token, atlas);
        FontLibrary::closeFace(face);
    }
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;
    int pixelHeight() const override { return height; }

    std::shared_ptr<ContextToken> token;
    std::shared_ptr<FontLibrary> library;  // keeps FreeType alive while the face is open
    FT_Face face;
    int height;
    int ascent = 0;
    int descent = 0;
    GLuint atlas = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;  // grows (doubling) as glyphs arrive
    int penX = 1;
    int penY = 1;
    int rowHeight = 0;
    std::array<Glyph, 256> glyphs{};
};

// Text bytes are Windows-1252, the code page the programs' strings are written in.
char32_t codePoint(unsigned char c) {
    static constexpr char32_t k80to9F[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0)
        return k80to9F[c - 0x80];
    return c;
}

GLenum glBlend(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

GLint glFilter(Filter f) {
    return f == Filter::Linear ? GL_LINEAR : GL_NEAREST;
}

GLint glAddress(AddressMode m) {
    switch (m) {
        case AddressMode::Wrap:
            return GL_REPEAT;
        case AddressMode::Mirror:
            return GL_MIRRORED_REPEAT;
        case AddressMode::Clamp:
            return GL_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

// Pre-transformed vertices: pixel centres lie on integer coordinates, so every position moves by
// half a pixel into GL's convention (centres at .5). Screen row 0 maps to normalised y = -1: GL's
// bottom row in the off-screen buffer, the window's top row through the upper-left clip origin (see
// selectTarget). rhw keeps texture interpolation perspective-correct.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform vec2 uTarget;
out vec4 vColour;
out vec2 vUv;
void main() {
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 p = aPosition.xy + 0.5;
    vec2 ndc = p * 2.0 / uTarget - 1.0;
    gl_Position = vec4(ndc * w, 0.0, w);
    vColour = aColour;
    vUv = aUv;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D uTexture;
uniform bool uTextured;
out vec4 outColour;
void main() {
    if (!uTextured) {
        outColour = vColour;
        return;
    }
    outColour = texture(uTexture, vUv) * vColour;
}
)";

bool compileShader(GLenum type, const char* source, GLuint& out, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return false;
    }
    out = shader;
    return true;
}

enum class BatchKind { Points, Lines, Triangles };

// Whether blending an opaque source (alpha 255) leaves exactly that source.
bool blendKeepsOpaqueSource(const GlState& s) {
    return s.textureOpaque && (s.src == BlendFactor::One || s.src == BlendFactor::SrcAlpha) &&
           (s.dst == BlendFactor::Zero || s.dst == BlendFactor::InvSrcAlpha);
}

bool coloursOpaque(const Vertex* v, int count) {
    for (int i = 0; i < count; ++i) {
        if ((v[i].colour >> 24) != 0xFF)
            return false;
    }
    return true;
}

class GlDeviceImpl final : public GlDevice {
  public:
    GlDeviceImpl(SdlWindow& window, SDL_GLContext context, std::shared_ptr<FontLibrary> fonts)
        : window_(window),
          context_(context),
          fonts_(std::move(fonts)),
          token_(std::make_shared<ContextToken>()) {
        token_->device = this;
    }

    ~GlDeviceImpl() override {
        SDL_GL_MakeCurrent(window_.handle(), context_);
        token_->device = nullptr;
        if (program_)
            glDeleteProgram(program_);
        if (vbo_)
            glDeleteBuffers(1, &vbo_);
        if (vao_)
            glDeleteVertexArrays(1, &vao_);
        if (sampler_)
            glDeleteSamplers(1, &sampler_);
        if (fbo_)
            glDeleteFramebuffers(1, &fbo_);
        if (targetFbo_)
            glDeleteFramebuffers(1, &targetFbo_);
        if (colour_)
            glDeleteRenderbuffers(1, &colour_);
        if (query_)
            glDeleteQueries(1, &query_);
        SDL_GL_DeleteContext(context_);
    }

    bool init(const PresentParameters& params, int viewportWidth, int viewportHeight, std::string& error) {
        GLuint vs = 0;
        GLuint fs = 0;
        if (!compileShader(GL_VERTEX_SHADER, kVertexShader, vs, error))
            return false;
        if (!compileShader(GL_FRAGMENT_SHADER, kFragmentShader, fs, error)) {
            glDeleteShader(vs);
            return false;
        }
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            error = "shader program does not link";
            return false;
        }
        glUseProgram(program_);
        uTarget_ = glGetUniformLocation(program_, "uTarget");
        uTextured_ = glGetUniformLocation(program_, "uTextured");
        glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        constexpr GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        // The colour's bytes in memory are B, G, R, A.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(20));

        glGenSamplers(1, &sampler_);
        glBindSampler(0, sampler_);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        // Drawing into the window the right way up needs the upper-left clip origin.
        clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");

        glDisable(GL_DITHER);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);

        if (!makeBackBuffer(params, error))
            return false;
        setViewport(0, 0, viewportWidth, viewportHeight);
        applyState(applied_, true);
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    // --- life cycle -----------------------------------------------------------------------------

    DeviceState state() override {
        // Only a fullscreen device is lost: while its window is minimised, and it needs a reset after.
        if (!window_.fullscreen())
            return DeviceState::Ok;
        if (window_.minimised()) {
            lost_ = true;
            return DeviceState::Lost;
        }
        return lost_ ? DeviceState::NeedsReset : DeviceState::Ok;
    }

    bool reset(const PresentParameters& params) override {
        pending_.clear();
        if (window_.fullscreen() && window_.minimised())
            return false;
        std::string error;
        if (!makeBackBuffer(params, error))
            return false;
        setViewport(0, 0, backWidth_, backHeight_);  // a reset device draws on its whole back buffer
        lost_ = false;
        return true;
    }

    void setViewport(int x, int y, int width, int height) override {
        flush();
        viewport_ = {x, y, width, height};
        applyScissor();
    }

    void clear(std::uint32_t argb) override {
        flush();
        // A frame starts with its clear: the one moment the target may change without losing a
        // drawn pixel.
        std::string ignored;
        selectTarget(false, ignored);
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A program may hold more than one device (one per window); each frame starts on its own context.
    void beginScene() override { SDL_GL_MakeCurrent(window_.handle(), context_); }
    void endScene() override { flush(); }

    bool present() override {
        if (state() != DeviceState::Ok) {
            pending_.clear();
            return false;
        }
        flush();
        if (direct_) {
            SDL_GL_SwapWindow(window_.handle());
            return true;
        }
        int dw = 0;
        int dh = 0;
        window_.drawableSize(dw, dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        bool exact = dw == backWidth_ && dh == backHeight_;
        if (!exact) {
            // Letterbox: the back buffer scaled to fit the window, aspect kept, black bars.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        int outW = dw;
        int outH = dh;
        if (static_cast<long long>(dw) * backHeight_ <= static_cast<long long>(dh) * backWidth_) {
            outH = static_cast<int>(static_cast<long long>(dw) * backHeight_ / backWidth_);
        } else {
            outW = static_cast<int>(static_cast<long long>(dh) * backWidth_ / backHeight_);
        }
        int x0 = (dw - outW) / 2;
        int y0 = (dh - outH) / 2;
        glBlitFramebuffer(0, backHeight_, backWidth_, 0, x0, y0, x0 + outW, y0 + outH, GL_COLOR_BUFFER_BIT,
                          exact ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(window_.handle());
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glEnable(GL_SCISSOR_TEST);
        return true;
    }

    // --- state ----------------------------------------------------------------------------------

    void setAlphaBlend(bool enabled) override { requested_.blend = enabled; }
    void setBlend(BlendFactor src, BlendFactor dst) override {
        requested_.src = src;
        requested_.dst = dst;
    }
    void setFilter(Filter mag, Filter min) override {
        requested_.mag = mag;
        requested_.min = min;
    }
    void setAddressMode(AddressMode u, AddressMode v) override {
        requested_.u = u;
        requested_.v = v;
    }
    void setTexture(const Texture* texture) override {
        auto* gl = dynamic_cast<const GlTexture*>(texture);
        // A texture of another device (or none) draws untextured.
        const bool ours = gl && gl->token == token_;
        requested_.texture = ours ? gl->name : 0;
        requested_.textureOpaque = !ours || gl->opaque;
        requested_.textureWidth = ours ? gl->w : 0;
        requested_.textureHeight = ours ? gl->h : 0;
    }

    // --- drawing --------------------------------------------------------------------------------

    void setDrawsDiscarded(bool on) override { discarded_ = on; }
    void draw(Primitive type, int primitives, const Vertex* v) override {
        if (primitives <= 0 || !v || discarded_)
            return;
        BatchKind kind = type == Primitive::PointList ? BatchKind::Points
                         : (type == Primitive::LineList || type == Primitive::LineStrip)
                             ? BatchKind::Lines
                             : BatchKind::Triangles;
        // Consecutive draws with the same state and kind of primitive go out as one GL call; the
        // vertices keep their order, so the result is that of separate draws.
        if (!pending_.empty() && (kind != batchKind_ || !(requested_ == batchState_)))
            flush();
        if (pending_.empty())
            batchOpaque_ = true;
        // Blending an opaque source over anything gives the source: a batch of nothing but opaque
        // texels and colours draws without it. A later translucent draw of the same state simply
        // turns it back on for the whole batch, which changes none of the earlier pixels.
        batchOpaque_ = batchOpaque_ && requested_.blend && blendKeepsOpaqueSource(requested_) &&
                       coloursOpaque(v, vertexCount(type, primitives));
        batchKind_ = kind;
        batchState_ = requested_;
        const std::size_t first = pending_.size();
        switch (type) {
            case Primitive::PointList:
            case Primitive::LineList:
            case Primitive::TriangleList:
                pending_.insert(pending_.end(), v, v + vertexCount(type, primitives));
                break;
            case Primitive::LineStrip:
                for (int i = 0; i < primitives; ++i) {
                    pending_.push_back(v[i]);
                    pending_.push_back(v[i + 1]);
                }
                break;
            case Primitive::TriangleFan:
                for (int i = 0; i < primitives; ++i) {
                    pending_.push_back(v[0]);
                    pending_.push_back(v[i + 1]);
                    pending_.push_back(v[i + 2]);
                }
                break;
        }
        // A sprite drawn texel for pixel samples exactly on texel corners, where the interpolated
        // coordinate comes out a hair above or below depending on where the sprite is and how the
        // target is oriented. A nudge far below any visible offset (1/512 of a texel) makes every
        // such sample pick the texel it lies on. Added to the vertices, it needs no state of its
        // own, so textures of different sizes still only change the texture between batches.
        if (requested_.mag == Filter::Point && requested_.texture != 0 && requested_.textureWidth > 0 &&
            requested_.textureHeight > 0) {
            const float du = 1.0f / 512.0f / static_cast<float>(requested_.textureWidth);
            const float dv = 1.0f / 512.0f / static_cast<float>(requested_.textureHeight);
            for (std::size_t i = first; i < pending_.size(); ++i) {
                pending_[i].u += du;
                pending_[i].v += dv;
            }
        }
    }

    std::unique_ptr<Texture> loadTexture(const std::string& path, std::uint32_t colourKey) override {
        ImageData image;
        std::string error;
        if (!readImageFile(path, colourKey, image, &error, maxTextureSize_)) {
            // A missing image is an empty slot by design; anything else is worth a line.
            if (error.find("cannot be opened") == std::string::npos)
                std::fprintf(stderr, "velmora: image %s\n", error.c_str());
            return nullptr;
        }
        GLuint name = makeTexture(image.width, image.height, image.argb.data());
        if (!name)
            return nullptr;
        const bool opaque = std::all_of(image.argb.begin(), image.argb.end(),
                                        [](std::uint32_t c) { return (c >> 24) == 0xFF; });
        return std::make_unique<GlTexture>(token_, name, image.width, image.height, opaque);
    }

    std::unique_ptr<Texture> createTargetTexture(int width, int height) override {
        if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_)
            return nullptr;
        const std::vector<std::uint32_t> clear(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                               0u);
        const GLuint name = makeTexture(width, height, clear.data());
        if (name == 0)
            return nullptr;
        return std::make_unique<GlTexture>(token_, name, width, height, false);
    }

    bool beginTarget(Texture& target, std::uint32_t clearArgb) override {
        auto* gl = dynamic_cast<GlTexture*>(&target);
        if (!gl || gl->token != token_ || inTarget_)
            return false;
        flush();
        // Never sample the texture being drawn into.
        if (applied_.texture == gl->name) {
            glBindTexture(GL_TEXTURE_2D, 0);
            applied_.texture = 0;
        }
        if (!targetFbo_)
            glGenFramebuffers(1, &targetFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->name, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            restoreTarget();
            return false;
        }
        inTarget_ = true;
        // Screen row 0 at GL's y = 0, as in the off-screen buffer: texture row 0, the top.
        if (clipControl_)
            glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glViewport(0, 0, gl->w, gl->h);
        glDisable(GL_SCISSOR_TEST);
        glUniform2f(uTarget_, static_cast<float>(gl->w), static_cast<float>(gl->h));
        glClearColor(((clearArgb >> 16) & 0xFF) / 255.0f, ((clearArgb >> 8) & 0xFF) / 255.0f,
                     (clearArgb & 0xFF) / 255.0f, ((clearArgb >> 24) & 0xFF) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }

    void endTarget() override {
        if (!inTarget_)
            return;
        flush();
        inTarget_ = false;
        restoreTarget();
    }

    std::unique_ptr<Font> createFont(const std::string& face, int pixelHeight) override {
        if (pixelHeight <= 0 || !fonts_ || !fonts_->ready())
            return nullptr;
        FontFileRef ref;
        if (!fonts_->find(face, ref))
            return nullptr;
        FT_Face ftFace = fonts_->openFace(ref);
        if (!ftFace)
            return nullptr;
        if (FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
            FontLibrary::closeFace(ftFace);
            return nullptr;
        }
        auto font = std::make_unique<GlFont>(token_, fonts_, ftFace, pixelHeight);
        // The line's cell is the font's Windows ascent and descent when it has them.
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && ftFace->units_per_EM > 0 && os2->usWinAscent > 0) {
            double scale = static_cast<double>(pixelHeight) / ftFace->units_per_EM;
            font->ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
            font->descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
        } else {
            font->ascent = static_cast<int>((ftFace->size->metrics.ascender + 63) >> 6);
            font->descent = static_cast<int>((-ftFace->size->metrics.descender + 63) >> 6);
        }
        // Rows of about sixteen glyphs, as many rows as the glyphs drawn so far need: a font
        // shows a few dozen glyphs, and clearing an atlas for all 256 up front cost more than
        // the rest of the start-up's text together.
        const int cell = font->ascent + font->descent + 2;
        const int largest = std::min(4096, maxTextureSize_);
        int width = 256;
        while (width < 16 * cell && width < largest)
            width *= 2;
        int height = 32;
        while (height < cell + 2 && height < largest)
            height *= 2;
        font->atlas = makeAtlas(width, height);
        if (!font->atlas)
            return nullptr;
        font->atlasWidth = width;
        font->atlasHeight = height;
        return font;
    }

    void drawText(const Font& font, int left, int top, std::uint32_t colour, const char* text,
                  std::uint32_t flags) override {
        auto* f = const_cast<GlFont*>(dynamic_cast<const GlFont*>(&font));
        if (!f || f->token != token_ || !text || discarded_)
            return;
        int width = 0;
        for (const char* p = text; *p; ++p)
            width += glyph(*f, static_cast<unsigned char>(*p)).advance;
        // The layout of a single line on an empty rectangle at (left, top), never clipped.
        int x = left;
        int y = top;
        if (flags & kTextCenter)
            x = left + (0 - width) / 2;
        if (flags & kTextVCenter)
            y = top + (0 - (f->ascent + f->descent)) / 2;
        int baseline = y + f->ascent;
        const float invW = 1.0f / static_cast<float>(f->atlasWidth);
        const float invH = 1.0f / static_cast<float>(f->atlasHeight);
        textVertices_.clear();
        for (const char* p = text; *p; ++p) {
            const Glyph& g = f->glyphs[static_cast<unsigned char>(*p)];
            if (g.width > 0 && g.height > 0) {
                float x0 = static_cast<float>(x + g.left);
                float y0 = static_cast<float>(baseline - g.top);
                float x1 = x0 + g.width;
                float y1 = y0 + g.height;
                float u0 = g.atlasX * invW;
                float v0 = g.atlasY * invH;
                float u1 = (g.atlasX + g.width) * invW;
                float v1 = (g.atlasY + g.height) * invH;
                Vertex a{x0, y0, 0.5f, 1.0f, colour, u0, v0};
                Vertex b{x1, y0, 0.5f, 1.0f, colour, u1, v0};
                Vertex c{x1, y1, 0.5f, 1.0f, colour, u1, v1};
                Vertex d{x0, y1, 0.5f, 1.0f, colour, u0, v1};
                textVertices_.insert(textVertices_.end(), {a, b, c, a, c, d});
            }
            x += g.advance;
        }
        if (textVertices_.empty())
            return;
        // Text draws with its own state and leaves the caller's as it was.
        GlState saved = requested_;
        requested_ = GlState{true,
                             BlendFactor::SrcAlpha,
                             BlendFactor::InvSrcAlpha,
                             Filter::Point,
                             Filter::Point,
                             AddressMode::Clamp,
                             AddressMode::Clamp,
                             f->atlas,
                             false,
                             f->atlasWidth,
                             f->atlasHeight};
        draw(Primitive::TriangleList, static_cast<int>(textVertices_.size() / 3), textVertices_.data());
        requested_ = saved;
    }

    // --- extras ---------------------------------------------------------------------------------

    bool readPixels(std::vector<std::uint32_t>& argb) override {
        flush();
        const auto w = static_cast<std::size_t>(backWidth_);
        argb.resize(w * backHeight_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
        glReadPixels(0, 0, backWidth_, backHeight_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
        const bool ok = glGetError() == GL_NO_ERROR;
        if (direct_) {
            // The window's rows come bottom first.
            for (int top = 0, bottom = backHeight_ - 1; top < bottom; ++top, --bottom)
                std::swap_ranges(argb.begin() + top * w, argb.begin() + (top + 1) * w,
                                 argb.begin() + bottom * w);
        }
        return ok;
    }

    void setVsync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }
    int backBufferWidth() const override { return backWidth_; }
    int backBufferHeight() const override { return backHeight_; }
    std::uint64_t glDrawCalls() const override { return drawCalls_; }

    void setTuning(const Tuning& tuning) override {
        flush();
        tuning_ = tuning;
        std::string ignored;
        selectTarget(true, ignored);
    }
    bool drawingToWindow() const override { return direct_; }

    void beginPixelCount() override {
        flush();
        if (!query_)
            glGenQueries(1, &query_);
        glBeginQuery(GL_SAMPLES_PASSED, query_);
    }
    std::uint64_t endPixelCount() override {
        flush();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &samples);
        return samples;
    }
    void finish() override {
        flush();
        glFinish();
    }

    // A texture or font atlas is going away: draw what still uses it, then drop the name.
    void forget(GLuint name) {
        if (!pending_.empty() && batchState_.texture == name)
            flush();
        auto untextured = [](GlState& state) {
            state.texture = 0;
            state.textureOpaque = true;
            state.textureWidth = 0;
            state.textureHeight = 0;
        };
        if (requested_.texture == name)
            untextured(requested_);
        if (batchState_.texture == name)
            untextured(batchState_);
        glDeleteTextures(1, &name);  // also unbinds it
        if (applied_.texture == name) {
            applied_.texture = 0;
            glUniform1i(uTextured_, 0);
        }
    }

  private:
    bool makeBackBuffer(const PresentParameters& params, std::string& error) {
        int w = params.backBufferWidth > 0 ? params.backBufferWidth : window_.width();
        int h = params.backBufferHeight > 0 ? params.backBufferHeight : window_.height();
        if (w <= 0 || h <= 0) {
            error = "invalid back buffer size";
            return false;
        }
        backWidth_ = w;
        backHeight_ = h;
        format_ = params.format;
        if (!selectTarget(true, error))
            return false;
        setViewport(viewport_[0], viewport_[1], viewport_[2] > 0 ? viewport_[2] : w,
                    viewport_[3] > 0 ? viewport_[3] : h);
        return true;
    }

    // Frames are drawn straight into the window when it shows the back buffer pixel for pixel;
    // otherwise (a window of another size, or a 16-bit back buffer) into an off-screen buffer
    // that present() scales, converts and copies into the window.
    bool selectTarget(bool force, std::string& error) {
        int dw = 0;
        int dh = 0;
        window_.drawableSize(dw, dh);
        const bool windowFits =
            clipControl_ && format_ != BufferFormat::R5G6B5 && dw == backWidth_ && dh == backHeight_;
        bool direct = windowFits && tuning_.drawToWindow;
        if (!force && direct == direct_)
            return true;
        flush();
        if (!direct && !makeOffscreenBuffer(error)) {
            if (!windowFits)
                return false;
            error.clear();  // the window can still take the frame unscaled
            direct = true;
        }
        direct_ = direct;
        glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : fbo_);
        glViewport(0, 0, backWidth_, backHeight_);
        // Screen row 0 at GL's y = 0 in the off-screen buffer, so GL's fill rule includes top and
        // left edges as the classic rasteriser does, and present() flips the buffer the right way
        // up. The window takes row 0 at its top through the upper-left clip origin, which keeps
        // the same fill rule.
        if (clipControl_)
            glClipControl(direct ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glUniform2f(uTarget_, static_cast<float>(backWidth_), static_cast<float>(backHeight_));
        applyScissor();
        return true;
    }

    bool makeOffscreenBuffer(std::string& error) {
        if (fbo_ && fboWidth_ == backWidth_ && fboHeight_ == backHeight_ && fboFormat_ == format_)
            return true;
        if (!fbo_)
            glGenFramebuffers(1, &fbo_);
        if (!colour_)
            glGenRenderbuffers(1, &colour_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        // A 16-bit back buffer when asked for one, as fullscreen does; otherwise 8 bits per colour
        // and, like the desktop's format and the window, no alpha.
        GLenum internal = format_ == BufferFormat::R5G6B5 ? GL_RGB565 : GL_RGB8;
        glRenderbufferStorage(GL_RENDERBUFFER, internal, backWidth_, backHeight_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE && internal != GL_RGBA8) {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, backWidth_, backHeight_);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "cannot create the back buffer";
            fboWidth_ = 0;
            return false;
        }
        fboWidth_ = backWidth_;
        fboHeight_ = backHeight_;
        fboFormat_ = format_;
        return true;
    }

    // Back to the frame's own target after drawing into a texture.
    void restoreTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
        if (clipControl_)
            glClipControl(direct_ ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glViewport(0, 0, backWidth_, backHeight_);
        glUniform2f(uTarget_, static_cast<float>(backWidth_), static_cast<float>(backHeight_));
        applyScissor();
    }

    // Draws and clears stay inside the viewport; coordinates remain back-buffer pixels.
    void applyScissor() {
        const int w = std::max(viewport_[2], 0);
        const int h = std::max(viewport_[3], 0);
        const int y = direct_ ? backHeight_ - viewport_[1] - h : viewport_[1];
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport_[0], y, w, h);
    }

    GLuint makeTexture(int w, int h, const std::uint32_t* argb) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
        bool ok = glGetError() == GL_NO_ERROR;
        glBindTexture(GL_TEXTURE_2D, applied_.texture);
        if (!ok) {
            glDeleteTextures(1, &name);
            return 0;
        }
        return name;
    }

    const Glyph& glyph(GlFont& f, unsigned char c) {
        Glyph& g = f.glyphs[c];
        if (g.loaded)
            return g;
        g.loaded = true;
        if (!renderGlyph(f, c))
            return g;
        FT_GlyphSlot slot = f.face->glyph;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        int w = static_cast<int>(bm.width);
        int h = static_cast<int>(bm.rows);
        if (w <= 0 || h <= 0)
            return g;
        if (f.penX + w + 1 > f.atlasWidth) {
            f.penX = 1;
            f.penY += f.rowHeight + 1;
            f.rowHeight = 0;
        }
        if (w + 2 > f.atlasWidth)
            return g;  // no room: advance only
        bool grew = false;
        while (f.penY + h + 1 > f.atlasHeight) {
            if (!growAtlas(f))
                return g;
            grew = true;
        }
        // Growing rendered the other glyphs into the face's one slot: this one again.
        if (grew && !renderGlyph(f, c))
            return g;
        if (!glyphToArgb(bm, glyphPixels_))
            return g;  // a pixel mode with no conversion: advance only
        flushIfUsing(f.atlas);
        glBindTexture(GL_TEXTURE_2D, f.atlas);
        glTexSubImage2D(GL_TEXTURE_2D, 0, f.penX, f.penY, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        glyphPixels_.data());
        glBindTexture(GL_TEXTURE_2D, applied_.texture);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = w;
        g.height = h;
        g.atlasX = f.penX;
        g.atlasY = f.penY;
        f.penX += w + 1;
        f.rowHeight = std::max(f.rowHeight, h);
        return g;
    }

    // The glyph of text byte `c` into the face's glyph slot, rendered.
    static bool renderGlyph(GlFont& f, unsigned char c) {
        const FT_UInt index = FT_Get_Char_Index(f.face, codePoint(c));
        return FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0;
    }

    // A cleared atlas, so that nothing but glyphs ever shows from it.
    GLuint makeAtlas(int w, int h) {
        std::vector<std::uint32_t> clear(static_cast<std::size_t>(w) * h, 0u);
        return makeTexture(w, h, clear.data());
    }

    // Twice the rows: a new atlas with every glyph drawn so far in its old place. Glyphs are
    // rendered again rather than kept, since a font holds few and grows rarely.
    bool growAtlas(GlFont& f) {
        const int height = f.atlasHeight * 2;
        if (height > std::min(4096, maxTextureSize_))
            return false;
        GLuint bigger = makeAtlas(f.atlasWidth, height);
        if (!bigger)
            return false;
        glBindTexture(GL_TEXTURE_2D, bigger);
        for (std::size_t c = 0; c < f.glyphs.size(); ++c) {
            const Glyph& g = f.glyphs[c];
            if (g.width <= 0 || g.height <= 0)
                continue;
            if (!renderGlyph(f, static_cast<unsigned char>(c)) ||
                !glyphToArgb(f.face->glyph->bitmap, glyphPixels_))
                continue;
            glTexSubImage2D(GL_TEXTURE_2D, 0, g.atlasX, g.atlasY, g.width, g.height, GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, glyphPixels_.data());
        }
        glBindTexture(GL_TEXTURE_2D, applied_.texture);
        forget(f.atlas);  // draws still pending with the old atlas go out first
        f.atlas = bigger;
        f.atlasHeight = height;
        return true;
    }

    void flushIfUsing(GLuint texture) {
        if (!pending_.empty() && batchState_.texture == texture)
            flush();
    }

    void flush() {
        if (pending_.empty())
            return;
        GlState effective = batchState_;
        if (batchOpaque_ && tuning_.skipOpaqueBlending)
            effective.blend = false;
        applyState(effective, false);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pending_.size() * sizeof(Vertex)),
                     pending_.data(), GL_STREAM_DRAW);
        GLenum mode = batchKind_ == BatchKind::Points  ? GL_POINTS
                      : batchKind_ == BatchKind::Lines ? GL_LINES
                                                       : GL_TRIANGLES;
        glDrawArrays(mode, 0, static_cast<GLsizei>(pending_.size()));
        ++drawCalls_;
        pending_.clear();
    }

    void applyState(const GlState& s, bool force) {
        if (force || s.blend != applied_.blend)
            s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        if (force || s.src != applied_.src || s.dst != applied_.dst)
            glBlendFunc(glBlend(s.src), glBlend(s.dst));
        if (force || s.mag != applied_.mag)
            glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, glFilter(s.mag));
        if (force || s.min != applied_.min)
            glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, glFilter(s.min));
        if (force || s.u != applied_.u)
            glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, glAddress(s.u));
        if (force || s.v != applied_.v)
            glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, glAddress(s.v));
        if (force || s.texture != applied_.texture) {
            glBindTexture(GL_TEXTURE_2D, s.texture);
            glUniform1i(uTextured_, s.texture != 0);
        }
        applied_ = s;
    }

    SdlWindow& window_;
    SDL_GLContext context_;
    std::shared_ptr<FontLibrary> fonts_;
    std::shared_ptr<ContextToken> token_;

    bool discarded_ = false;  // draws and texts dropped unseen
    GLuint program_ = 0;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint sampler_ = 0;
    GLuint fbo_ = 0;
    GLuint targetFbo_ = 0;  // draws into a texture (beginTarget)
    bool inTarget_ = false;
    GLuint colour_ = 0;
    GLuint query_ = 0;
    int fboWidth_ = 0;
    int fboHeight_ = 0;
    BufferFormat fboFormat_ = BufferFormat::Desktop;
    bool direct_ = false;
    bool clipControl_ = false;
    Tuning tuning_;
    GLint uTarget_ = -1;
    GLint uTextured_ = -1;
    GLint maxTextureSize_ = 0;

    int backWidth_ = 0;
    int backHeight_ = 0;
    BufferFormat format_ = BufferFormat::Desktop;
    std::array<int, 4> viewport_ = {0, 0, 0, 0};
    bool lost_ = false;

    GlState requested_;
    GlState batchState_;
    GlState applied_;
    BatchKind batchKind_ = BatchKind::Triangles;
    bool batchOpaque_ = false;
    std::vector<Vertex> pending_;
    std::vector<Vertex> textVertices_;
    std::vector<std::uint32_t> glyphPixels_;
    std::uint64_t drawCalls_ = 0;
};

void forgetTexture(const std::shared_ptr<ContextToken>& token, GLuint name) {
    if (token && token->device)
        token->device->forget(name);
}

}  // namespace

GlGraphicsSystem::GlGraphicsSystem() : fonts_(std::make_shared<FontLibrary>()) {}

GlGraphicsSystem::~GlGraphicsSystem() = default;

bool GlGraphicsSystem::desktopMode(int& width, int& height) {
    std::string error;
    SDL_DisplayMode mode;
    if (!ensureVideo(error) || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}

std::unique_ptr<DrawDevice> GlGraphicsSystem::createDevice(Window& window, const PresentParameters& params,
                                                           int viewportWidth, int viewportHeight) {
    return createGlDevice(window, params, viewportWidth, viewportHeight);
}

std::unique_ptr<GlDevice> GlGraphicsSystem::createGlDevice(Window& window, const PresentParameters& params,
                                                           int viewportWidth, int viewportHeight) {
    error_.clear();
    auto* sdlWindow = dynamic_cast<SdlWindow*>(&window);
    if (!sdlWindow) {
        error_ = "the drawing device needs an SDL window";
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow->handle());
    if (!context) {
        error_ = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(sdlWindow->handle(), context);
    if (epoxy_gl_version() < 33) {
        error_ = "OpenGL 3.3 is not available (found " + std::to_string(epoxy_gl_version()) + ")";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    auto device = std::make_unique<GlDeviceImpl>(*sdlWindow, context, fonts_);
    if (!device->init(params, viewportWidth, viewportHeight, error_))
        return nullptr;
    return device;
}

bool GlGraphicsSystem::addFontFile(const std::string& path) {
    return fonts_->addFile(path);
}
bool GlGraphicsSystem::removeFontFile(const std::string& path) {
    return fonts_->removeFile(path);
}

}  // namespace platform
