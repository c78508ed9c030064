/*
 * Tests how the shared message pump turns SDL events into engine messages and hands them out. Key
 * events become key, system-key and character messages; window and quit events become size and
 * close messages; mouse events carry position and button state; audio notifications cross threads
 * into the queue. Events are pushed onto SDL's queue and read back with poll(); dispatch() gives
 * window messages to the procedure routed to one window id, runs the audio handler and keeps the
 * shift state. The fixture saves the routing and drains the queue before each test, and restores
 * and drains after it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/platform/MessagePump.h"
#include "engine/platform/input/VirtualKeys.h"

using namespace vm;

namespace {

// Each test starts with an empty queue and its own window procedure, and
// gives the previous routing back afterwards (a view made by another test
// of this program may be routed).
struct MessagePumpTest : ::testing::Test {
    // A reference to the process-wide pump, which other tests and any view in this program use
    // too.
    MessagePump& pump = MessagePump::shared();
    MessagePump::WindowProcedure savedProcedure;
    uint32_t savedWindow = 0;

    void SetUp() override {
        // The routing is saved before anything else, so TearDown can give it back whatever a test
        // changes.
        savedProcedure = pump.windowProcedure();
        savedWindow = pump.routedWindowId();
        drain();
    }
    void TearDown() override {
        drain();
        pump.setWindowProcedure(savedWindow, savedProcedure);
        // Clears the audio handler so a later notification cannot call a test's lambda after its
        // captured locals are gone.
        pump.setAudioNotifyHandler({});
    }
    void drain() {
        Message m;
        while (pump.poll(m)) {
        }
    }
    std::vector<Message> pollAll() {
        std::vector<Message> out;
        Message m;
        while (pump.poll(m)) out.push_back(m);
        return out;
    }
    // Builds a key event for window 5; the pressed state follows the type, and a nonzero repeat
    // marks a held key's repeat.
    static void pushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0, Uint16 mod = KMOD_NONE) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.key.windowID = 5;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = 5;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

}  // namespace

// SDL repeats become plain KeyDown messages; Right arrives as 39, and the window id is carried
// over.
TEST_F(MessagePumpTest, HeldKeyGivesRepeatedPressesThenOneRelease) {
    pushKey(SDL_KEYDOWN, SDLK_RIGHT);
    pushKey(SDL_KEYDOWN, SDLK_RIGHT, 1);
    pushKey(SDL_KEYDOWN, SDLK_RIGHT, 1);
    pushKey(SDL_KEYUP, SDLK_RIGHT);
    std::vector<Message> got = pollAll();
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].kind, Message::KeyDown);
    EXPECT_EQ(got[3].kind, Message::KeyUp);
    for (const Message& m : got) {
        EXPECT_EQ(m.keyCode, 39);
        EXPECT_EQ(m.windowId, 5u);
    }
}

// Alt with x gives a system key-down with code 'X'; F10 alone is a system key both down and up;
// pressing Alt itself is one too; Shift+F1 stays an ordinary F1, 112.
TEST_F(MessagePumpTest, AltCombinationsAndF10AreSystemKeys) {
    pushKey(SDL_KEYDOWN, SDLK_x, 0, KMOD_LALT);
    pushKey(SDL_KEYDOWN, SDLK_F10);
    pushKey(SDL_KEYUP, SDLK_F10);
    pushKey(SDL_KEYDOWN, SDLK_LALT);
    pushKey(SDL_KEYDOWN, SDLK_F1, 0, KMOD_LSHIFT);
    std::vector<Message> got = pollAll();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].kind, Message::SysKeyDown);
    EXPECT_EQ(got[0].keyCode, 'X');
    EXPECT_EQ(got[1].kind, Message::SysKeyDown);
    EXPECT_EQ(got[2].kind, Message::SysKeyUp);
    EXPECT_EQ(got[3].kind, Message::SysKeyDown);
    // Shift is no system modifier.
    EXPECT_EQ(got[4].kind, Message::KeyDown);
    EXPECT_EQ(got[4].keyCode, 112);
}

// Return went down as a system key, so its release is sent as one as well, even though Alt was let
// go first.
TEST_F(MessagePumpTest, AltReturnStaysASystemKeyWhenAltIsLetGoFirst) {
    pushKey(SDL_KEYDOWN, SDLK_RETURN, 0, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_LALT);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    std::vector<Message> got;
    for (const Message& m : pollAll())
        if (m.kind != Message::Char) got.push_back(m);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].kind, Message::SysKeyDown);
    EXPECT_EQ(got[2].kind, Message::SysKeyUp) << "no release of Return reaches the screens";
    EXPECT_EQ(got[2].keyCode, 13);
    EXPECT_EQ(got[3].kind, Message::KeyDown) << "a later plain Return is an ordinary key";
    EXPECT_EQ(got[4].kind, Message::KeyUp);
}

// A key with no virtual code is dropped without any message.
TEST_F(MessagePumpTest, KeysWithoutACodeMakeNoMessage) {
    pushKey(SDL_KEYDOWN, SDLK_AUDIOPLAY);
    EXPECT_TRUE(pollAll().empty());
}

// The Return key-down gives a KeyDown and a Char 13; the text is decoded as UTF-8 into one Char
// per code point, and the stray byte becomes U+FFFD, so 1 + 7 = 8 messages.
TEST_F(MessagePumpTest, TextAndControlKeysBecomeCharacterMessages) {
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    // "a", "é", "€", an emoji, then a stray continuation byte.
    std::strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80z");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<Message> got = pollAll();
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].kind, Message::KeyDown);
    const int32_t expected[] = {13, 'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, 'z'};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(got[i + 1].kind, Message::Char);
        EXPECT_EQ(got[i + 1].code, expected[i]) << i;
    }
}

// Minimise and restore become Size messages; SHOWN makes none, so five events give four messages.
TEST_F(MessagePumpTest, WindowEventsBecomeSizeAndCloseMessages) {
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // A termination signal reaches SDL as a quit request: also a close.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    std::vector<Message> got = pollAll();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, Message::Size);
    EXPECT_EQ(got[0].code, Message::Minimised);
    EXPECT_EQ(got[1].kind, Message::Size);
    EXPECT_EQ(got[1].code, Message::Restored);
    EXPECT_EQ(got[2].kind, Message::Close);
    EXPECT_EQ(got[2].windowId, 5u);
    EXPECT_EQ(got[3].kind, Message::Close);
    // The quit request becomes a Close with window id 0, which belongs to no one window.
    EXPECT_EQ(got[3].windowId, 0u);
}

// Right-button presses and releases make no message, so five events give three; motion reports
// every button still held, and a release from the touch mouse id is flagged fromTouch.
TEST_F(MessagePumpTest, MouseMessagesCarryPositionAndButtonState) {
    auto button = [](Uint32 type, Uint8 which, int x, int y, Uint32 mouse = 0) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.button.button = which;
        e.button.which = mouse;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20);
    SDL_Event move;
    SDL_zero(move);
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 11;
    move.motion.y = 22;
    SDL_PushEvent(&move);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 11, 22);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 23, SDL_TOUCH_MOUSEID);

    std::vector<Message> got = pollAll();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, Message::LeftButtonDown);
    // Shift and Control bits are masked out because the test does not set them.
    EXPECT_EQ(got[0].buttons & ~(Message::MkShift | Message::MkControl), Message::MkLButton);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got[1].kind, Message::MouseMove);
    EXPECT_EQ(got[1].buttons & ~(Message::MkShift | Message::MkControl), Message::MkLButton | Message::MkRButton);
    EXPECT_FALSE(got[1].fromTouch);
    EXPECT_EQ(got[2].kind, Message::LeftButtonUp);
    EXPECT_EQ(got[2].buttons & ~(Message::MkShift | Message::MkControl), 0);
    EXPECT_TRUE(got[2].fromTouch);
}

// postAudioNotify is static and is called from another thread; its messages queue in order, and
// the handler runs only when the main thread dispatches them.
TEST_F(MessagePumpTest, AudioNotificationsFromAnotherThreadReachTheHandlerWhenDispatched) {
    std::vector<int> notified;
    pump.setAudioNotifyHandler([&](int id) { notified.push_back(id); });
    std::thread audio([] {
        MessagePump::postAudioNotify(7);
        MessagePump::postAudioNotify(9);
    });
    audio.join();
    EXPECT_TRUE(pump.waitForMessage(1000));

    Message m;
    ASSERT_TRUE(pump.poll(m));
    EXPECT_EQ(m.kind, Message::AudioNotify);
    EXPECT_EQ(m.code, 7);
    // Nothing runs until the main loop dispatches it.
    EXPECT_TRUE(notified.empty());
    pump.dispatch(m);
    ASSERT_TRUE(pump.poll(m));
    pump.dispatch(m);
    EXPECT_EQ(notified, (std::vector<int>{7, 9}));
}

// dispatch hands a message to the procedure only when its window id matches the routed one, or
// when it names no window, as the plain close does; quit and audio messages never reach it.
TEST_F(MessagePumpTest, WindowMessagesGoOnlyToTheRoutedWindow) {
    std::vector<Message::Kind> seen;
    pump.setWindowProcedure(5, [&](const Message& m) { seen.push_back(m.kind); });

    Message ours = Message::keyDown(65);
    ours.windowId = 5;
    Message other = Message::keyUp(65);
    other.windowId = 6;
    Message anyWindow = Message::close();
    for (const Message& m : {ours, other, anyWindow, Message::quit(0), Message::audioNotify(1)}) pump.dispatch(m);
    EXPECT_EQ(seen, (std::vector<Message::Kind>{Message::KeyDown, Message::Close}));

    // With routing cleared, nothing reaches the old procedure any more.
    pump.setWindowProcedure(0, {});
    pump.dispatch(ours);
    EXPECT_EQ(seen.size(), 2u);
}

// waitForMessage(0) returns at once: false on an empty queue, true once something is posted; post
// and postQuit keep their order, and the quit carries its code.
TEST_F(MessagePumpTest, PostedMessagesComeBackInOrderWithTheQuitCode) {
    EXPECT_FALSE(pump.waitForMessage(0));
    pump.post(Message::keyDown(38));
    pump.postQuit(3);
    EXPECT_TRUE(pump.waitForMessage(0));
    std::vector<Message> got = pollAll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Message::KeyDown);
    EXPECT_EQ(got[1].kind, Message::Quit);
    EXPECT_EQ(got[1].code, 3);
}

TEST_F(MessagePumpTest, ShiftStateFollowsDispatchedKeyMessages) {
    // Routing is cleared so the shift messages are only tracked, not delivered to any window.
    pump.setWindowProcedure(0, {});
    EXPECT_FALSE(pump.isShiftDown());
    pump.dispatch(Message::keyDown(VirtualKeys::Shift));
    EXPECT_TRUE(pump.isShiftDown());
    // A posted but not yet handled release does not count yet.
    pump.post(Message::keyUp(VirtualKeys::Shift));
    EXPECT_TRUE(pump.isShiftDown());
    Message m;
    ASSERT_TRUE(pump.poll(m));
    pump.dispatch(m);
    EXPECT_FALSE(pump.isShiftDown());
}
