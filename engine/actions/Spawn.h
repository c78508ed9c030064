#pragma once

#include <initializer_list>

#include "engine/actions/ActionInterval.h"

namespace vm {

// Plays two actions side by side on the same target; it lasts as long as the
// longer one, and the shorter one is padded with a DelayTime so both see
// the same clock. Longer lists nest pairs from the left.
//
// Retains its parts.
//
//   sprite->runAction(Spawn::create({MoveTo::create(0.22f, to), Animate::create(walk)}));
class Spawn : public ActionInterval {
public:
    // Null if either action is null.
    static Spawn* create(FiniteTimeAction* one, FiniteTimeAction* two);
    // Null for an empty list or one holding a null; a single action is
    // paired with an ExtraAction.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Spawn() override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    void startOn(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    Object* copyObject() const override;

    FiniteTimeAction* getOne() const { return one_; }
    FiniteTimeAction* getTwo() const { return two_; }

private:
    Spawn() = default;

    FiniteTimeAction* one_ = nullptr;
    FiniteTimeAction* two_ = nullptr;
};

}  // namespace vm
