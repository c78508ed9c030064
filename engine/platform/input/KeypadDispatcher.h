#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace vm {

class Array;
class KeypadDelegate;
class KeypadHandler;

// Delivers keypad events to every registered delegate, in registration
// order. Owned by the director; the view feeds it from Escape and
// Shift+F1/F2. A delegate added twice has two registrations and hears each
// event twice; a removal takes away its first one. Changes requested while
// an event is being delivered wait until the delivery is over and are then
// made in the order they were asked for.
//
//   keypad->addKeypadDelegate(layer);        // retains the layer
//   keypad->dispatchKeypad(KeypadDispatcher::Back);
//   keypad->removeKeypadDelegate(layer);
class KeypadDispatcher : public Object {
public:
    enum Kind : int { Back = 1, Menu = 2 };

    KeypadDispatcher();
    ~KeypadDispatcher() override;

    // Null is ignored.
    void addKeypadDelegate(KeypadDelegate* delegate);
    void removeKeypadDelegate(KeypadDelegate* delegate);
    // Back calls backClicked, Menu menuClicked, other kinds nothing. Always
    // true.
    bool dispatchKeypad(int kind);

    bool isDispatching() const { return dispatchDepth_ > 0; }
    // Registrations, in delivery order.
    const Array& handlers() const { return *handlers_; }

private:
    struct Pending {
        KeypadHandler* add;         // retained; null for a removal
        KeypadDelegate* remove;
    };
    void removeFirst(KeypadDelegate* delegate);
    void applyPending();

    Array* handlers_;
    // A count rather than a flag: a receiver may cause another delivery.
    int dispatchDepth_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace vm
