#pragma once

#include <cstdint>
#include <set>

#include "engine/core/Object.h"

namespace vm {

// A set of objects ordered by address, holding one reference to each member.
// Iteration is in ascending address order; changing the set while walking it
// is not supported.
//
//   Set* touches = Set::make();
//   touches->add(touch);          // retained once, however often added
//   for (Object* t : *touches) { ... }
class Set : public Object {
public:
    using const_iterator = std::set<Object*>::const_iterator;

    // Plain constructor: the caller owns the one reference.
    Set() = default;
    ~Set() override;

    static Set* make();
    // A new set with the same members (each retained once more); the caller
    // owns the one reference.
    Set* duplicate() const;

    void add(Object* obj);
    void remove(Object* obj);
    bool contains(const Object* obj) const;
    uint32_t count() const { return static_cast<uint32_t>(members_.size()); }

    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }

    void acceptVisitor(DataVisitor& visitor) override;

private:
    std::set<Object*> members_;
};

}  // namespace vm
