/*
 * Reads the first attached SDL game controller into a PadState at each poll and sends rumble to
 * it. When that controller is detached, the next one is opened. When the test-pad environment
 * variable names a file, the constructor attaches an in-process virtual joystick and opens the
 * file non-blocking. Each poll first drains the file, applies every complete line to the virtual
 * joystick and only then updates SDL, so fed values show in that same poll. The controller, the
 * virtual joystick and the feed descriptor are owned here and released in the destructor.
 */
#include "platform/real/SdlGamepad.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// Every type not listed, unknown ones included, is reported as Xbox.
PadFamily familyOf(SDL_GameController* c) {
    switch (SDL_GameControllerGetType(c)) {
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5:
            return PadFamily::PlayStation;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
            return PadFamily::Nintendo;
        default:
            return PadFamily::Xbox;
    }
}

// This is the virtual pad's rumble callback. Returning 0 reports success to SDL, so rumble() goes
// through as it would on a real pad.
int testRumble(void*, Uint16 low, Uint16 high) {
    std::fprintf(stderr, "test pad: rumble %u %u\n", static_cast<unsigned>(low), static_cast<unsigned>(high));
    return 0;
}

}  // namespace

SdlGamepads::SdlGamepads() {
    const char* feed = std::getenv("VELMORA_TEST_PAD");
    if (feed && *feed) {
        // The test's window may not hold the focus on a bare X server.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    // ready_ gates poll(), and the destructor quits only a subsystem this object started.
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (ready_ && feed && *feed)
        openFeed(feed);
}

SdlGamepads::~SdlGamepads() {
    if (controller_)
        SDL_GameControllerClose(controller_);
    // The controller, which may be open on the virtual joystick itself, is closed before the
    // virtual device is detached.
    detachVirtual();
    if (feedFd_ >= 0)
        ::close(feedFd_);
    if (ready_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::openFeed(const char* path) {
    // The virtual pad is attached even if the file then fails to open, so a pad still appears
    // connected.
    attachVirtual();
    // Non-blocking, so readFeed never stalls a poll when the writer has nothing new.
    feedFd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (feedFd_ < 0)
        std::fprintf(stderr, "test pad: cannot open %s\n", path);
}

void SdlGamepads::attachVirtual() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit per axis and per button marks every one as present.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Velmora test pad";
    desc.Rumble = testRumble;
    // The returned device index is opened to get the handle that axis and button values are set
    // on.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        std::fprintf(stderr, "test pad: cannot attach a virtual joystick: %s\n", SDL_GetError());
        return;
    }
    virtual_ = SDL_JoystickOpen(index);
    // At rest the triggers read their lowest raw value (released).
    if (virtual_) {
        SDL_JoystickSetVirtualAxis(virtual_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(virtual_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
}

void SdlGamepads::detachVirtual() {
    if (!virtual_)
        return;
    // The instance ID is read before closing. Detaching needs a device index, which is found by
    // matching this ID among the current devices.
    const SDL_JoystickID id = SDL_JoystickInstanceID(virtual_);
    SDL_JoystickClose(virtual_);
    virtual_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
    }
}

// Reads until read() returns 0 or fails, as it does when nothing is waiting, then applies each
// complete line. A trailing partial line stays in feedPending_ for the next poll.
void SdlGamepads::readFeed() {
    if (feedFd_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(feedFd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        feedPending_.append(buffer, static_cast<std::size_t>(n));
        // Pending text over 1 MiB (1 << 20) is thrown away.
        if (feedPending_.size() > 1 << 20)
            feedPending_.clear();  // not a feed the test would write
    }
    std::size_t start = 0;
    // For example, with "button a 1\naxis le" pending, the first line is applied, start becomes
    // 11, and "axis le" is kept.
    for (std::size_t nl; (nl = feedPending_.find('\n', start)) != std::string::npos; start = nl + 1)
        applyFeedLine(feedPending_.substr(start, nl - start));
    feedPending_.erase(0, start);
}

void SdlGamepads::applyFeedLine(const std::string& line) {
    std::istringstream in(line);
    std::string kind, name;
    double value = 0.0;
    // Lines with fewer than two words, empty ones included, are ignored.
    if (!(in >> kind >> name))
        return;
    if (kind == "device") {
        // Unplugging and plugging the test pad in again, as a player does with a real one.
        if (name == "unplug")
            detachVirtual();
        else if (name == "plug" && !virtual_) {
            attachVirtual();
        }
        return;
    }
    // Button and axis lines are dropped while the pad is unplugged, or when the third field is not
    // a number.
    if (!virtual_ || !(in >> value))
        return;
    if (kind == "button") {
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
        // Unknown button names are ignored. Any nonzero value presses the button.
        if (b != SDL_CONTROLLER_BUTTON_INVALID)
            SDL_JoystickSetVirtualButton(virtual_, b, value != 0.0 ? SDL_PRESSED : SDL_RELEASED);
    } else if (kind == "axis") {
        const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
        if (a == SDL_CONTROLLER_AXIS_INVALID)
            return;
        // Triggers use the whole raw range (released at the lowest), sticks centre at 0.
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // For example, a trigger at 0.5 gives -32768 + 32767.5 = -0.5, which the cast truncates to
        // 0. A stick at -0.75 gives -24575.25, which becomes -24575.
        double raw = trigger ? -32768.0 + value * 65535.0 : value * 32767.0;
        // Clamped so that out-of-range values such as 2 still fit in Sint16.
        raw = raw < -32768.0 ? -32768.0 : raw > 32767.0 ? 32767.0 : raw;
        SDL_JoystickSetVirtualAxis(virtual_, a, static_cast<Sint16>(raw));
    }
}

PadState SdlGamepads::poll() {
    PadState state;
    if (!ready_)
        return state;
    readFeed();
    // Refreshes controller state, including values just fed to the virtual joystick.
    SDL_GameControllerUpdate();
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    if (!controller_) {
        // Opens the lowest-index device that SDL maps as a game controller. Joysticks without a
        // mapping are passed over.
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
            if (SDL_IsGameController(i))
                controller_ = SDL_GameControllerOpen(i);
        }
        if (!controller_)
            return state;
        // A freshly opened controller is updated once more so that this poll already reports its
        // values.
        SDL_GameControllerUpdate();
    }
    state.connected = true;
    state.family = familyOf(controller_);
    // Axis and button indices go to SDL unchanged, so PadState follows SDL's order.
    for (int a = 0; a < kPadAxisCount; ++a) {
        const Sint16 raw = SDL_GameControllerGetAxis(controller_, static_cast<SDL_GameControllerAxis>(a));
        // The two halves are scaled separately so both ends land exactly: -32768 gives -1 and
        // 32767 gives 1.
        state.axes[a] = raw < 0 ? raw / 32768.0f : raw / 32767.0f;
    }
    for (int b = 0; b < kPadButtonCount; ++b)
        state.buttons[b] =
            SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)) != 0;
    return state;
}

void SdlGamepads::rumble(float strength, int milliseconds) {
    if (!controller_)
        return;
    // Strength is clamped to 0..1 and scaled. For example, 0.5 gives 32767.5, truncated to 32767.
    // Both motors get the same level.
    const auto level = static_cast<Uint16>(strength <= 0.0f   ? 0
                                           : strength >= 1.0f ? 0xFFFF
                                                              : strength * 0xFFFF);
    SDL_GameControllerRumble(controller_, level, level, static_cast<Uint32>(milliseconds));
}

}  // namespace platform
