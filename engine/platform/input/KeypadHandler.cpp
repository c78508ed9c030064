/*
 * Holds the delegate, retaining it while the handler lives when dynamic_cast finds it is also an
 * Object.
 */
#include "engine/platform/input/KeypadHandler.h"

#include "engine/platform/input/KeypadDelegate.h"

namespace vm {

KeypadHandler::KeypadHandler(KeypadDelegate* delegate)
    : delegate_(delegate), delegateObject_(dynamic_cast<Object*>(delegate)) {
    if (delegateObject_) delegateObject_->retain();
}

KeypadHandler::~KeypadHandler() {
    if (delegateObject_) delegateObject_->release();
}

}  // namespace vm
