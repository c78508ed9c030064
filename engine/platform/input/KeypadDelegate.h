#pragma once

namespace vm {

// A receiver of keypad events: "back" (Escape, Shift+F1) and "menu"
// (Shift+F2). Layers implement it and register through setKeypadEnabled
// while they are running; a delegate that is also an Object is retained by
// the dispatcher while registered.
class KeypadDelegate {
public:
    virtual void backClicked() {}
    virtual void menuClicked() {}
    virtual ~KeypadDelegate() = default;
};

}  // namespace vm
