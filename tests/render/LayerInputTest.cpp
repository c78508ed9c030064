/*
 * Tests that a Layer registers with the touch and keypad dispatchers only while it is running.
 * Enabling input before onEnter only records the setting, registration happens on entry or when
 * enabled while running, and onExit or disabling removes it. The touch mode and priority decide
 * whether the layer gets a standard handler or a targeted one. Each test hands fresh dispatchers
 * to the shared Director, so handler counts always start at zero.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/platform/input/KeypadDispatcher.h"
#include "engine/platform/input/KeypadHandler.h"
#include "engine/platform/input/TargetedTouchHandler.h"
#include "engine/platform/input/TouchDispatcher.h"
#include "engine/render/Layer.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// Each test gets empty touch and keypad dispatchers.
struct LayerInput : test::PoolTest {
    void SetUp() override {
        test::PoolTest::SetUp();
        // A new dispatcher for every test means no registration left by an earlier test can show
        // up in the counts checked below.
        touches = new TouchDispatcher();
        Director::shared()->setTouchDispatcher(touches);
        touches->release();
        keypad = new KeypadDispatcher();
        Director::shared()->setKeypadDispatcher(keypad);
        keypad->release();
        layer = new Layer();
        layer->init();
    }
    void TearDown() override {
        // onExit runs only when a test left the layer running, so its registrations are removed
        // before the fixture drops the reference it took with new.
        if (layer->isRunning()) layer->onExit();
        layer->release();
        test::PoolTest::TearDown();
    }
    // Returns the one touch handler in either list, looking in the targeted list first when it has
    // entries. It fails the test unless both lists together hold exactly one handler, and it
    // returns null when both are empty.
    const TouchHandler* onlyTouchHandler() const {
        const Array& list = touches->targetedHandlers().count() ? touches->targetedHandlers()
                                                                 : touches->standardHandlers();
        EXPECT_EQ(touches->targetedHandlers().count() + touches->standardHandlers().count(), 1u);
        return list.count() ? static_cast<TouchHandler*>(list.at(0)) : nullptr;
    }
    TouchDispatcher* touches = nullptr;
    KeypadDispatcher* keypad = nullptr;
    Layer* layer = nullptr;
};

}  // namespace

// setTouchEnabled and setKeypadEnabled come before onEnter, so the zero counts show that enabling
// alone registers nothing.
TEST_F(LayerInput, RegistersOnlyWhileRunning) {
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    EXPECT_EQ(touches->standardHandlers().count(), 0u);
    EXPECT_EQ(keypad->handlers().count(), 0u);

    layer->onEnter();
    const TouchHandler* handler = onlyTouchHandler();
    ASSERT_NE(handler, nullptr);
    // The static_cast turns the layer into its TouchDelegate base pointer, which is the pointer
    // type the handler stores, so the comparison checks identity.
    EXPECT_EQ(handler->getDelegate(), static_cast<TouchDelegate*>(layer));
    EXPECT_EQ(touches->standardHandlers().count(), 1u);
    ASSERT_EQ(keypad->handlers().count(), 1u);
    EXPECT_EQ(static_cast<KeypadHandler*>(keypad->handlers().at(0))->getDelegate(),
              static_cast<KeypadDelegate*>(layer));

    layer->onExit();
    EXPECT_EQ(touches->standardHandlers().count(), 0u);
    EXPECT_EQ(keypad->handlers().count(), 0u);
    // After onExit the dispatchers no longer hold the layer, so only the fixture's own reference
    // from new is left, a count of 1.
    EXPECT_EQ(layer->retainCount(), 1);
}

// The layer is already running, so each setter has to register or unregister at once instead of
// waiting for onEnter.
TEST_F(LayerInput, EnablingWhileRunningRegistersAtOnceAndDisablingRemoves) {
    layer->onEnter();
    layer->setKeypadEnabled(true);
    layer->setTouchEnabled(true);
    EXPECT_EQ(keypad->handlers().count(), 1u);
    EXPECT_EQ(touches->standardHandlers().count(), 1u);
    layer->setKeypadEnabled(false);
    layer->setTouchEnabled(false);
    EXPECT_EQ(keypad->handlers().count(), 0u);
    EXPECT_EQ(touches->standardHandlers().count(), 0u);
}

TEST_F(LayerInput, OneByOneModeRegistersASwallowingTargetedReceiverThatFollowsPriorityChanges) {
    layer->setTouchMode(Layer::TouchesOneByOne);
    layer->setTouchPriority(-3);
    layer->setTouchEnabled(true);
    layer->onEnter();
    // dynamic_cast gives null for a handler that is not targeted, and the ASSERT below stops the
    // test in that case.
    auto* targeted = dynamic_cast<const TargetedTouchHandler*>(onlyTouchHandler());
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(targeted->getPriority(), -3);
    EXPECT_TRUE(targeted->isSwallowingTouches());

    // The handler is looked up again after this change instead of being read through the old
    // pointer. The one-handler check inside onlyTouchHandler also shows that the -3 entry did not
    // stay behind.
    layer->setTouchPriority(4);
    targeted = dynamic_cast<const TargetedTouchHandler*>(onlyTouchHandler());
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(targeted->getPriority(), 4);

    // Back to all at once: a standard receiver of priority 0.
    layer->setTouchMode(Layer::TouchesAllAtOnce);
    const TouchHandler* standard = onlyTouchHandler();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(touches->standardHandlers().count(), 1u);
    // The priority is 0 even though the layer's touch priority is still 4, so the standard
    // registration does not carry that priority.
    EXPECT_EQ(standard->getPriority(), 0);
}
