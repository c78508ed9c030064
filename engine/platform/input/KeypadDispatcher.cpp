/*
 * Keeps registrations as KeypadHandler objects in an Array and calls each delegate's back or menu
 * method in order. While a delivery runs, additions and removals are queued in pending_ and
 * replayed when the outermost delivery ends.
 */
#include "engine/platform/input/KeypadDispatcher.h"

#include "engine/data/Array.h"
#include "engine/platform/input/KeypadDelegate.h"
#include "engine/platform/input/KeypadHandler.h"

namespace vm {

KeypadDispatcher::KeypadDispatcher() : handlers_(new Array(4)) {}

KeypadDispatcher::~KeypadDispatcher() {
    // Queued additions never applied still hold their handler reference.
    for (Pending& p : pending_) releaseAndNull(p.add);
    handlers_->release();
}

void KeypadDispatcher::addKeypadDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    auto* handler = new KeypadHandler(delegate);
    if (isDispatching()) {
        pending_.push_back({handler, nullptr});
        return;
    }
    handlers_->append(handler);
    // The constructor's reference is dropped once appended.
    handler->release();
}

void KeypadDispatcher::removeKeypadDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    if (isDispatching()) {
        pending_.push_back({nullptr, delegate});
        return;
    }
    removeFirst(delegate);
}

void KeypadDispatcher::removeFirst(KeypadDelegate* delegate) {
    for (uint32_t i = 0; i < handlers_->count(); ++i) {
        if (static_cast<KeypadHandler*>(handlers_->at(i))->getDelegate() == delegate) {
            handlers_->eraseAt(i);
            return;
        }
    }
}

bool KeypadDispatcher::dispatchKeypad(int kind) {
    ++dispatchDepth_;
    // The list cannot change underneath: changes wait for the delivery.
    const uint32_t count = handlers_->count();
    // Bounded by both the count at entry and the current count.
    for (uint32_t i = 0; i < count && i < handlers_->count(); ++i) {
        KeypadDelegate* delegate = static_cast<KeypadHandler*>(handlers_->at(i))->getDelegate();
        if (!delegate) break;
        if (kind == Back) {
            delegate->backClicked();
        } else if (kind == Menu) {
            delegate->menuClicked();
        }
    }
    if (--dispatchDepth_ == 0) applyPending();
    return true;
}

void KeypadDispatcher::applyPending() {
    // Replayed in the order asked for, so that the last request about a
    // delegate decides; requests about different delegates do not depend
    // on each other's order.
    std::vector<Pending> pending;
    // pending_ is emptied before the replay begins.
    pending.swap(pending_);
    for (Pending& p : pending) {
        if (p.add) {
            handlers_->append(p.add);
            releaseAndNull(p.add);
        } else {
            removeFirst(p.remove);
        }
    }
}

}  // namespace vm
