#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace vm {

// An action that happens at once: its first step applies it (update(1)) and
// it is done from the start.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

    bool isDone() const override { return true; }
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

}  // namespace vm
