#pragma once

#include "engine/actions/Action.h"

namespace vm {

// An action with a known length in seconds, which can build its own undoing.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }

    FiniteTimeAction* clone() const override = 0;
    // A new autoreleased action that undoes this one, or null where there
    // is no sensible undoing.
    virtual FiniteTimeAction* reverse() const = 0;

protected:
    FiniteTimeAction() = default;

    float duration_ = 0;
};

}  // namespace vm
