#pragma once

#include "engine/platform/input/TouchHandler.h"

namespace vm {

// A registration that receives all remaining touches of an event at once.
class StandardTouchHandler : public TouchHandler {
public:
    // The caller owns the one reference.
    StandardTouchHandler(TouchDelegate* delegate, int32_t priority);
};

}  // namespace vm
