#pragma once

#include <cstdint>

namespace vm {

class DataVisitor;

// Reference-counted base of nearly every engine and game class.
// Whoever keeps a pointer beyond the current call retains it and releases it
// later; the last release destroys the object. Factories hand out objects
// that sit in the autorelease pool, which gives their reference back once per
// frame, after drawing:
//
//   String* s = String::make("hello");   // autoreleased, dies at frame end
//   s->retain();                          // ...unless someone keeps it
//   s->release();
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Returns a new object owned by the caller, or null when the class
    // cannot be copied (the default).
    virtual Object* copyObject() const { return nullptr; }
    virtual ~Object();
    virtual bool isEqual(const Object* other) const { return other == this; }
    virtual void acceptVisitor(DataVisitor& visitor);
    // Per-frame callback used by the scheduler.
    virtual void update(float dt) { (void)dt; }

    void retain() { ++referenceCount_; }
    void release();
    Object* autorelease();
    Object* copy() const { return copyObject(); }

    int32_t retainCount() const { return referenceCount_; }
    uint32_t autoreleaseCount() const { return autoreleaseCount_; }
    int32_t objectId() const { return id_; }

private:
    friend class AutoreleasePool;
    friend class AutoreleasePoolStack;

    int32_t id_;
    int32_t referenceCount_ = 1;
    uint32_t autoreleaseCount_ = 0;
};

// Factory helper for the create/make convention: runs the initialiser and
// returns the object autoreleased, or destroys it and returns null.
template <typename T, typename Init>
T* createWith(T* object, Init&& init) {
    if (!init(*object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Assigns an owning pointer: retains the new value before releasing the old.
template <typename T>
void assignRetained(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

template <typename T>
void releaseAndNull(T*& slot) {
    if (slot) slot->release();
    slot = nullptr;
}

}  // namespace vm
