/*
 * Plays two parts in turn by splitting its progress at split_, the first part's share of the total
 * time. update maps t onto the chosen part and uses last_ to start a part on entry, finish the
 * first at progress 1 when it is left or skipped, and rewind the second when time goes back.
 * stop() stops only the part that last ran.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/actions/ActionTiming.h"
#include "engine/actions/ActionListFold.h"
#include "engine/actions/ExtraAction.h"

namespace vm {

Sequence* Sequence::create(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return nullptr;
    return createWith(new Sequence(), [&](Sequence& s) { return s.initWithTwoActions(first, second); });
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return foldActionList<Sequence>(actions);
}

Sequence::~Sequence() {
    releaseAndNull(first_);
    releaseAndNull(second_);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return false;
    initWithDuration(first->getDuration() + second->getDuration());
    assignRetained(first_, first);
    assignRetained(second_, second);
    return true;
}

void Sequence::startOn(Node* target) {
    ActionInterval::startOn(target);
    // Recomputed at each start; last_ = -1 makes the next update start whichever part it lands in.
    split_ = first_->getDuration() / duration_;
    last_ = -1;
}

void Sequence::stop() {
    if (last_ == 0)
        first_->stop();
    else if (last_ == 1)
        second_->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int32_t part;
    float local;
    // The join counts as reached when t is within rounding of it, as the
    // end of an action does; see ActionTiming.h.
    if (!progressReached(t, split_)) {
        part = 0;
        local = split_ == 0 ? 1 : t / split_;
        if (last_ == 1) {
            // Played backwards into the first part.
            second_->update(0);
            second_->stop();
        }
    } else {
        part = 1;
        // With a 0.2 s first part and a 0.3 s second, split_ is 0.4, and at t = 0.7 the second
        // part gets (0.7 - 0.4) / 0.6 = 0.5. max keeps a t accepted just below the join from
        // giving a negative progress.
        local = split_ == 1 ? 1 : std::max(0.0f, (t - split_) / (1 - split_));
        if (last_ == -1) {
            // The first part was skipped over entirely: it still runs to its end.
            first_->startOn(target_);
            first_->update(1);
            first_->stop();
        } else if (last_ == 0) {
            first_->update(1);
            first_->stop();
        }
    }
    FiniteTimeAction* current = part == 0 ? first_ : second_;
    // A finished part is not updated again, so an instant action there does not fire twice.
    if (part == last_ && current->isDone()) return;
    if (part != last_) current->startOn(target_);
    current->update(local);
    last_ = part;
}

Object* Sequence::copyObject() const {
    auto* copy = new Sequence();
    copy->initWithTwoActions(first_->clone(), second_->clone());
    return copy;
}

Sequence* Sequence::clone() const { return autoreleasedCopy<Sequence>(); }

Sequence* Sequence::reverse() const {
    FiniteTimeAction* second = second_->reverse();
    FiniteTimeAction* first = first_->reverse();
    // The reversed second part plays first; if either part has no reverse, create gets a null and
    // returns null.
    return create(second, first);
}

}  // namespace vm
