#pragma once

#include <cstdint>

namespace vm {

// One window or thread message, shaped after the Win32 messages the engine's
// window procedure was designed around. The message pump makes them from SDL
// events; tests and input scripts build them directly.
//
//   Message::keyDown(VirtualKeys::Right)     // a press (or an auto-repeat)
//   Message::size(Message::Minimised)
struct Message {
    enum Kind : int32_t {
        None,
        KeyDown,        // keyCode: virtual-key code
        KeyUp,
        SysKeyDown,     // Alt combinations and F10: never dispatched to receivers
        SysKeyUp,
        Char,           // code: Unicode code point
        Size,           // code: Restored, Minimised or Resized
        Close,          // the user asked the window to close
        Destroy,        // the window is being destroyed
        Quit,           // thread message, code: exit code
        MouseMove,      // x, y: client pixels; buttons: MK_* bits
        LeftButtonDown,
        LeftButtonUp,
        Touch,          // code: contact id; x, y: client pixels; touchPhase
        AudioNotify,    // thread message, code: id chosen by the audio engine
    };
    // Resized: the client area changed size (start-up sizing, a zoom or a
    // fullscreen switch); x, y: the new size in pixels.
    enum SizeKind : int32_t { Restored = 0, Minimised = 1, Resized = 2 };
    enum TouchPhase : int32_t { TouchDown = 1, TouchMove = 2, TouchUp = 4 };
    // Mouse button state bits, as in the wParam of Win32 mouse messages.
    enum : int32_t { MkLButton = 0x01, MkRButton = 0x02, MkShift = 0x04, MkControl = 0x08, MkMButton = 0x10 };

    Kind kind = None;
    // SDL window id the message is for; 0 addresses the program's window.
    uint32_t windowId = 0;
    int32_t keyCode = 0;
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t buttons = 0;
    int32_t touchPhase = 0;
    // A mouse message that the system synthesised from a touch contact.
    bool fromTouch = false;
    // A key message sent again because the key is still held.
    bool repeat = false;

    static Message keyDown(int32_t key) { return make(KeyDown, key); }
    static Message keyUp(int32_t key) { return make(KeyUp, key); }
    // A key pressed or let go with Alt held.
    static Message sysKeyDown(int32_t key) { return make(SysKeyDown, key); }
    static Message sysKeyUp(int32_t key) { return make(SysKeyUp, key); }
    static Message character(int32_t codePoint) { return make(Char, 0, codePoint); }
    static Message size(SizeKind kind) { return make(Size, 0, kind); }
    static Message close() { return make(Close); }
    static Message quit(int32_t exitCode) { return make(Quit, 0, exitCode); }
    static Message audioNotify(int32_t id) { return make(AudioNotify, 0, id); }
    static Message mouse(Kind kind, int32_t x, int32_t y, int32_t buttons) {
        Message m = make(kind);
        m.x = x;
        m.y = y;
        m.buttons = buttons;
        return m;
    }

    // Thread messages are not addressed to a window.
    bool isThreadMessage() const { return kind == Quit || kind == AudioNotify; }

private:
    static Message make(Kind kind, int32_t key = 0, int32_t code = 0) {
        Message m;
        m.kind = kind;
        m.keyCode = key;
        m.code = code;
        return m;
    }
};

}  // namespace vm
