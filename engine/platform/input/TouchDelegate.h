#pragma once

namespace vm {

class Touch;
class Set;
class Event;

// A receiver of touches. Targeted receivers get one touch at a time and
// claim a touch by returning true from touchBegan; only the claimant hears
// how that touch moves and ends. Standard receivers get every remaining
// touch of an event at once, as a Set of Touch. Unused operations may stay
// as they are. A delegate that is also an Object is retained by the
// dispatcher while registered.
class TouchDelegate {
public:
    virtual bool touchBegan(Touch* touch, Event* event) {
        (void)touch, (void)event;
        return false;
    }
    virtual void touchMoved(Touch* touch, Event* event) { (void)touch, (void)event; }
    virtual void touchEnded(Touch* touch, Event* event) { (void)touch, (void)event; }
    virtual void touchCancelled(Touch* touch, Event* event) { (void)touch, (void)event; }

    virtual void touchesBegan(Set* touches, Event* event) { (void)touches, (void)event; }
    virtual void touchesMoved(Set* touches, Event* event) { (void)touches, (void)event; }
    virtual void touchesEnded(Set* touches, Event* event) { (void)touches, (void)event; }
    virtual void touchesCancelled(Set* touches, Event* event) { (void)touches, (void)event; }

    virtual ~TouchDelegate() = default;
};

}  // namespace vm
