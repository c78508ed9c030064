#pragma once

#include "engine/core/Object.h"

namespace vm {

class Array;

// Holds one pending release for each time an object was autoreleased.
// Draining gives those references back, newest first.
class AutoreleasePool : public Object {
public:
    AutoreleasePool();
    ~AutoreleasePool() override;

    // Moves the caller's reference to obj into the pool.
    void addObject(Object* obj);
    void drain();

    const Array& managedObjects() const { return *managedObjects_; }

private:
    friend class AutoreleasePoolStack;
    Array* managedObjects_;
};

// The process-wide stack of pools. The director pushes a second pool while it
// initialises and pops once per frame; from the second frame on a single
// pool remains and is drained every frame.
class AutoreleasePoolStack {
public:
    static AutoreleasePoolStack& shared();
    // Drains every pool and forgets the singleton; a later shared() starts anew.
    static void destroyShared();
    static bool exists();

    void pushPool();
    void popPool();
    void addObject(Object* obj);
    // Takes every entry of obj out of the current pool without releasing it.
    void removeObject(Object* obj);

    AutoreleasePool* currentPool() const { return currentPool_; }
    unsigned poolCount() const;

private:
    AutoreleasePoolStack();
    ~AutoreleasePoolStack();

    Array* pools_;
    AutoreleasePool* currentPool_ = nullptr;
};

}  // namespace vm
