#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "engine/platform/Message.h"

union SDL_Event;
struct _SDL_GameController;

namespace vm {

// Game controllers as a second keyboard: every controller SDL's
// game-controller database knows gives the key messages of the keys the
// game's buttons are made of, so screens cannot tell a pad from the keys.
//
//   d-pad, left stick  -> Up 38, Down 40, Left 37, Right 39
//   south button (A)   -> Space 32 (the A button)
//   east button (B)    -> Escape 27 (the B button)
//   Start              -> Return 13
//   Back / Select      -> Backspace 8
//
// A held button or stick repeats like a held key: one press, a first repeat
// RepeatDelay seconds later, then one every RepeatInterval, and one release.
// A d-pad arrow and the stick pushed the same way count as one held key.
// Controllers plugged in during play are opened; one unplugged releases what
// it held. Owned by the message pump, which feeds it SDL's controller events
// and asks for due repeats whenever its queue runs dry.
class Gamepads {
public:
    static constexpr double RepeatDelay = 0.4;
    static constexpr double RepeatInterval = 0.05;
    // How far a stick must lean (of 32767) before it counts as an arrow.
    static constexpr int StickDeadZone = 12000;

    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // The virtual-key code of an SDL_GameControllerButton, or 0.
    static int32_t keyForButton(int button);
    // The arrow a stick axis (SDL_GameControllerAxis) at value gives, or 0
    // inside the dead zone or for other axes.
    static int32_t keyForStick(int axis, int value);

    // Turns a controller event into key messages appended to out; false
    // when the event is not a controller's. now: clock ticks, frequency:
    // ticks per second (the frame loop's clock).
    bool translate(const SDL_Event& event, std::deque<Message>& out, int64_t now, int64_t frequency);
    // Appends a repeated press for each held key whose time has come.
    void addRepeats(std::deque<Message>& out, int64_t now, int64_t frequency);
    // Releases what every controller holds and closes them.
    void closeAll(std::deque<Message>& out);
    size_t openCount() const;

private:
    struct Pad {
        _SDL_GameController* handle = nullptr;
        std::set<int32_t> buttonKeys;
        int32_t stickX = 0;
        int32_t stickY = 0;
        std::map<int32_t, int64_t> held;  // key -> tick of its next repeat
    };
    // Sends presses and releases for the difference between what pad held
    // and what its buttons and stick hold now.
    void update(Pad& pad, std::deque<Message>& out, int64_t now, int64_t frequency);
    void release(Pad& pad, std::deque<Message>& out);

    std::map<int32_t, Pad> pads_;  // by joystick instance id
};

}  // namespace vm
