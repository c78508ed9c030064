/*
 * Implements deferred releases. Each autorelease moves one reference into the current pool's array
 * and bumps the object's autoreleaseCount_, and draining hands those references back. The stack
 * keeps its pools in an Array, with the last one current. addObject creates a pool on demand,
 * pushPool adds one, and popPool drains the current pool and drops it unless it is the only one
 * left.
 */
#include "engine/core/AutoreleasePool.h"

#include "engine/data/Array.h"

namespace vm {

AutoreleasePool::AutoreleasePool() : managedObjects_(new Array()) {}

AutoreleasePool::~AutoreleasePool() { managedObjects_->release(); }

void AutoreleasePool::addObject(Object* obj) {
    managedObjects_->append(obj);
    ++obj->autoreleaseCount_;
    // The pool's entry now stands for the caller's reference; autoreleaseCount_ counts the entries
    // so removeObject knows how many to take out.
    obj->release();
}

void AutoreleasePool::drain() {
    // Newest first, one entry at a time, so that an object autoreleased by a
    // destructor during the drain is counted down and released like the rest.
    Array& objects = *managedObjects_;
    while (objects.count() > 0) {
        Object* obj = objects.last();
        // Erased without a release, then released once by hand, so each entry costs obj exactly
        // one release.
        objects.eraseAt(objects.count() - 1, false);
        --obj->autoreleaseCount_;
        obj->release();
    }
}

namespace {
AutoreleasePoolStack* sharedStack = nullptr;
}

AutoreleasePoolStack& AutoreleasePoolStack::shared() {
    if (!sharedStack) sharedStack = new AutoreleasePoolStack();
    return *sharedStack;
}

bool AutoreleasePoolStack::exists() { return sharedStack != nullptr; }

void AutoreleasePoolStack::destroyShared() {
    if (!sharedStack) return;
    AutoreleasePoolStack* stack = sharedStack;
    Array& pools = *stack->pools_;
    for (uint32_t i = 0; i < pools.count(); ++i)
        static_cast<AutoreleasePool*>(pools.at(i))->drain();
    stack->currentPool_ = nullptr;
    if (pools.count() > 0) pools.eraseAt(0, true);
    delete stack;
    sharedStack = nullptr;
}

AutoreleasePoolStack::AutoreleasePoolStack() : pools_(new Array()) {}

AutoreleasePoolStack::~AutoreleasePoolStack() { pools_->release(); }

unsigned AutoreleasePoolStack::poolCount() const { return pools_->count(); }

void AutoreleasePoolStack::pushPool() {
    auto* pool = new AutoreleasePool();
    currentPool_ = pool;
    pools_->append(pool);
    // The array's hold on the new pool becomes its only owning reference.
    pool->release();
}

void AutoreleasePoolStack::popPool() {
    if (!currentPool_) return;
    uint32_t n = pools_->count();
    currentPool_->drain();
    // With one pool it is drained but kept. With two, the second is drained, erased and released,
    // and the first becomes current.
    if (n >= 2) {
        pools_->eraseAt(n - 1, true);
        currentPool_ = static_cast<AutoreleasePool*>(pools_->at(n - 2));
    }
}

void AutoreleasePoolStack::addObject(Object* obj) {
    if (!currentPool_) pushPool();
    currentPool_->addObject(obj);
}

void AutoreleasePoolStack::removeObject(Object* obj) {
    if (!currentPool_) return;
    Array& objects = *currentPool_->managedObjects_;
    // One erase per recorded autorelease, with false so obj's reference count is untouched; only
    // the current pool is searched.
    for (uint32_t n = obj->autoreleaseCount_; n > 0; --n) objects.erase(obj, false);
}

}  // namespace vm
