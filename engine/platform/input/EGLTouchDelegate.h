#pragma once

namespace vm {

class Set;
class Event;

// Where the view sends touches: sets of `Touch` objects in design points.
// The director installs its touch dispatcher as the view's receiver.
class EGLTouchDelegate {
public:
    virtual void touchesBegan(Set* touches, Event* event) = 0;
    virtual void touchesMoved(Set* touches, Event* event) = 0;
    virtual void touchesEnded(Set* touches, Event* event) = 0;
    virtual void touchesCancelled(Set* touches, Event* event) = 0;
    virtual ~EGLTouchDelegate() = default;
};

}  // namespace vm
