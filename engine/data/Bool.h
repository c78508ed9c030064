#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace vm {

// A boxed boolean, for containers (GL capabilities).
// Immutable; it has no copy (copyObject gives null, as for Object).
class Bool : public Object {
public:
    // Plain constructor: the caller owns the one reference.
    explicit Bool(bool value) : value_(value) {}
    // Autoreleased.
    static Bool* make(bool value);

    bool value() const { return value_; }

    void acceptVisitor(DataVisitor& visitor) override;

private:
    bool value_;
};

}  // namespace vm
