/*
 * Turns SDL events into Messages on a deque and hands them out one at a time, with messages posted
 * by the program sharing the same deque. poll reads SDL only while the deque is empty, so earlier
 * translations and posted messages always come first; held gamepad buttons are turned into repeats
 * only when nothing else is waiting. dispatch sends audio notifications to the installed handler
 * or the audio device, records key state, and then calls the routed window procedure. One instance
 * is made on first use by shared() and freed by destroyShared().
 */
#include "engine/platform/MessagePump.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/Utf8.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/input/VirtualKeys.h"

namespace vm {

namespace {

// Null before the first shared() call and again after destroyShared(); exists() reports which.
MessagePump* sharedPump = nullptr;

// Buttons other than left, right and middle give 0, so they leave mouseButtons_ unchanged on press
// and release.
int32_t mouseButtonBit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return Message::MkLButton;
    case SDL_BUTTON_RIGHT: return Message::MkRButton;
    case SDL_BUTTON_MIDDLE: return Message::MkMButton;
    default: return 0;
    }
}

// Read from SDL when the event is translated; either the left or the right key sets the flag.
int32_t modifierBits() {
    SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_SHIFT) ? Message::MkShift : 0) | ((mod & KMOD_CTRL) ? Message::MkControl : 0);
}

}  // namespace

MessagePump& MessagePump::shared() {
    if (!sharedPump) sharedPump = new MessagePump();
    return *sharedPump;
}

bool MessagePump::exists() { return sharedPump != nullptr; }

void MessagePump::destroyShared() {
    delete sharedPump;
    sharedPump = nullptr;
}

