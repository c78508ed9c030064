#pragma once

#include "engine/actions/ActionInterval.h"

namespace vm {

// Replays an interval action without end; it is never done, so it runs until
// removed. Time that overshoots the end of a lap carries into the next lap,
// but at most one lap finishes per frame.
//
// Retains the repeated action. Stopping the repeat does not stop the inner
// action.
//
//   monster->runAction(RepeatForever::create(Animate::create(wobble)));
class RepeatForever : public ActionInterval {
public:
    // Null if inner is null.
    static RepeatForever* create(ActionInterval* inner);
    ~RepeatForever() override;

    bool initWithAction(ActionInterval* inner);

    bool isDone() const override { return false; }
    void startOn(Node* target) override;
    void step(float dt) override;
    void update(float t) override { (void)t; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    Object* copyObject() const override;

    ActionInterval* getInnerAction() const { return inner_; }

private:
    RepeatForever() = default;

    ActionInterval* inner_ = nullptr;
};

}  // namespace vm
