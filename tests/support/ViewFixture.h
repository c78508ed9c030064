#pragma once

#include <string>

#include "tests/support/PoolTest.h"

namespace vm {
class EGLView;
class KeypadDispatcher;
class TouchDispatcher;
}  // namespace vm

namespace vm::test {

// Fixture for tests that drive the real view (testView(): the game's 160×144
// frame at zoom 2, attached to the director). Each test gets a
// fresh touch and keypad dispatcher and no keyboard receivers; touches and
// design-resolution changes a test leaves behind are undone afterwards.
// Needs a display: run under tools/with-display.sh.
struct ViewFixture : PoolTest {
    void SetUp() override;
    void TearDown() override;

    // A design resolution other than the frame size, undone after the test.
    void setDesignResolution(float width, float height, int policy);

    EGLView* view = nullptr;
    TouchDispatcher* touches = nullptr;
    KeypadDispatcher* keypad = nullptr;

private:
    bool designChanged_ = false;
};

}  // namespace vm::test
