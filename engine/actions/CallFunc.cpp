/*
 * Instant action that calls game code from update(): either a member function on a retained target
 * or a std::function, set by the two create overloads. Copies retain the same target and copy the
 * function object, and reverse is just a clone, since a call cannot be undone.
 */
#include "engine/actions/CallFunc.h"

#include <utility>

namespace vm {

CallFunc* CallFunc::create(Object* callbackTarget, CallFuncCallback callback) {
    auto* action = new CallFunc();
    assignRetained(action->callbackTarget_, callbackTarget);
    action->callback_ = callback;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    action->autorelease();
    return action;
}

CallFunc::~CallFunc() { releaseAndNull(callbackTarget_); }

void CallFunc::execute() {
    if (callback_) {
        // With a member callback but no target nothing runs, and the function object is not tried
        // instead.
        if (callbackTarget_) (callbackTarget_->*callback_)();
    } else if (function_) {
        function_();
    }
}

void CallFunc::update(float t) {
    (void)t;
    execute();
}

Object* CallFunc::copyObject() const {
    auto* copy = new CallFunc();
    assignRetained(copy->callbackTarget_, callbackTarget_);
    copy->callback_ = callback_;
    copy->function_ = function_;
    return copy;
}

CallFunc* CallFunc::clone() const { return autoreleasedCopy<CallFunc>(); }

CallFunc* CallFunc::reverse() const { return clone(); }

}  // namespace vm
