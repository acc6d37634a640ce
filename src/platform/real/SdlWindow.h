#pragma once
// The program's one SDL window with an OpenGL surface.
#include <memory>
#include <string>

#include "platform/Window.h"

struct SDL_Window;

namespace platform {

// Where a windowed window opens: at the screen's top-left corner (the game's), or where the
// desktop centres it (the editor's).
enum class WindowPlacement { TopLeft, Centred };

class SdlWindow : public Window {
  public:
    // Windowed: a fixed-size window whose client area is width x height. Fullscreen: the desktop's
    // mode; the device scales its width x height back buffer to fit. nullptr and `error` on failure.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height, bool fullscreen,
                                             std::string& error,
                                             WindowPlacement placement = WindowPlacement::Centred);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool pumpEvents() override;
    void requestQuit() override { quit_ = true; }
    bool focused() const override { return focused_; }
    bool minimised() const override { return minimised_; }
    bool fullscreen() const override { return fullscreen_; }

    // Shows the image file (PNG, BMP, TGA) as the window's icon; false if it cannot be read.
    bool setIcon(const std::string& imageFile);

    SDL_Window* handle() const { return window_; }
    // The configured size (the client area when windowed).
    int width() const { return width_; }
    int height() const { return height_; }
    // Size of the surface the window shows, in pixels.
    void drawableSize(int& w, int& h) const;
    // Wheel movement seen by pumpEvents since the last call, 120 per notch, away from the user positive.
    int takeWheel();

  private:
    SdlWindow(SDL_Window* window, int width, int height, bool fullscreen);

    SDL_Window* window_;
    int width_;
    int height_;
    bool fullscreen_;
    bool quit_ = false;
    bool focused_ = false;
    bool minimised_ = false;
    int wheel_ = 0;
};

}  // namespace platform
