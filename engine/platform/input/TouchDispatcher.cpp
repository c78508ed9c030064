/*
 * Keeps two priority-sorted lists of handler registrations and routes each touch event through
 * them: targeted handlers are offered each touch in id order, each handler tracks the touches it
 * claimed, and swallowed touches are taken out of a copy of the set. Standard handlers then
 * receive what is left as one set. A depth counter marks a delivery in progress, and any add or
 * remove asked for meanwhile is queued in pending_ and replayed by applyPending once the outermost
 * delivery returns. Handlers are created here with one reference, held by the queue while deferred
 * and dropped once the handler is in its list.
 */
#include "engine/platform/input/TouchDispatcher.h"

#include <algorithm>
#include <vector>

#include "engine/data/Array.h"
#include "engine/data/Set.h"
#include "engine/platform/input/StandardTouchHandler.h"
#include "engine/platform/input/TargetedTouchHandler.h"
#include "engine/platform/input/Touch.h"
#include "engine/platform/input/TouchDelegate.h"

namespace vm {

namespace {

// Erases only the first handler for the delegate; insert refuses a second handler for one delegate
// in a list, so there is at most one.
void removeFirstHolding(Array* list, TouchDelegate* delegate) {
    for (uint32_t i = 0; i < list->count(); ++i) {
        if (static_cast<TouchHandler*>(list->at(i))->getDelegate() == delegate) {
            list->eraseAt(i);
            return;
        }
    }
}

}  // namespace

TouchDispatcher::TouchDispatcher() : targetedHandlers_(new Array(8)), standardHandlers_(new Array(4)) {}

// Queued Add requests still hold their handlers' creation references, so those are dropped here.
TouchDispatcher::~TouchDispatcher() {
    for (Pending& p : pending_) releaseAndNull(p.handler);
    targetedHandlers_->release();
    standardHandlers_->release();
}

// Turns forwarding on; it is already on by default.
bool TouchDispatcher::init() {
    dispatchEvents_ = true;
    return true;
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int32_t priority) {
    if (!delegate) return;
    // Created with one reference: during a delivery the queue keeps it, otherwise it is dropped
    // after insert, which frees the handler if insert refused a duplicate delegate.
    TouchHandler* handler = new StandardTouchHandler(delegate, priority);
    if (isDispatching()) {
        pending_.push_back({Pending::Add, handler, nullptr});
        return;
    }
    insert(standardHandlers_, handler);
    handler->release();
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int32_t priority, bool swallowsTouches) {
    if (!delegate) return;
    // Same deferral and reference handling as for standard handlers.
    TouchHandler* handler = new TargetedTouchHandler(delegate, priority, swallowsTouches);
    if (isDispatching()) {
        pending_.push_back({Pending::Add, handler, nullptr});
        return;
    }
    insert(targetedHandlers_, handler);
    handler->release();
}

// The list stays sorted by priority because every insertion goes through here. Example: priorities
// -1, 0, 0, 5 and a new handler of 0 give index 1, ahead of both existing 0s. A delegate already
// in the list stops the insert before anything changes, so its old priority and mode stay.
void TouchDispatcher::insert(Array* list, TouchHandler* handler) {
    uint32_t index = 0;
    for (Object* obj : *list) {
        auto* existing = static_cast<TouchHandler*>(obj);
        if (existing->getDelegate() == handler->getDelegate()) return;
        if (existing->getPriority() < handler->getPriority()) ++index;
    }
    // Before the existing handlers of equal priority: the newest is served
    // first.
    list->insertAt(handler, index);
}

// During delivery the removal is queued so the lists being walked do not change under the loops.
void TouchDispatcher::removeTouchDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    if (isDispatching()) {
        pending_.push_back({Pending::Remove, nullptr, delegate});
        return;
    }
    removeNow(delegate);
}

void TouchDispatcher::removeNow(TouchDelegate* delegate) {
    removeFirstHolding(standardHandlers_, delegate);
    removeFirstHolding(targetedHandlers_, delegate);
}

// Clears both lists, or queues the clear; requests queued before and after it still replay in
// order.
void TouchDispatcher::removeAllTouchDelegates() {
    if (isDispatching()) {
        pending_.push_back({Pending::RemoveAll, nullptr, nullptr});
        return;
    }
    standardHandlers_->clear();
    targetedHandlers_->clear();
}

