#pragma once

#include "engine/core/Object.h"

namespace vm {

class KeypadDelegate;

// One registration in the keypad dispatcher: wraps a delegate and retains
// it (when the delegate is an Object) for as long as the handler lives.
class KeypadHandler : public Object {
public:
    // The caller owns the one reference.
    explicit KeypadHandler(KeypadDelegate* delegate);
    ~KeypadHandler() override;

    KeypadDelegate* getDelegate() const { return delegate_; }

private:
    KeypadDelegate* delegate_;
    Object* delegateObject_;
};

}  // namespace vm
