/*
 * Stores the swallow flag, makes an empty set for claimed touches at construction, and releases
 * that set when the handler is destroyed.
 */
#include "engine/platform/input/TargetedTouchHandler.h"

#include "engine/data/Set.h"

namespace vm {

TargetedTouchHandler::TargetedTouchHandler(TouchDelegate* delegate, int32_t priority, bool swallowsTouches)
    : TouchHandler(delegate, priority), swallowsTouches_(swallowsTouches), claimedTouches_(new Set()) {}

TargetedTouchHandler::~TargetedTouchHandler() { claimedTouches_->release(); }

}  // namespace vm
