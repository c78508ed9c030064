#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace vm {

class TouchDelegate;

// One registration in the touch dispatcher: a delegate (retained when it
// is an Object) and its priority; lower priorities are served first.
class TouchHandler : public Object {
public:
    // The caller owns the one reference.
    TouchHandler(TouchDelegate* delegate, int32_t priority);
    ~TouchHandler() override;

    TouchDelegate* getDelegate() const { return delegate_; }
    int32_t getPriority() const { return priority_; }
    void setPriority(int32_t priority) { priority_ = priority; }
    int32_t getEnabledSelectors() const { return enabledSelectors_; }

private:
    TouchDelegate* delegate_;
    Object* delegateObject_;
    int32_t priority_;
    int32_t enabledSelectors_ = 0;
};

}  // namespace vm
