#pragma once

#include <cstdint>

namespace vm {

// Win32 virtual-key codes, the key codes every key receiver sees, and the
// table that maps SDL key codes onto them.
//
//   int vk = VirtualKeys::fromSdlKey(SDLK_RIGHT);   // 39
namespace VirtualKeys {

enum : int32_t {
    Backspace = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Pause = 19,
    CapsLock = 20, Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
    Left = 37, Up = 38, Right = 39, Down = 40, PrintScreen = 44, Insert = 45, Delete = 46,
    Digit0 = 48, A = 65, Z = 90, LeftWindows = 91, RightWindows = 92, Apps = 93,
    Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111,
    F1 = 112, F2 = 113, F10 = 121, F12 = 123, F24 = 135, NumLock = 144, ScrollLock = 145,
    LeftShift = 160, RightShift = 161,
    OemSemicolon = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190,
    OemSlash = 191, OemBackquote = 192, OemOpenBracket = 219, OemBackslash = 220,
    OemCloseBracket = 221, OemQuote = 222,
};

// The virtual-key code of an SDL key code, or 0 for keys without one.
int32_t fromSdlKey(int32_t sdlKey);

}  // namespace VirtualKeys

}  // namespace vm
