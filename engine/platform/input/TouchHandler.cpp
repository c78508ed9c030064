/*
 * Holds a delegate pointer and priority; a delegate that is also an Object is retained for the
 * handler's lifetime and released in its destructor.
 */
#include "engine/platform/input/TouchHandler.h"

#include "engine/platform/input/TouchDelegate.h"

namespace vm {

TouchHandler::TouchHandler(TouchDelegate* delegate, int32_t priority)
    : delegate_(delegate), delegateObject_(dynamic_cast<Object*>(delegate)), priority_(priority) {
    if (delegateObject_) delegateObject_->retain();
}

TouchHandler::~TouchHandler() {
    if (delegateObject_) delegateObject_->release();
}

}  // namespace vm
