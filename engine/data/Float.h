#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace vm {

// A boxed 32-bit float, for containers.
// Immutable; it has no copy (copyObject gives null, as for Object).
class Float : public Object {
public:
    // Plain constructor: the caller owns the one reference.
    explicit Float(float value) : value_(value) {}
    // Autoreleased.
    static Float* make(float value);

    float value() const { return value_; }

    void acceptVisitor(DataVisitor& visitor) override;

private:
    float value_;
};

}  // namespace vm
