/*
 * Translates an SDL key code into the matching Win32 virtual-key code. Contiguous SDL ranges
 * (letters, digits, function keys, keypad 1 to 9) map by their offset from the range start, and
 * the other keys go through one switch. That switch folds left/right pairs and the several enter
 * keys onto one code.
 */
#include "engine/platform/input/VirtualKeys.h"

#include <SDL.h>

namespace vm {

int32_t VirtualKeys::fromSdlKey(int32_t key) {
    // Letters: SDL reports lower-case keys, Win32 the upper-case codes.
    if (key >= SDLK_a && key <= SDLK_z) return A + (key - SDLK_a);
    // Each range maps by its offset, for example SDLK_c, two past SDLK_a, gives 67, and SDLK_5
    // gives Digit0 + 5 = 53.
    if (key >= SDLK_0 && key <= SDLK_9) return Digit0 + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return F1 + (key - SDLK_F1);
    // F13 continues after F12 at F1 + 12 = 124, so F24 lands on 135, the F24 code.
    if (key >= SDLK_F13 && key <= SDLK_F24) return F1 + 12 + (key - SDLK_F13);
    // Keypad 1 gives Numpad0 + 1 = 97 and keypad 9 gives 105; keypad 0 is handled in the switch.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return Numpad0 + 1 + (key - SDLK_KP_1);

    switch (key) {
    case SDLK_BACKSPACE: return Backspace;
    case SDLK_TAB: return Tab;
    // Both return keys and keypad enter all give Return.
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return Return;
    // Win32 reports either Shift or Control key as the generic code.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Control;
    // Left and right Alt likewise fold onto the generic Alt code.
    case SDLK_LALT:
    case SDLK_RALT: return Alt;
    case SDLK_PAUSE: return Pause;
    case SDLK_CAPSLOCK: return CapsLock;
    case SDLK_ESCAPE: return Escape;
    case SDLK_SPACE: return Space;
    case SDLK_PAGEUP: return PageUp;
    case SDLK_PAGEDOWN: return PageDown;
    case SDLK_END: return End;
    case SDLK_HOME: return Home;
    case SDLK_LEFT: return Left;
    case SDLK_UP: return Up;
    case SDLK_RIGHT: return Right;
    case SDLK_DOWN: return Down;
    case SDLK_PRINTSCREEN: return PrintScreen;
    case SDLK_INSERT: return Insert;
    case SDLK_DELETE: return Delete;
    case SDLK_LGUI: return LeftWindows;
    case SDLK_RGUI: return RightWindows;
    case SDLK_APPLICATION: return Apps;
    case SDLK_KP_0: return Numpad0;
    case SDLK_KP_MULTIPLY: return Multiply;
    case SDLK_KP_PLUS: return Add;
    case SDLK_KP_MINUS: return Subtract;
    case SDLK_KP_PERIOD: return Decimal;
    case SDLK_KP_DIVIDE: return Divide;
    case SDLK_NUMLOCKCLEAR: return NumLock;
    case SDLK_SCROLLLOCK: return ScrollLock;
    case SDLK_SEMICOLON: return OemSemicolon;
    case SDLK_EQUALS: return OemPlus;
    case SDLK_COMMA: return OemComma;
    case SDLK_MINUS: return OemMinus;
    case SDLK_PERIOD: return OemPeriod;
    case SDLK_SLASH: return OemSlash;
    case SDLK_BACKQUOTE: return OemBackquote;
    case SDLK_LEFTBRACKET: return OemOpenBracket;
    case SDLK_BACKSLASH: return OemBackslash;
    case SDLK_RIGHTBRACKET: return OemCloseBracket;
    case SDLK_QUOTE: return OemQuote;
    default: return 0;
    }
}

}  // namespace vm
