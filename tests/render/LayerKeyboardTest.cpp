/*
 * Tests how a Layer takes over the Director's keyboard dispatcher, which holds one press receiver
 * and one release receiver. KeyLayer appends every key it gets to a shared log, so tests can check
 * which layer received each key and in what order. Enabling gives both receivers to the layer that
 * enabled most recently. Disabling any layer clears both receivers, and destroying a layer clears
 * only the receivers that still point to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/render/Layer.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// One logged key event. The layer is compared by address, so the log tells apart two layers that
// are otherwise alike.
struct KeyLog {
    const void* layer;
    int code;
    bool pressed;
    bool operator==(const KeyLog& o) const { return layer == o.layer && code == o.code && pressed == o.pressed; }
};

struct KeyLayer : Layer {
    explicit KeyLayer(std::vector<KeyLog>* log) : log(log) {}
    void keyPressed(int32_t code) override { log->push_back({this, code, true}); }
    void keyReleased(int32_t code) override { log->push_back({this, code, false}); }
    std::vector<KeyLog>* log;
};

struct LayerKeyboard : test::PoolTest {
    void SetUp() override {
        test::PoolTest::SetUp();
        // The dispatcher is shared through the Director for the whole test run, so both receivers
        // are cleared to stop one test's layers from receiving keys in the next test.
        keyboard = Director::shared()->getKeyboardDispatcher();
        keyboard->setPressReceiver(nullptr);
        keyboard->setReleaseReceiver(nullptr);
    }
    // Returns an initialised layer that writes to this fixture's log. The test owns the reference
    // from new and must release it.
    KeyLayer* layer() {
        auto* l = new KeyLayer(&log);
        l->init();
        return l;
    }
    KeyboardDispatcher* keyboard = nullptr;
    std::vector<KeyLog> log;
};

}  // namespace

TEST_F(LayerKeyboard, EnablingHandsBothKeyKindsToThisLayerEvenWhenNotRunning) {
    KeyLayer* l = layer();
    EXPECT_FALSE(l->isRunning());
    l->setKeyboardEnabled(true);
    EXPECT_TRUE(l->isKeyboardEnabled());
    // dispatchKey returns true because a receiver took the key, even though the layer never ran
    // onEnter.
    EXPECT_TRUE(keyboard->dispatchKey(39, true));
    EXPECT_TRUE(keyboard->dispatchKey(39, false));
    EXPECT_EQ(log, (std::vector<KeyLog>{{l, 39, true}, {l, 39, false}}));
    l->release();
}

TEST_F(LayerKeyboard, NewestEnablingLayerTakesTheKeysAndAnyDisableEmptiesTheDispatcher) {
    KeyLayer* older = layer();
    KeyLayer* newer = layer();
    older->setKeyboardEnabled(true);
    newer->setKeyboardEnabled(true);
    keyboard->dispatchKey(65, true);
    EXPECT_EQ(log, (std::vector<KeyLog>{{newer, 65, true}}));

    older->setKeyboardEnabled(false);
    EXPECT_FALSE(keyboard->hasPressReceiver());
    EXPECT_FALSE(keyboard->hasReleaseReceiver());
    // With no receiver left, dispatchKey returns false and nothing is logged.
    EXPECT_FALSE(keyboard->dispatchKey(65, false));

    // Enabling again only counts as a change for a layer that was disabled.
    newer->setKeyboardEnabled(true);
    // newer still has its enabled flag set, so setting it to true again is no change and nothing
    // is re-registered.
    EXPECT_FALSE(keyboard->hasPressReceiver());
    // older was disabled, so enabling it counts as a change and it takes both receivers.
    older->setKeyboardEnabled(true);
    keyboard->dispatchKey(13, true);
    EXPECT_EQ(log.back(), (KeyLog{older, 13, true}));
    older->release();
    newer->release();
}

TEST_F(LayerKeyboard, DestroyedLayerTakesOnlyItsOwnReceiversWithIt) {
    KeyLayer* screen = layer();
    screen->setKeyboardEnabled(true);
    KeyLayer* next = layer();
    next->setKeyboardEnabled(true);  // as a key handler creating the next screen does
    // screen's receivers were already replaced by next, so destroying screen must leave next's
    // receivers in place.
    screen->release();
    EXPECT_TRUE(keyboard->dispatchKey(40, false));
    EXPECT_EQ(log, (std::vector<KeyLog>{{next, 40, false}}));

    next->release();
    // Destroying the layer that held the receivers clears them, so the next dispatch finds no one.
    EXPECT_FALSE(keyboard->hasPressReceiver());
    EXPECT_FALSE(keyboard->dispatchKey(40, true));
}
