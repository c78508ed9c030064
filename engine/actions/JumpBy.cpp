/*
 * Moves a node along a straight offset while adding parabolic hops on y. startOn records the start
 * and needs a non-null target; update recomputes the position from progress and shifts the start
 * by any outside movement since the previous update.
 */
#include "engine/actions/JumpBy.h"

#include <cmath>

#include "engine/render/Node.h"

namespace vm {

JumpBy* JumpBy::create(float seconds, const Point& delta, float height, uint32_t jumps) {
    return createWith(new JumpBy(),
                      [&](JumpBy& a) { return a.initWithDuration(seconds, delta, height, jumps); });
}

bool JumpBy::initWithDuration(float seconds, const Point& delta, float height, uint32_t jumps) {
    ActionInterval::initWithDuration(seconds);
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return true;
}

void JumpBy::startOn(Node* target) {
    ActionInterval::startOn(target);
    previousPosition_ = startPosition_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    float hops = static_cast<float>(jumps_) * t;
    // frac is the progress within the current hop, and 4*frac*(1-frac) is 0 at a hop's ends and 1
    // at its middle. With 2 jumps at t = 0.25, hops = 0.5, frac = 0.5 and the arc adds the full
    // height; at t = 1, frac = 0 and the node lands on the straight offset.
    float frac = static_cast<float>(std::fmod(static_cast<double>(hops), 1.0));
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Point current = target_->getPosition();
    startPosition_ = startPosition_ + (current - previousPosition_);
    Point next = startPosition_ + Point(x, y);
    target_->setPosition(next);
    previousPosition_ = next;
}

Object* JumpBy::copyObject() const {
    auto* copy = new JumpBy();
    copy->initWithDuration(duration_, delta_, height_, jumps_);
    return copy;
}

JumpBy* JumpBy::clone() const { return autoreleasedCopy<JumpBy>(); }

JumpBy* JumpBy::reverse() const {
    return create(duration_, Point(-delta_.x, -delta_.y), height_, jumps_);
}

}  // namespace vm
