#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace vm {

// A boxed signed 32-bit integer, for containers (GL capabilities, touch ids).
// Immutable; it has no copy (copyObject gives null, as for Object).
class Integer : public Object {
public:
    // Plain constructor: the caller owns the one reference.
    explicit Integer(int32_t value) : value_(value) {}
    // Autoreleased.
    static Integer* make(int32_t value);

    int32_t value() const { return value_; }

    void acceptVisitor(DataVisitor& visitor) override;

private:
    int32_t value_;
};

}  // namespace vm
