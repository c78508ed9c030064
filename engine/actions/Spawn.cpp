/*
 * Runs two parts at once on one target with a shared clock: initWithTwoActions pads the shorter
 * with a trailing DelayTime so both last the longer duration, and update passes the same t to
 * both. startOn and stop reach both parts.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/ActionListFold.h"
#include "engine/actions/ExtraAction.h"
#include "engine/actions/Sequence.h"

namespace vm {

Spawn* Spawn::create(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) return nullptr;
    return createWith(new Spawn(), [&](Spawn& s) { return s.initWithTwoActions(one, two); });
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return foldActionList<Spawn>(actions);
}

Spawn::~Spawn() {
    releaseAndNull(one_);
    releaseAndNull(two_);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) return false;
    float d1 = one->getDuration();
    float d2 = two->getDuration();
    initWithDuration(std::max(d1, d2));
    if (d1 > d2)
        two = Sequence::create(two, DelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = Sequence::create(one, DelayTime::create(d2 - d1));
    assignRetained(one_, one);
    assignRetained(two_, two);
    return true;
}

void Spawn::startOn(Node* target) {
    ActionInterval::startOn(target);
    one_->startOn(target);
    two_->startOn(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    one_->update(t);
    two_->update(t);
}

Object* Spawn::copyObject() const {
    auto* copy = new Spawn();
    copy->initWithTwoActions(one_->clone(), two_->clone());
    return copy;
}

Spawn* Spawn::clone() const { return autoreleasedCopy<Spawn>(); }

// Reversing padded parts reverses the padding too: Sequence(b, wait) becomes Sequence(wait,
// reversed b), so the short part plays at the end, as time run backwards needs. Null if either
// part has no reverse.
Spawn* Spawn::reverse() const { return create(one_->reverse(), two_->reverse()); }

}  // namespace vm
