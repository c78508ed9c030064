/*
 * Keeps retained object pointers in a malloc'd block that grows by doubling. Every insertion goes
 * through reserveFor and retains its object, and eraseAt and clear may release. make and
 * makeWithCapacity give autoreleased arrays, while the constructor and copyObject leave the caller
 * the reference.
 */
#include "engine/data/Array.h"

#include <cstdlib>
#include <cstring>

#include "engine/data/DataVisitor.h"

namespace vm {

// A zero capacity becomes 1 so that doubling in reserveFor always grows the block.
Array::Array(uint32_t capacity)
    : capacity_(capacity ? capacity : 1),
      items_(static_cast<Object**>(std::calloc(capacity_, sizeof(Object*)))) {}

Array::~Array() {
    clear();
    std::free(items_);
}

Array* Array::make() { return makeWithCapacity(1); }

Array* Array::makeWithCapacity(uint32_t capacity) {
    auto* array = new Array(capacity);
    array->autorelease();
    return array;
}

// Doubles until count_ + extra fits. For example, capacity 4 with count 4 and extra 1 becomes 8.
void Array::reserveFor(uint32_t extra) {
    if (capacity_ >= count_ + extra) return;
    while (capacity_ < count_ + extra) capacity_ *= 2;
    items_ = static_cast<Object**>(std::realloc(items_, capacity_ * sizeof(Object*)));
}

void Array::append(Object* obj) {
    reserveFor(1);
    obj->retain();
    items_[count_++] = obj;
}

// index must be at most count_. The tail moves up one slot before the new pointer is stored.
void Array::insertAt(Object* obj, uint32_t index) {
    reserveFor(1);
    std::memmove(items_ + index + 1, items_ + index, (count_ - index) * sizeof(Object*));
    obj->retain();
    items_[index] = obj;
    ++count_;
}

uint32_t Array::indexOf(const Object* obj) const {
    for (uint32_t i = 0; i < count_; ++i)
        if (items_[i] == obj) return i;
    return npos;
}

void Array::erase(Object* obj, bool releaseIt) {
    uint32_t index = indexOf(obj);
    if (index != npos) eraseAt(index, releaseIt);
}

void Array::eraseAt(uint32_t index, bool releaseIt) {
    Object* obj = items_[index];
    // Close the gap before releasing: the release may run a destructor that
    // looks at this array again.
    std::memmove(items_ + index, items_ + index + 1, (count_ - index - 1) * sizeof(Object*));
    --count_;
    if (releaseIt && obj) obj->release();
}

void Array::replaceAt(uint32_t index, Object* obj) {
    // Inserting first retains obj before the old element is released, so replacing an element with
    // itself keeps it alive.
    insertAt(obj, index);
    eraseAt(index + 1, true);
}

void Array::clear() {
    while (count_ > 0) {
        Object* obj = items_[--count_];
        if (obj) obj->release();
    }
}

void Array::reset() {
    clear();
    std::free(items_);
    capacity_ = 1;
    items_ = static_cast<Object**>(std::calloc(capacity_, sizeof(Object*)));
}

Object* Array::copyObject() const {
    auto* copy = new Array(count_ ? count_ : 1);
    // Copying stops at the first null slot. Each element copy is appended, which retains it, and
    // then its own reference is released.
    for (uint32_t i = 0; i < count_ && items_[i]; ++i) {
        Object* element = items_[i]->copyObject();
        if (!element) continue;
        copy->append(element);
        element->release();
    }
    return copy;
}

void Array::acceptVisitor(DataVisitor& visitor) { visitor.visitArray(this); }

}  // namespace vm
