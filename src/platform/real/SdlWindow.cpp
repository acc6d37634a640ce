/*
 * Creates an SDL window set up for an OpenGL 3.3 core, double-buffered context with no depth or
 * stencil buffer. It tracks what the event queue reports: quit requests, focus, minimisation and
 * wheel movement. After construction these flags change only in pumpEvents(), so the focus and
 * wheel values the mouse reads are as fresh as the last pump. The SDL window is owned by the
 * object and destroyed with it.
 */
#include "platform/real/SdlWindow.h"

#include <SDL.h>

#include "platform/real/ImageFile.h"
#include "platform/real/SdlVideo.h"

namespace platform {

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int width, int height, bool fullscreen,
                                             std::string& error, WindowPlacement placement) {
    // The size is checked before the display is opened, so a bad size fails without touching SDL.
    if (width <= 0 || height <= 0) {
        error = "invalid window size " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    if (!ensureVideo(error))
        return nullptr;
    // The drawing device asks for OpenGL 3.3 core; the attributes must be set before the window exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    // TopLeft puts the window at 0,0. Every other placement centres it.
    int x = placement == WindowPlacement::TopLeft ? 0 : SDL_WINDOWPOS_CENTERED;
    int y = placement == WindowPlacement::TopLeft ? 0 : SDL_WINDOWPOS_CENTERED;
    int w = width;
    int h = height;
    SDL_DisplayMode desktop;
    // If the desktop mode cannot be read, fullscreen keeps the requested size and relies on the
    // switch below alone.
    if (fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        // Already desktop-sized and borderless before the switch, so the window covers the screen
        // even where no window manager carries out the fullscreen request (a bare X server).
        flags |= SDL_WINDOW_BORDERLESS;
        x = 0;
        y = 0;
        w = desktop.w;
        h = desktop.h;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (!window) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    if (fullscreen && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error = std::string("cannot switch to fullscreen: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The requested size is stored, not the desktop size used for a fullscreen window.
    // drawableSize() reports the actual pixels.
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, width, height, fullscreen));
}

SdlWindow::SdlWindow(SDL_Window* window, int width, int height, bool fullscreen)
    : window_(window), width_(width), height_(height), fullscreen_(fullscreen) {
    // Focus and minimised state are read once here, because pumpEvents() never saw the events from
    // before construction.
    Uint32 flags = SDL_GetWindowFlags(window_);
    focused_ = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    minimised_ = (flags & SDL_WINDOW_MINIMIZED) != 0;
}

SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(window_);
}

bool SdlWindow::pumpEvents() {
    SDL_Event event;
    // Every queued event is drained. The queue serves the whole process, so window events are
    // filtered by this window's ID below.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:  // close box, or SIGINT / SIGTERM
                quit_ = true;
                break;
            case SDL_MOUSEWHEEL:
                // Flipped wheels are negated so that a positive total always means the same
                // physical direction. Each step counts 120, so y = 2 adds 240.
                wheel_ +=
                    (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.windowID != SDL_GetWindowID(window_))
                    break;
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        quit_ = true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    // quit_ is never cleared, so once it is set every later pump returns false.
    return !quit_;
}

bool SdlWindow::setIcon(const std::string& imageFile) {
    ImageData image;
    // Colour key 0 keys nothing, so the icon keeps the file's own alpha.
    if (!readImageFile(imageFile, 0, image) || image.width <= 0)
        return false;
    // The surface borrows image's pixels without copying them, so image must outlive it. Each row
    // is width * 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height,
                                                              32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    SDL_SetWindowIcon(window_, surface);  // copies the pixels
    SDL_FreeSurface(surface);
    return true;
}

void SdlWindow::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

int SdlWindow::takeWheel() {
    // Returns the total since the last take and resets it, so each wheel step is reported once.
    int w = wheel_;
    wheel_ = 0;
    return w;
}

}  // namespace platform
