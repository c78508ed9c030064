/*
 * Moves a node by a fixed offset, recomputing the position from progress each update rather than
 * adding steps. startOn stores the start three times; update folds outside movement into
 * startPosition_ before applying positionAt, which MoveTo overrides.
 */
#include "engine/actions/MoveBy.h"

#include "engine/render/Node.h"

namespace vm {

MoveBy* MoveBy::create(float seconds, const Point& delta) {
    return createWith(new MoveBy(), [&](MoveBy& a) { return a.initWithDuration(seconds, delta); });
}

bool MoveBy::initWithDuration(float seconds, const Point& delta) {
    ActionInterval::initWithDuration(seconds);
    positionDelta_ = delta;
    return true;
}

void MoveBy::startOn(Node* target) {
    ActionInterval::startOn(target);
    previousPosition_ = startPosition_ = originalStart_ = target->getPosition();
}

Point MoveBy::positionAt(float t) const { return startPosition_ + positionDelta_ * t; }

void MoveBy::update(float t) {
    if (!target_) return;
    Point current = target_->getPosition();
    // Example: start (0,0), delta (10,0); after t = 0.5 sets (5,0), the game moves the node to
    // (5,3); at t = 1 the start becomes (0,3) and the node goes to (10,3).
    startPosition_ = startPosition_ + (current - previousPosition_);
    Point next = positionAt(t);
    target_->setPosition(next);
    previousPosition_ = next;
}

Object* MoveBy::copyObject() const {
    auto* copy = new MoveBy();
    copy->initWithDuration(duration_, positionDelta_);
    return copy;
}

MoveBy* MoveBy::clone() const { return autoreleasedCopy<MoveBy>(); }

MoveBy* MoveBy::reverse() const { return create(duration_, Point(-positionDelta_.x, -positionDelta_.y)); }

}  // namespace vm
