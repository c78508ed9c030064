/*
 * Sends key, character and window-size messages through the shared MessagePump to the test view,
 * and checks what reaches the keyboard dispatcher's press and release receivers, the view's keypad
 * handler, and the application's background and foreground hooks. SetUp installs receivers that
 * append to one log, drains any messages already queued, and clears the log, so each test sees
 * only what it posts. TearDown posts a Shift release and then removes every receiver. Entries
 * appear in the log in the order the messages were dispatched.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/VirtualKeys.h"
#include "tests/support/TestView.h"

using namespace vm;

namespace {

// Writes the two lifecycle hooks into the test's log; onLaunch succeeds and does nothing else.
struct HookApp : Application {
    std::vector<std::string>* log;
    explicit HookApp(std::vector<std::string>* log) : log(log) {}
    bool onLaunch() override { return true; }
    void onEnterBackground() override { log->push_back("background"); }
    void onEnterForeground() override { log->push_back("foreground"); }
};

// Messages go through the pump and the view's window procedure, as the
// frame loop delivers them; receivers record what reaches them.
struct ViewMessagesTest : ::testing::Test {
    EGLView* view = nullptr;
    KeyboardDispatcher* keyboard = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        view = test::testView();
        ASSERT_NE(view, nullptr);
        keyboard = Director::shared()->getKeyboardDispatcher();
        ASSERT_NE(keyboard, nullptr);
        keyboard->setPressReceiver([this](int k) { log.push_back("press " + std::to_string(k)); });
        keyboard->setReleaseReceiver([this](int k) { log.push_back("release " + std::to_string(k)); });
        view->setKeypadEventHandler([this](int kind) { log.push_back("keypad " + std::to_string(kind)); });
        handleAll();
        log.clear();
    }
    void TearDown() override {
        // A Shift left held would turn later F1 or F2 presses into keypad events, so it is
        // released before the next test.
        deliver({Message::keyUp(VirtualKeys::Shift)});
        if (keyboard) {
            keyboard->setPressReceiver({});
            keyboard->setReleaseReceiver({});
        }
        if (view) view->setKeypadEventHandler({});
    }
    void handleAll() {
        MessagePump& pump = MessagePump::shared();
        Message m;
        while (pump.poll(m)) pump.dispatch(m);
    }
    void deliver(std::initializer_list<Message> messages) {
        for (const Message& m : messages) MessagePump::shared().post(m);
        handleAll();
    }
};

}  // namespace

// Repeated key downs each reach the press receiver. Escape adds keypad 1 between its press and its
// release. F1 and F2 only add keypad 1 or 2 while Shift is held, and releasing Shift first cancels
// that. System key downs and character messages reach no receiver.
TEST_F(ViewMessagesTest, KeysReachTheKeyboardThenTheKeypad) {
    Message altX = Message::keyDown('X');
    altX.kind = Message::SysKeyDown;
    const struct {
        const char* name;
        std::vector<Message> messages;
        std::vector<std::string> expected;
    } cases[] = {
        {"held Right", {Message::keyDown(39), Message::keyDown(39), Message::keyDown(39), Message::keyUp(39)},
         {"press 39", "press 39", "press 39", "release 39"}},
        {"Escape", {Message::keyDown(27), Message::keyUp(27)}, {"press 27", "keypad 1", "release 27"}},
        {"F1 alone", {Message::keyDown(112)}, {"press 112"}},
        {"F2 alone", {Message::keyDown(113)}, {"press 113"}},
        {"Shift+F1", {Message::keyDown(16), Message::keyDown(112)}, {"press 16", "press 112", "keypad 1"}},
        {"Shift+F2", {Message::keyDown(16), Message::keyDown(113)}, {"press 16", "press 113", "keypad 2"}},
        {"Shift let go before F1",
         {Message::keyDown(16), Message::keyUp(16), Message::keyDown(112)},
         {"press 16", "release 16", "press 112"}},
        {"system keys and text", {altX, Message::character('a'), Message::character(8)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        for (const Message& m : c.messages) MessagePump::shared().post(m);
        handleAll();
        EXPECT_EQ(log, c.expected);
        // Shift is released after every case so its state cannot carry into the next case.
        deliver({Message::keyUp(VirtualKeys::Shift)});
    }
}

TEST_F(ViewMessagesTest, SystemKeysAreNotHandled) {
    Message sys = Message::keyDown(VirtualKeys::F10);
    sys.kind = Message::SysKeyDown;
    // The same F10 down is refused when it comes as a system key and handled when it comes as a
    // plain key.
    EXPECT_FALSE(view->handleMessage(sys));
    EXPECT_TRUE(view->handleMessage(Message::keyDown(VirtualKeys::F10)));
}

TEST_F(ViewMessagesTest, MinimiseAndRestoreReachTheApplication) {
    HookApp app(&log);
    // Minimised calls onEnterBackground and Restored calls onEnterForeground, in that order.
    deliver({Message::size(Message::Minimised), Message::size(Message::Restored)});
    EXPECT_EQ(log, (std::vector<std::string>{"background", "foreground"}));

    // Resizing the window tells the application at once, as during
    // start-up; a resize to the same size does not.
    log.clear();
    // Zoom 3, then 3 again, then 2 give two foreground calls, because the repeated size causes
    // none. The final 320x288 window is the 160x144 frame at zoom 2.
    view->setFrameZoomFactor(3);
    view->setFrameZoomFactor(3);
    view->setFrameZoomFactor(2);
    EXPECT_EQ(log, (std::vector<std::string>{"foreground", "foreground"}));
    int w = 0, h = 0;
    SDL_GetWindowSize(view->getWindowHandle(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 288);
}

TEST_F(ViewMessagesTest, WithoutAnApplicationSizeMessagesAreHarmless) {
    // The application from the previous test is gone. With none in place, size messages must be
    // dropped without a crash and without a log entry.
    ASSERT_EQ(Application::shared(), nullptr);
    deliver({Message::size(Message::Minimised), Message::size(Message::Restored)});
    EXPECT_TRUE(log.empty());
}
