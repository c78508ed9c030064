#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace vm {

// A boxed 64-bit float, for containers.
// Immutable; it has no copy (copyObject gives null, as for Object).
class Double : public Object {
public:
    // Plain constructor: the caller owns the one reference.
    explicit Double(double value) : value_(value) {}
    // Autoreleased.
    static Double* make(double value);

    double value() const { return value_; }

    void acceptVisitor(DataVisitor& visitor) override;

private:
    double value_;
};

}  // namespace vm
