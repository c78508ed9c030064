#pragma once

namespace vm {

// Something that can hand out a fresh, unstarted copy of itself. Derived
// classes narrow the return type, so the same copy can be had as any of
// their bases.
class Clonable {
public:
    virtual ~Clonable() = default;
    // A new autoreleased copy with the same construction parameters.
    virtual Clonable* clone() const = 0;
};

}  // namespace vm
