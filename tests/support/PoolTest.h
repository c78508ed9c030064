#pragma once

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Object.h"

namespace vm::test {

// Fixture for tests that make autoreleased objects: every test starts and
// ends with no pool, so nothing leaks from one test into the next.
struct PoolTest : ::testing::Test {
    void SetUp() override { AutoreleasePoolStack::destroyShared(); }
    void TearDown() override { AutoreleasePoolStack::destroyShared(); }
    // What the director does after each frame.
    static void drain() { AutoreleasePoolStack::shared().popPool(); }
};

// An object that counts its own destruction.
struct Tracked : Object {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

}  // namespace vm::test
