/*
 * Turns SDL game-controller events into keyboard Messages. pads_ keeps, for each controller
 * instance id, the keys its buttons hold, the arrow each stick axis gives, and the held keys with
 * the tick of each key's next repeat. Every button or axis change runs update, which compares what
 * should be held with what is held and queues the releases, then the presses. The pump polls
 * addRepeats separately for auto-repeats. An unplugged pad, or closeAll, releases everything, so
 * no key stays down. Times are ticks of the caller's clock at frequency ticks per second.
 */
#include "engine/platform/Gamepads.h"

#include <SDL.h>

#include "engine/platform/input/VirtualKeys.h"

namespace vm {

namespace {

int64_t ticksFor(double seconds, int64_t frequency) {
    // 0.4 seconds at 1000000 ticks per second gives 400000 ticks; any fraction is truncated.
    return static_cast<int64_t>(seconds * static_cast<double>(frequency));
}

}  // namespace

Gamepads::~Gamepads() {
    // No releases are queued here, since there is no queue to send them to.
    for (auto& entry : pads_)
        if (entry.second.handle) SDL_GameControllerClose(entry.second.handle);
}

int32_t Gamepads::keyForButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return VirtualKeys::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return VirtualKeys::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return VirtualKeys::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return VirtualKeys::Right;
    case SDL_CONTROLLER_BUTTON_A: return VirtualKeys::Space;
    case SDL_CONTROLLER_BUTTON_B: return VirtualKeys::Escape;
    case SDL_CONTROLLER_BUTTON_START: return VirtualKeys::Return;
    case SDL_CONTROLLER_BUTTON_BACK: return VirtualKeys::Backspace;
    default: return 0;
    }
}

int32_t Gamepads::keyForStick(int axis, int value) {
    // The dead zone excludes its edges: 11999 gives 0, while 12000 gives Right and -12000 gives
    // Left.
    if (value > -StickDeadZone && value < StickDeadZone) return 0;
    // SDL's stick axes grow to the right and downwards.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) return value < 0 ? VirtualKeys::Left : VirtualKeys::Right;
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) return value < 0 ? VirtualKeys::Up : VirtualKeys::Down;
    return 0;
}

bool Gamepads::translate(const SDL_Event& event, std::deque<Message>& out, int64_t now, int64_t frequency) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is a device index here; SDL also reports the controllers
        // present at start-up this way.
        SDL_GameController* handle = SDL_GameControllerOpen(event.cdevice.which);
        if (!handle) return true;
        // Entries are keyed by instance id, which is what "which" carries in every later event for
        // this controller.
        const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
        Pad& pad = pads_[id];
        // A second add for the same controller closes the extra handle, so each pad keeps a single
        // open handle.
        if (pad.handle) {
            SDL_GameControllerClose(handle);  // already open: SDL counts the opens
        } else {
            pad.handle = handle;
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        // Here "which" is the instance id.
        auto found = pads_.find(event.cdevice.which);
        if (found == pads_.end()) return true;
        // Releases are queued before the entry is erased, so screens see the keys go up.
        release(found->second, out);
        if (found->second.handle) SDL_GameControllerClose(found->second.handle);
        pads_.erase(found);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int32_t key = keyForButton(event.cbutton.button);
        if (key == 0) return true;
        // operator[] creates a Pad without a handle if the id is unknown; openCount does not count
        // such entries.
        Pad& pad = pads_[event.cbutton.which];
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            pad.buttonKeys.insert(key);
        } else {
            pad.buttonKeys.erase(key);
        }
        update(pad, out, now, frequency);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const int axis = event.caxis.axis;
        if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return true;
        // Each axis holds at most one arrow. Swinging the stick from left to right replaces
        // stickX, so update releases Left and presses Right.
        Pad& pad = pads_[event.caxis.which];
        (axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY) = keyForStick(axis, event.caxis.value);
        update(pad, out, now, frequency);
        return true;
    }
    default: return false;
    }
}

void Gamepads::update(Pad& pad, std::deque<Message>& out, int64_t now, int64_t frequency) {
    // The set merges equal keys, so the d-pad Right and the stick pushed right make one held key.
    std::set<int32_t> holding = pad.buttonKeys;
    if (pad.stickX) holding.insert(pad.stickX);
    if (pad.stickY) holding.insert(pad.stickY);
    for (auto it = pad.held.begin(); it != pad.held.end();) {
        if (holding.count(it->first)) {
            ++it;
            continue;
        }
        out.push_back(Message::keyUp(it->first));
        it = pad.held.erase(it);
    }
    for (int32_t key : holding) {
        if (pad.held.count(key)) continue;
        out.push_back(Message::keyDown(key));
        // The first repeat is due RepeatDelay after the press.
        pad.held[key] = now + ticksFor(RepeatDelay, frequency);
    }
}

void Gamepads::addRepeats(std::deque<Message>& out, int64_t now, int64_t frequency) {
    for (auto& entry : pads_) {
        for (auto& [key, next] : entry.second.held) {
            if (now < next) continue;
            Message press = Message::keyDown(key);
            press.repeat = true;
            out.push_back(press);
            // Steady while the queue is polled often; a late check gives
            // one repeat, not a burst.
            next += ticksFor(RepeatInterval, frequency);
            // At 1000 ticks per second the interval is 50 ticks. With next 1000 and now 1010, next
            // becomes 1050. With now 1200, 1050 is already past, so next becomes 1250.
            if (next <= now) next = now + ticksFor(RepeatInterval, frequency);
        }
    }
}

void Gamepads::release(Pad& pad, std::deque<Message>& out) {
    pad.buttonKeys.clear();
    pad.stickX = pad.stickY = 0;
    for (const auto& held : pad.held) out.push_back(Message::keyUp(held.first));
    pad.held.clear();
}

void Gamepads::closeAll(std::deque<Message>& out) {
    for (auto& entry : pads_) {
        release(entry.second, out);
        if (entry.second.handle) SDL_GameControllerClose(entry.second.handle);
    }
    pads_.clear();
}

size_t Gamepads::openCount() const {
    // Only entries that hold an open handle are counted.
    size_t n = 0;
    for (const auto& entry : pads_)
        if (entry.second.handle) ++n;
    return n;
}

}  // namespace vm
