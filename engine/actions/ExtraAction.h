#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace vm {

// An action of length 0 that does nothing and is always done. It pads a
// one-action Sequence or Spawn so that every combinator has two parts.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    Object* copyObject() const override { return new ExtraAction(); }

    bool isDone() const override { return true; }
};

}  // namespace vm