void TouchDispatcher::dispatchTouches(Set* touches, Event* event, int index) {
    // Indices outside 0..3 and a null set are ignored before the depth count changes.
    if (!touches || index < 0 || index > 3) return;
    // Raised before any delegate is called, so registrations changed by delegates are queued
    // instead of altering the lists being iterated.
    ++dispatchDepth_;
    const int32_t phase = phaseOf_[index];
    // Read once: the lists cannot change until the depth returns to zero.
    const bool targeted = targetedHandlers_->count() > 0;
    const bool standard = standardHandlers_->count() > 0;
    // Swallowed touches are taken out of a copy, so the standard delegates
    // get what is left while the caller's set stays whole.
    Set* remaining = (targeted && standard) ? touches->duplicate() : touches;

    if (targeted) {
        // Walk a snapshot, as the remaining set shrinks when touches are
        // swallowed; in id order, so that delivery does not depend on where
        // the touches happen to live in memory.
        std::vector<Object*> offered(touches->begin(), touches->end());
        std::stable_sort(offered.begin(), offered.end(), [](Object* a, Object* b) {
            return static_cast<Touch*>(a)->getId() < static_cast<Touch*>(b)->getId();
        });
        // Each touch walks the handlers in priority order: at Began any handler whose touchBegan
        // returns true claims it, later phases reach only handlers that claimed it, and Ended or
        // Cancelled drop it from the claimed set after the call. A claimant that does not swallow
        // lets the touch go on to later handlers.
        for (Object* obj : offered) {
            auto* touch = static_cast<Touch*>(obj);
            for (Object* h : *targetedHandlers_) {
                auto* handler = static_cast<TargetedTouchHandler*>(h);
                TouchDelegate* delegate = handler->getDelegate();
                Set* claimed = handler->getClaimedTouches();
                bool claims = false;
                if (phase == Began) {
                    if (delegate->touchBegan(touch, event)) {
                        claims = true;
                        claimed->add(touch);
                    }
                } else if (claimed->contains(touch)) {
                    claims = true;
                    if (phase == Moved) {
                        delegate->touchMoved(touch, event);
                    } else if (phase == Ended) {
                        delegate->touchEnded(touch, event);
                        claimed->remove(touch);
                    } else if (phase == Cancelled) {
                        delegate->touchCancelled(touch, event);
                        claimed->remove(touch);
                    }
                }
                // A swallowing claimant ends the walk for this touch; with no standard handlers,
                // remaining is the caller's set and is left alone.
                if (claims && handler->isSwallowingTouches()) {
                    if (remaining != touches) remaining->remove(touch);
                    break;
                }
            }
        }
    }

    // Every standard handler gets the same set, in list order; if all touches were swallowed none
    // is called.
    if (standard && remaining->count() > 0) {
        for (Object* h : *standardHandlers_) {
            TouchDelegate* delegate = static_cast<TouchHandler*>(h)->getDelegate();
            switch (phase) {
            case Began: delegate->touchesBegan(remaining, event); break;
            case Moved: delegate->touchesMoved(remaining, event); break;
            case Ended: delegate->touchesEnded(remaining, event); break;
            case Cancelled: delegate->touchesCancelled(remaining, event); break;
            default: break;
            }
        }
    }

    if (remaining != touches) remaining->release();
    // Only the outermost delivery replays queued requests.
    if (--dispatchDepth_ == 0) applyPending();
}

void TouchDispatcher::applyPending() {
    // Replayed in the order asked for, so that the last request about a
    // delegate decides (a delegate that re-registers with another priority
    // or mode while handling a touch ends up with the new registration).
    // Requests about different delegates do not depend on each other's
    // order, so this is the same as removing first and adding after.
    std::vector<Pending> pending;
    // pending_ is emptied before replay so each request is applied exactly once.
    pending.swap(pending_);
    for (Pending& p : pending) {
        switch (p.kind) {
        case Pending::Add:
            // The list is chosen by the handler's dynamic type; the queued reference is dropped
            // after insert.
            insert(dynamic_cast<TargetedTouchHandler*>(p.handler) ? targetedHandlers_ : standardHandlers_,
                   p.handler);
            releaseAndNull(p.handler);
            break;
        case Pending::Remove: removeNow(p.delegate); break;
        case Pending::RemoveAll:
            standardHandlers_->clear();
            targetedHandlers_->clear();
            break;
        }
    }
}

// Indices 0..3 match the Phase values Began..Cancelled through phaseOf_; nothing is delivered
// while dispatchEvents_ is off.
void TouchDispatcher::touchesBegan(Set* touches, Event* event) {
    if (dispatchEvents_) dispatchTouches(touches, event, 0);
}

void TouchDispatcher::touchesMoved(Set* touches, Event* event) {
    if (dispatchEvents_) dispatchTouches(touches, event, 1);
}

void TouchDispatcher::touchesEnded(Set* touches, Event* event) {
    if (dispatchEvents_) dispatchTouches(touches, event, 2);
}

void TouchDispatcher::touchesCancelled(Set* touches, Event* event) {
    if (dispatchEvents_) dispatchTouches(touches, event, 3);
}

}  // namespace vm
