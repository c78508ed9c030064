/*
 * Gives each view test the shared window and empty touch and keypad dispatchers, with the
 * autorelease pool reset around the test. TearDown swaps in fresh dispatchers again, so receivers
 * a test registered go away. It then releases any mouse button or touch left down, and restores
 * the 160×144 ExactFit design resolution if the test changed it.
 */
#include "tests/support/ViewFixture.h"

#include <cstdint>

#include "engine/core/Director.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/input/KeypadDispatcher.h"
#include "engine/platform/input/TouchDispatcher.h"
#include "tests/support/TestView.h"

namespace vm::test {

namespace {

// Fresh dispatchers without receivers; the old ones (and the test's
// receivers they hold) go.
void replaceDispatchers(TouchDispatcher*& touches, KeypadDispatcher*& keypad) {
    Director* director = Director::shared();
    touches = new TouchDispatcher();
    touches->init();
    director->setTouchDispatcher(touches);
    touches->release();
    keypad = new KeypadDispatcher();
    director->setKeypadDispatcher(keypad);
    keypad->release();
    director->getKeyboardDispatcher()->setPressReceiver(nullptr);
    director->getKeyboardDispatcher()->setReleaseReceiver(nullptr);
}

}  // namespace

void ViewFixture::SetUp() {
    PoolTest::SetUp();
    view = testView();
    // A failed assertion returns from SetUp here, before the dispatchers are replaced. TearDown
    // still runs, and it checks view before using it.
    ASSERT_NE(view, nullptr) << "no window or OpenGL context (is there a display?)";
    replaceDispatchers(touches, keypad);
}

void ViewFixture::TearDown() {
    replaceDispatchers(touches, keypad);
    if (view) {
        // Lift the mouse and every finger a test may have left down.
        view->setTouchReceiver(touches);
        view->handleMessage(Message::mouse(Message::LeftButtonUp, 0, 0, 0));
        // Each id from -2 to 199 is cancelled separately, with zero coordinates, through the fresh
        // dispatcher just set as the receiver.
        for (intptr_t id = -2; id < 200; ++id) {
            float zero = 0;
            view->cancelTouches(1, &id, &zero, &zero);
        }
        if (designChanged_) view->setDesignResolution(160, 144, EGLViewProtocol::ExactFit);
        designChanged_ = false;
    }
    PoolTest::TearDown();
}

void ViewFixture::setDesignResolution(float width, float height, int policy) {
    designChanged_ = true;
    view->setDesignResolution(width, height, policy);
}

}  // namespace vm::test
