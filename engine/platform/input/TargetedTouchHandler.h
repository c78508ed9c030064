#pragma once

#include "engine/platform/input/TouchHandler.h"

namespace vm {

class Set;
class Touch;

// A registration that is offered touches one by one. It keeps the touches
// its delegate claimed (retained until they end or are cancelled); when it
// swallows, a claimed touch reaches no later receiver.
class TargetedTouchHandler : public TouchHandler {
public:
    // The caller owns the one reference.
    TargetedTouchHandler(TouchDelegate* delegate, int32_t priority, bool swallowsTouches);
    ~TargetedTouchHandler() override;

    bool isSwallowingTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
    Set* getClaimedTouches() const { return claimedTouches_; }

private:
    bool swallowsTouches_;
    Set* claimedTouches_;
};

}  // namespace vm
