/*
 * Every DrawDevice call either does nothing or adds to one of four public counters, which a
 * benchmark reads after its run. Loaded images and fonts are small objects that only report a
 * size, so code that lays out sprites and text still gets plausible numbers.
 */
#pragma once
// Drawing device for benchmarks: takes every call, counts what it is given and keeps nothing,
// so a figure measured against it is the caller's own work.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DrawDevice.h"

namespace platform::testing {

class CountingDevice : public DrawDevice {
  public:
    // Size reported for every loaded image.
    int textureWidth = 64;
    // Both sizes are read at each load, so changing them affects only textures loaded afterwards.
    int textureHeight = 64;

    // One per draw call; primitives sums the counts passed and vertices the matching vertex
    // totals.
    long long draws = 0;
    long long primitives = 0;
    long long vertices = 0;
    long long texts = 0;

    DeviceState state() override { return DeviceState::Ok; }
    bool reset(const PresentParameters&) override { return true; }
    void setViewport(int, int, int, int) override {}
    void clear(std::uint32_t) override {}
    void beginScene() override {}
    void endScene() override {}
    bool present() override { return true; }
    void setAlphaBlend(bool) override {}
    void setBlend(BlendFactor, BlendFactor) override {}
    void setFilter(Filter, Filter) override {}
    void setAddressMode(AddressMode, AddressMode) override {}
    void setTexture(const Texture*) override {}
    void setDrawsDiscarded(bool) override {}
    void draw(Primitive type, int count, const Vertex*) override {
        ++draws;
        primitives += count;
        vertices += vertexCount(type, count);
    }
    // Path and colour key are ignored, so every load succeeds.
    std::unique_ptr<Texture> loadTexture(const std::string&, std::uint32_t) override {
        return std::make_unique<SizedTexture>(textureWidth, textureHeight);
    }
    // Only the height is kept; the face is never checked.
    std::unique_ptr<Font> createFont(const std::string&, int pixelHeight) override {
        return std::make_unique<SizedFont>(pixelHeight);
    }
    void drawText(const Font&, int, int, std::uint32_t, const char*, std::uint32_t) override { ++texts; }

  private:
    class SizedTexture : public Texture {
      public:
        SizedTexture(int w, int h) : w_(w), h_(h) {}
        int width() const override { return w_; }
        int height() const override { return h_; }

      private:
        int w_, h_;
    };
    class SizedFont : public Font {
      public:
        explicit SizedFont(int height) : height_(height) {}
        int pixelHeight() const override { return height_; }

      private:
        int height_;
    };
};

}  // namespace platform::testing