// If the events subsystem fails, sdlEvents_ stays false and controllers are not started; poll then
// returns only posted messages and gamepad repeats.
MessagePump::MessagePump() {
    // Closing the window must only ask the program to end (one Close
    // message), not also queue a quit request of SDL's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL turns SIGINT and SIGTERM into SDL_QUIT, which arrives as Close.
    sdlEvents_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    // Controllers already plugged in are announced as added by the first poll.
    controllers_ = sdlEvents_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Controllers are closed before their subsystems are quit, events last; the messages closeAll
// produces are dropped with the local deque.
MessagePump::~MessagePump() {
    std::deque<Message> released;
    gamepads_.closeAll(released);
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdlEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool MessagePump::poll(Message& out) {
    SDL_Event event;
    while (queue_.empty() && sdlEvents_ && SDL_PollEvent(&event)) translate(event);
    // Repeats are timed with the shared clock's counter and frequency.
    if (queue_.empty()) {
        const Clock& clock = Clock::shared();
        gamepads_.addRepeats(queue_, clock.counter(), clock.frequency());
    }
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void MessagePump::post(const Message& message) { queue_.push_back(message); }

void MessagePump::dispatch(const Message& message) {
    // Audio notifications are checked before the thread-message test, so they always reach a
    // receiver.
    if (message.kind == Message::AudioNotify) {
        // Copied so that a handler may replace itself.
        AudioNotifyHandler handler = audioNotifyHandler_;
        if (handler) {
            handler(message.code);
        } else {
            AudioDevice::notify(message.code);
        }
        return;
    }
    // Any other thread message, a quit included, stops here without touching key state.
    if (message.isThreadMessage()) return;
    // Key state is updated before routing, so it follows every dispatched key message even when no
    // procedure is set or the message belongs to another window.
    trackKey(message);
    if (!windowProcedure_) return;
    // Window id 0 on either side matches anything: with routed id 3, messages for window 3 or 0
    // pass and those for window 5 are dropped.
    if (message.windowId != 0 && routedWindowId_ != 0 && message.windowId != routedWindowId_) return;
    // Copied: the view stops routing while it handles its own destruction.
    WindowProcedure procedure = windowProcedure_;
    procedure(message);
}

bool MessagePump::waitForMessage(int timeoutMilliseconds) {
    if (!queue_.empty()) return true;
    if (!sdlEvents_) return false;
    // A negative timeout becomes 0, a check without waiting; with a null event SDL leaves the
    // event queued, and the next poll translates it.
    return SDL_WaitEventTimeout(nullptr, timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds) == 1;
}

void MessagePump::setWindowProcedure(uint32_t windowId, WindowProcedure procedure) {
    windowProcedure_ = std::move(procedure);
    // Clearing the procedure also resets the routed id, so a later procedure must be given its
    // window again.
    routedWindowId_ = windowProcedure_ ? windowId : 0;
}

uint32_t MessagePump::audioNotifyEventType() { return AudioDevice::notifyEventType(); }

bool MessagePump::postAudioNotify(int id) {
    uint32_t type = audioNotifyEventType();
    // The cast -1 means the audio device has no event type, so nothing can be pushed.
    if (type == static_cast<uint32_t>(-1)) return false;
    SDL_Event event;
    // All other fields are zeroed before type and code are set.
    SDL_zero(event);
    event.type = type;
    event.user.code = id;
    return SDL_PushEvent(&event) == 1;
}

bool MessagePump::isShiftDown() const {
    // The generic Shift code counts too, for messages that carry it instead of a side.
    return isKeyDown(VirtualKeys::LeftShift) || isKeyDown(VirtualKeys::RightShift) ||
           isKeyDown(VirtualKeys::Shift);
}

void MessagePump::trackKey(const Message& message) {
    switch (message.kind) {
    case Message::KeyDown:
    case Message::SysKeyDown: keysDown_.insert(message.keyCode); break;
    case Message::KeyUp:
    case Message::SysKeyUp: keysDown_.erase(message.keyCode); break;
    default: break;
    }
}

void MessagePump::pushChar(uint32_t windowId, int32_t codePoint) {
    Message m = Message::character(codePoint);
    m.windowId = windowId;
    queue_.push_back(m);
}

void MessagePump::translate(const SDL_Event& event) {
    const Clock& clock = Clock::shared();
    // Controller events are handled by Gamepads; when it returns true the event has been fully
    // dealt with.
    if (gamepads_.translate(event, queue_, clock.counter(), clock.frequency())) return;
    switch (event.type) {
    // Both process-level quits and the last window closing arrive here as one Close.
    case SDL_QUIT: queue_.push_back(Message::close()); return;
    case SDL_WINDOWEVENT: {
        Message m;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: m = Message::size(Message::Minimised); break;
        case SDL_WINDOWEVENT_RESTORED: m = Message::size(Message::Restored); break;
        case SDL_WINDOWEVENT_CLOSE: m = Message::close(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m = Message::size(Message::Resized);
            m.x = event.window.data1;
            m.y = event.window.data2;
            break;
        // Other window events produce no message.
        default: return;
        }
        m.windowId = event.window.windowID;
        queue_.push_back(m);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int32_t vk = VirtualKeys::fromSdlKey(event.key.keysym.sym);
        // Keys with no virtual-key code are dropped on both press and release.
        if (vk == 0) return;
        bool down = event.type == SDL_KEYDOWN;
        // Alt combinations and F10 are system keys in Win32 terms; key
        // receivers never see them. Auto-repeats (event.key.repeat) are
        // ordinary further presses.
        bool system = (event.key.keysym.mod & KMOD_ALT) || vk == VirtualKeys::F10 || vk == VirtualKeys::Alt;
        // A key pressed as a system key is let go as one, even after Alt:
        // the Return of Alt+Return must not reach the screens as a release.
        if (down) {
            if (system) {
                systemKeysDown_.insert(vk);
            } else {
                // A plain press of the same key clears an earlier system mark, so its release is
                // ordinary.
                systemKeysDown_.erase(vk);
            }
        } else if (systemKeysDown_.erase(vk)) {
            // With Alt+Return, Return goes down as SysKeyDown; if Alt is let go first, Return's
            // release has no Alt, but the recorded press still makes it SysKeyUp.
            system = true;
        }
        Message m = down ? Message::keyDown(vk) : Message::keyUp(vk);
        if (system) m.kind = down ? Message::SysKeyDown : Message::SysKeyUp;
        m.windowId = event.key.windowID;
        m.repeat = event.key.repeat != 0;
        queue_.push_back(m);
        // Keys that produce control characters also produce their
        // character message, as translated key messages do on Win32.
        if (down && !system &&
            (vk == VirtualKeys::Backspace || vk == VirtualKeys::Tab || vk == VirtualKeys::Return ||
             vk == VirtualKeys::Escape)) {
            // The virtual-key code itself is passed as the character.
            pushChar(m.windowId, vk);
        }
        return;
    }
    case SDL_TEXTINPUT: {
        const auto* text = reinterpret_cast<const unsigned char*>(event.text.text);
        // Bounded by the event's fixed buffer in case the text fills it without a terminator.
        const size_t length = strnlen(event.text.text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (size_t i = 0; i < length;) {
            int32_t codePoint = 0;
            // i advances by what decodeUtf8 reports consumed; a negative codePoint is taken as
            // malformed.
            i += decodeUtf8(text + i, length - i, codePoint);
            // A malformed byte becomes the replacement character.
            pushChar(event.text.windowID, codePoint < 0 ? 0xFFFD : codePoint);
        }
        return;
    }
    case SDL_MOUSEMOTION: {
        // The flags combine buttons held so far with the current Shift and Control state.
        Message m = Message::mouse(Message::MouseMove, event.motion.x, event.motion.y, mouseButtons_ | modifierBits());
        m.windowId = event.motion.windowID;
        m.fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
        queue_.push_back(m);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int32_t bit = mouseButtonBit(event.button.button);
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (down) {
            mouseButtons_ |= bit;
        } else {
            mouseButtons_ &= ~bit;
        }
        // Right and middle presses only update the held-button flags seen by later messages.
        if (bit != Message::MkLButton) return;
        Message m = Message::mouse(down ? Message::LeftButtonDown : Message::LeftButtonUp, event.button.x,
                                   event.button.y, mouseButtons_ | modifierBits());
        m.windowId = event.button.windowID;
        m.fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
        queue_.push_back(m);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        Message m;
        m.kind = Message::Touch;
        m.windowId = event.tfinger.windowID;
        // The SDL finger id is cut to 32 bits to fit code.
        m.code = static_cast<int32_t>(event.tfinger.fingerId);
        m.touchPhase = event.type == SDL_FINGERDOWN ? Message::TouchDown
                       : event.type == SDL_FINGERUP ? Message::TouchUp
                                                    : Message::TouchMove;
        // Finger positions are normalised to the window.
        int w = 0, h = 0;
        // If the window cannot be found, w and h stay 0 and both coordinates become 0; otherwise x
        // 0.5 in an 800-wide window gives 400.
        if (SDL_Window* window = SDL_GetWindowFromID(m.windowId)) SDL_GetWindowSize(window, &w, &h);
        m.x = static_cast<int32_t>(event.tfinger.x * static_cast<float>(w));
        m.y = static_cast<int32_t>(event.tfinger.y * static_cast<float>(h));
        queue_.push_back(m);
        return;
    }
    default:
        // Compared here rather than as a case label because the type is only known at run time.
        if (event.type == audioNotifyEventType()) queue_.push_back(Message::audioNotify(event.user.code));
        return;
    }
}

}  // namespace vm
