/*
 * Runs as a MoveBy whose offset is measured at startOn as the end position minus where the target
 * stands then.
 */
#include "engine/actions/MoveTo.h"

#include "engine/render/Node.h"

namespace vm {

MoveTo* MoveTo::create(float seconds, const Point& position) {
    return createWith(new MoveTo(), [&](MoveTo& a) { return a.initWithDuration(seconds, position); });
}

bool MoveTo::initWithDuration(float seconds, const Point& position) {
    ActionInterval::initWithDuration(seconds);
    endPosition_ = position;
    return true;
}

void MoveTo::startOn(Node* target) {
    MoveBy::startOn(target);
    positionDelta_ = endPosition_ - target->getPosition();
}

Point MoveTo::positionAt(float t) const {
    // The drift is startPosition_ minus originalStart_: with end (48,64) and outside movement
    // (0,3), progress 1 lands on (48,67) exactly.
    if (t >= 1) return endPosition_ + (startPosition_ - originalStart_);
    return MoveBy::positionAt(t);
}

Object* MoveTo::copyObject() const {
    auto* copy = new MoveTo();
    copy->initWithDuration(duration_, endPosition_);
    return copy;
}

MoveTo* MoveTo::clone() const { return autoreleasedCopy<MoveTo>(); }

}  // namespace vm
