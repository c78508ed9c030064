#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/actions/ActionInterval.h"

namespace vm {

// Plays two actions one after the other; longer lists nest pairs from the
// left, Sequence(Sequence(a, b), c), and play as the list. The first part
// always finishes with progress exactly 1 before the second starts, and an
// instant action at the join (a CallFunc) runs once, in the frame where the
// sequence's time reaches it.
//
// Retains its parts.
//
//   Sequence::create({MoveTo::create(0.22f, to), CallFunc::create(onArrive)});
class Sequence : public ActionInterval {
public:
    // Null if either action is null.
    static Sequence* create(FiniteTimeAction* first, FiniteTimeAction* second);
    // Null for an empty list or one holding a null; a single action is
    // padded with an ExtraAction.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Sequence() override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    void startOn(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    Object* copyObject() const override;

    FiniteTimeAction* getFirst() const { return first_; }
    FiniteTimeAction* getSecond() const { return second_; }

private:
    Sequence() = default;

    FiniteTimeAction* first_ = nullptr;
    FiniteTimeAction* second_ = nullptr;
    float split_ = 0;
    int32_t last_ = -1;  // the part updated last: -1 none yet, 0 first, 1 second
};

}  // namespace vm
