/*
 * Checks that key presses sent through the message pump reach the keyboard press receiver first,
 * and then the keypad delegates of the director's keypad dispatcher. Escape or Shift+F1 gives
 * back, and Shift+F2 gives menu. The fixture logs every key press as "key <code>" into the same
 * log the delegates write to, so each expected list shows that order. It hands out delegates that
 * it releases in TearDown. takeLog drains the log, so each check sees only its own events.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/input/KeypadDelegate.h"
#include "engine/platform/input/KeypadDispatcher.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/VirtualKeys.h"
#include "tests/support/ViewFixture.h"

using namespace vm;

namespace {

using Log = std::vector<std::string>;

// Logs "<name> back" or "<name> menu". onEvent runs only inside backClicked, which lets a test
// change the registrations while a delivery is under way.
struct KeypadReceiver : Object, KeypadDelegate {
    KeypadReceiver(std::string name, Log* log) : name(std::move(name)), log(log) {}
    void backClicked() override {
        log->push_back(name + " back");
        if (onEvent) onEvent();
    }
    void menuClicked() override { log->push_back(name + " menu"); }
    std::string name;
    Log* log;
    std::function<void()> onEvent;
};

// Keys go through the message pump, as from the window, so that the pump
// tracks the Shift state; the keyboard receiver writes into the same log.
struct KeypadDispatch : test::ViewFixture {
    void SetUp() override {
        test::ViewFixture::SetUp();
        KeyboardDispatcher* keyboard = Director::shared()->getKeyboardDispatcher();
        // Only presses are logged; releases reach no receiver, so a key's up message adds nothing
        // to the log.
        keyboard->setPressReceiver([this](int code) { log.push_back("key " + std::to_string(code)); });
    }
    void TearDown() override {
        // Lets go of every Shift variant first, so a Shift still held by a failed case does not
        // carry the pump's Shift state into the next test.
        for (int key : {VirtualKeys::Shift, VirtualKeys::LeftShift, VirtualKeys::RightShift}) send(Message::keyUp(key));
        test::ViewFixture::TearDown();
        // Each receiver was made with new, so it is released once here; any registration's own
        // reference is dropped separately.
        for (KeypadReceiver* r : made) r->release();
        made.clear();
    }
    KeypadReceiver* receiver(const char* name) {
        made.push_back(new KeypadReceiver(name, &log));
        return made.back();
    }
    void send(const Message& m) { MessagePump::shared().dispatch(m); }
    // Swapping leaves the member log empty, so the next takeLog returns only what happened after
    // this call.
    Log takeLog() {
        Log out;
        out.swap(log);
        return out;
    }
    Log log;
    std::vector<KeypadReceiver*> made;
};

}  // namespace

TEST_F(KeypadDispatch, EscapeWithoutReceiversGivesOnlyTheKeyPress) {
    send(Message::keyDown(VirtualKeys::Escape));
    // No delegate is registered, so Escape produces the keyboard press and nothing else.
    EXPECT_EQ(takeLog(), (Log{"key 27"}));
}

TEST_F(KeypadDispatch, KeysMakeKeypadEventsAfterTheKeyPress) {
    struct Case {
        int shift;  // 0: none held
        int key;
        Log expected;
    };
    const Case cases[] = {
        {0, VirtualKeys::Escape, {"key 27", "R back"}},
        {VirtualKeys::LeftShift, VirtualKeys::Escape, {"key 27", "R back"}},
        {0, VirtualKeys::F1, {"key 112"}},
        {0, VirtualKeys::F2, {"key 113"}},
        {VirtualKeys::LeftShift, VirtualKeys::F1, {"key 112", "R back"}},
        {VirtualKeys::RightShift, VirtualKeys::F2, {"key 113", "R menu"}},
        {VirtualKeys::Shift, VirtualKeys::F2, {"key 113", "R menu"}},
        {VirtualKeys::LeftShift, VirtualKeys::F1 + 2, {"key 114"}},
    };
    keypad->addKeypadDelegate(receiver("R"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " key " << c.key);
        if (c.shift) send(Message::keyDown(c.shift));
        // Drops the Shift key's own press line, so the expected list holds only the key under
        // test.
        takeLog();
        send(Message::keyDown(c.key));
        send(Message::keyUp(c.key));
        if (c.shift) send(Message::keyUp(c.shift));
        EXPECT_EQ(takeLog(), c.expected);
    }
}

TEST_F(KeypadDispatch, DelegateAddedTwiceHearsTwiceAndOneRemovalTakesTheFirst) {
    KeypadReceiver* a = receiver("A");
    KeypadReceiver* b = receiver("B");
    keypad->addKeypadDelegate(a);
    keypad->addKeypadDelegate(b);
    keypad->addKeypadDelegate(a);
    // A null delegate is not registered: the menu log below has three entries, not four.
    keypad->addKeypadDelegate(nullptr);
    keypad->dispatchKeypad(KeypadDispatcher::Menu);
    EXPECT_EQ(takeLog(), (Log{"A menu", "B menu", "A menu"}));
    // One reference comes from new and one from each of the two registrations of A.
    EXPECT_EQ(a->retainCount(), 3);

    // Only one registration goes, and it is the first one. That is why B is now called before the
    // remaining A.
    keypad->removeKeypadDelegate(a);
    keypad->dispatchKeypad(KeypadDispatcher::Back);
    // Code 7 is neither Back nor Menu, so it adds nothing to the log.
    keypad->dispatchKeypad(7);
    EXPECT_EQ(takeLog(), (Log{"B back", "A back"}));
    EXPECT_EQ(a->retainCount(), 2);
}

TEST_F(KeypadDispatch, ChangesDuringDeliveryWaitUntilItIsOverRemovalsFirst) {
    KeypadReceiver* a = receiver("A");
    KeypadReceiver* b = receiver("B");
    KeypadReceiver* c = receiver("C");
    // A leaves and brings C in; B is still called this time.
    a->onEvent = [&] {
        keypad->addKeypadDelegate(c);
        keypad->removeKeypadDelegate(a);
        EXPECT_TRUE(keypad->isDispatching());
        // Still 2 (A and B) inside the delivery: both the addition of C and the removal of A are
        // held back.
        EXPECT_EQ(keypad->handlers().count(), 2u);
    };
    keypad->addKeypadDelegate(a);
    keypad->addKeypadDelegate(b);
    send(Message::keyDown(VirtualKeys::Escape));
    EXPECT_EQ(takeLog(), (Log{"key 27", "A back", "B back"}));
    EXPECT_FALSE(keypad->isDispatching());

    send(Message::keyDown(VirtualKeys::Escape));
    // After delivery the removal is applied before the addition: A is gone and C is appended
    // behind B.
    EXPECT_EQ(takeLog(), (Log{"key 27", "B back", "C back"}));
}

TEST_F(KeypadDispatch, ReplacedDispatcherReceivesTheKeys) {
    auto* other = new KeypadDispatcher();
    Director::shared()->setKeypadDispatcher(other);
    // The test's own reference is dropped right away. Using the dispatcher on the next line relies
    // on setKeypadDispatcher having retained it.
    other->release();
    other->addKeypadDelegate(receiver("R"));
    send(Message::keyDown(VirtualKeys::Escape));
    EXPECT_EQ(takeLog(), (Log{"key 27", "R back"}));
}
