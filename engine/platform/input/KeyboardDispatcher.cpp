#include "engine/platform/input/KeyboardDispatcher.h"

namespace vm {

bool KeyboardDispatcher::dispatchKey(int keyCode, bool pressed, bool repeat) {
    // The receiver is copied before the call: a key handler that builds the
    // next screen replaces both receivers while it runs, which would
    // otherwise destroy the callable that is executing.
    Receiver receiver;
    if (pressed && pressReceiver_) {
        receiver = pressReceiver_;
    } else if (releaseReceiver_) {
        receiver = releaseReceiver_;
    } else {
        return false;
    }
    repeat_ = pressed && repeat;
    receiver(keyCode);
    repeat_ = false;
    return true;
}

}  // namespace vm
