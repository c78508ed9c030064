/*
 * Drives its inner action directly from step(), so its own update does nothing. startOn starts the
 * inner action on the same target, and each finished lap restarts it there. copyObject clones the
 * inner action; reverse wraps the inner reverse and is null when that has none.
 */
#include "engine/actions/RepeatForever.h"

namespace vm {

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    if (!inner) return nullptr;
    return createWith(new RepeatForever(), [&](RepeatForever& r) { return r.initWithAction(inner); });
}

RepeatForever::~RepeatForever() { releaseAndNull(inner_); }

bool RepeatForever::initWithAction(ActionInterval* inner) {
    if (!inner) return false;
    // Its own duration stays 0: the repeat has no length.
    assignRetained(inner_, inner);
    return true;
}

void RepeatForever::startOn(Node* target) {
    ActionInterval::startOn(target);
    inner_->startOn(target);
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (inner_->isDone()) {
        double overshoot = inner_->overshoot();
        inner_->startOn(target_);
        // The fresh lap takes a zero step, then the leftover time from the old lap, so a 1 s lap
        // that ended 0.1 s late starts 0.1 s in.
        inner_->step(0);
        inner_->step(static_cast<float>(overshoot));
    }
}

Object* RepeatForever::copyObject() const {
    auto* copy = new RepeatForever();
    copy->initWithAction(inner_->clone());
    return copy;
}

RepeatForever* RepeatForever::clone() const { return autoreleasedCopy<RepeatForever>(); }

RepeatForever* RepeatForever::reverse() const { return create(inner_->reverse()); }

}  // namespace vm
