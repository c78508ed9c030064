/*
 * Passes delegate and priority unchanged to the TouchHandler constructor.
 */
#include "engine/platform/input/StandardTouchHandler.h"

namespace vm {

StandardTouchHandler::StandardTouchHandler(TouchDelegate* delegate, int32_t priority)
    : TouchHandler(delegate, priority) {}

}  // namespace vm
