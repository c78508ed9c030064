#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace vm {

// An ordered sequence of retained objects. Capacity starts at 1 and doubles
// as needed; at() does no bounds check.
//
//   Array* a = Array::make();
//   a->append(node);          // a now holds one reference to node
//   a->eraseAt(0, true);      // and gives it back
class Array : public Object {
public:
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    // Plain constructor: the caller owns the one reference.
    explicit Array(uint32_t capacity = 1);
    ~Array() override;

    static Array* make();
    static Array* makeWithCapacity(uint32_t capacity);

    void append(Object* obj);
    void insertAt(Object* obj, uint32_t index);
    Object* at(uint32_t index) const { return items_[index]; }
    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    Object* last() const { return count_ ? items_[count_ - 1] : nullptr; }
    uint32_t indexOf(const Object* obj) const;
    bool contains(const Object* obj) const { return indexOf(obj) != npos; }
    void erase(Object* obj, bool releaseIt = true);
    void eraseAt(uint32_t index, bool releaseIt = true);
    void replaceAt(uint32_t index, Object* obj);
    void clear();
    void reset();

    Object* copyObject() const override;
    void acceptVisitor(DataVisitor& visitor) override;

    Object** begin() const { return items_; }
    Object** end() const { return items_ + count_; }

private:
    void reserveFor(uint32_t extra);

    uint32_t count_ = 0;
    uint32_t capacity_;
    Object** items_;
};

}  // namespace vm
