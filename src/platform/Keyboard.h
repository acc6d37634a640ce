#pragma once
// Key state by Windows virtual-key code, readable at any time.
#include <cstdint>

namespace platform {

namespace vk {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as their ASCII codes.
constexpr int F1 = 0x70;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int LShift = 0xA0;
constexpr int RShift = 0xA1;
constexpr int LControl = 0xA2;
constexpr int RControl = 0xA3;
constexpr int Decimal = 0x6E;       // the keypad's point
constexpr int OemSemicolon = 0xBA;  // ';' and, with Shift, ':'
constexpr int OemMinus = 0xBD;
constexpr int OemPeriod = 0xBE;
}  // namespace vk

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // High bit (0x8000) set while the key is down, as the classic asynchronous key state reports.
    virtual std::int16_t keyState(int virtualKey) const = 0;
    bool isDown(int virtualKey) const { return keyState(virtualKey) < 0; }
};

}  // namespace platform
