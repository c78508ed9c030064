#pragma once

#include <functional>

#include "engine/core/Object.h"

namespace vm {

// Hands key presses and releases, as Win32 virtual-key codes, to exactly one
// receiver of each kind: whoever installed them last (the layer that enabled
// the keyboard most recently). Owned by the director. Receivers hold their
// target without retaining it; a target must remove its receivers before it
// dies.
//
//   dispatcher->setPressReceiver([layer](int key) { layer->keyPressed(key); });
//   dispatcher->setReleaseReceiver([layer](int key) { layer->keyReleased(key); });
//   dispatcher->dispatchKey(39, true);   // Right arrow pressed
class KeyboardDispatcher : public Object {
public:
    using Receiver = std::function<void(int keyCode)>;

    // An empty callable removes the receiver.
    void setPressReceiver(Receiver receiver) { pressReceiver_ = std::move(receiver); }
    void setReleaseReceiver(Receiver receiver) { releaseReceiver_ = std::move(receiver); }
    bool hasPressReceiver() const { return static_cast<bool>(pressReceiver_); }
    bool hasReleaseReceiver() const { return static_cast<bool>(releaseReceiver_); }

    // Presses go to the press receiver when there is one, anything else to
    // the release receiver. Returns whether a receiver was called. repeat
    // marks a press the system sent again because the key is still held.
    bool dispatchKey(int keyCode, bool pressed, bool repeat = false);
    // While a press is being dispatched: whether it is such a repeat. A
    // receiver that must tell a key's first press from the repeats of a key
    // held since before it took the keyboard asks here.
    bool isRepeat() const { return repeat_; }

private:
    Receiver pressReceiver_;
    Receiver releaseReceiver_;
    bool repeat_ = false;
};

}  // namespace vm
