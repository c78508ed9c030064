#pragma once

#include <functional>
#include <type_traits>

#include "engine/actions/ActionInstant.h"

namespace vm {

// A member function without arguments, called on a CallFunc's target object.
using CallFuncCallback = void (Object::*)();

// Turns &Cave::onStepEnd into a CallFuncCallback.
template <typename T>
CallFuncCallback callfunc_callback(void (T::*callback)()) {
    static_assert(std::is_base_of<Object, T>::value, "callback targets are Objects");
    return static_cast<CallFuncCallback>(callback);
}

// Calls back into game code at once: a member function of a retained object,
// or any function object. Inside a Sequence it runs exactly once, in the
// frame where the sequence reaches it.
//
// Retains the callback object until the action dies; a function object's
// captures are the caller's business.
//
//   auto* end = CallFunc::create(cave, callfunc_callback(&Cave::onStepEnd));
//   player->runAction(Sequence::create(MoveTo::create(0.22f, to), end));
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Object* callbackTarget, CallFuncCallback callback);
    static CallFunc* create(std::function<void()> function);
    ~CallFunc() override;

    // Runs the callback: the member callback if set, else the function.
    virtual void execute();

    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    Object* copyObject() const override;

    Object* getCallbackTarget() const { return callbackTarget_; }

private:
    CallFunc() = default;

    Object* callbackTarget_ = nullptr;
    CallFuncCallback callback_ = nullptr;
    std::function<void()> function_;
};

}  // namespace vm
