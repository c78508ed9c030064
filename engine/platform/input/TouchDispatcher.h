#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/platform/input/EGLTouchDelegate.h"

namespace vm {

class Array;
class Set;
class TouchDelegate;
class TouchHandler;

// Hands the view's touches to registered delegates. Owned by the director,
// which makes it the view's touch receiver.
//
// Targeted delegates are offered each touch in priority order (lower
// first; of equal priorities the one added last); the one whose touchBegan
// returns true claims the touch and alone hears the rest of it, and if it
// swallows, the touch reaches no later targeted and no standard delegate.
// Standard delegates then get the remaining touches as a set. Registrations
// changed while touches are being delivered take effect when the delivery
// is over, in the order they were asked for. Registrations retain their
// delegates.
//
//   touches->addTargetedDelegate(button, -1, true);   // first, swallowing
//   touches->addStandardDelegate(layer, 0);
//   touches->removeTouchDelegate(button);
class TouchDispatcher : public Object, public EGLTouchDelegate {
public:
    enum Phase : int32_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

    TouchDispatcher();
    ~TouchDispatcher() override;
    bool init();

    // A delegate already in the list of that kind keeps its registration.
    // Null is ignored.
    void addStandardDelegate(TouchDelegate* delegate, int32_t priority);
    void addTargetedDelegate(TouchDelegate* delegate, int32_t priority, bool swallowsTouches);
    // Removes the delegate's registration from both lists.
    void removeTouchDelegate(TouchDelegate* delegate);
    void removeAllTouchDelegates();

    // While off, touches from the view are dropped.
    bool isDispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool on) { dispatchEvents_ = on; }

    // Delivers one event of the given index (Began, Moved, Ended,
    // Cancelled) to the registered delegates.
    void dispatchTouches(Set* touches, Event* event, int index);

    bool isDispatching() const { return dispatchDepth_ > 0; }
    // Registrations, in delivery order.
    const Array& targetedHandlers() const { return *targetedHandlers_; }
    const Array& standardHandlers() const { return *standardHandlers_; }

    // The view's touch receiver interface.
    void touchesBegan(Set* touches, Event* event) override;
    void touchesMoved(Set* touches, Event* event) override;
    void touchesEnded(Set* touches, Event* event) override;
    void touchesCancelled(Set* touches, Event* event) override;

private:
    struct Pending {
        enum Kind { Add, Remove, RemoveAll } kind;
        TouchHandler* handler;      // retained, for Add
        TouchDelegate* delegate;    // for Remove
    };
    void insert(Array* list, TouchHandler* handler);
    void removeNow(TouchDelegate* delegate);
    void applyPending();

    Array* targetedHandlers_;
    Array* standardHandlers_;
    // A count rather than a flag: a receiver may cause another delivery.
    int dispatchDepth_ = 0;
    std::vector<Pending> pending_;
    bool dispatchEvents_ = true;
    int32_t phaseOf_[4] = {Began, Moved, Ended, Cancelled};
};

}  // namespace vm
