/*
 * Tests how game controllers become keyboard messages: the fixed mapping of buttons and left-stick
 * directions to virtual keys, and, through an SDL virtual controller, the down, repeat and up
 * messages the pump produces as the pad is pressed, leaned, unplugged and plugged in again. The
 * VirtualPad fixture attaches the pad and puts the shared clock on manual time so repeats come at
 * exact moments; keys() updates SDL's joystick state and then reads the pump's messages back as
 * short strings. TearDown detaches the pad, drains what that produces and puts the clock back on
 * real time.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Gamepads.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/VirtualKeys.h"

using namespace vm;

namespace {

// "down 32", "repeat 32", "up 32": the key messages as the window sees them.
std::string describe(const Message& m) {
    // The repeat flag separates a held key's repeats from its first press; key codes are printed
    // in decimal, so Space is "down 32".
    if (m.kind == Message::KeyDown) return (m.repeat ? "repeat " : "down ") + std::to_string(m.keyCode);
    if (m.kind == Message::KeyUp) return "up " + std::to_string(m.keyCode);
    // Any other message shows as "other", so an unexpected message still fails a comparison
    // instead of vanishing.
    return "other";
}

// A controller made by SDL itself, driven through the message pump the
// window reads. The clock is manual, so repeats come at exact times.
struct VirtualPad : ::testing::Test {
    SDL_Joystick* joystick = nullptr;
    // -1 means no pad is attached; the unplugging test sets it after detaching so TearDown does
    // not detach twice.
    int deviceIndex = -1;

    void SetUp() override {
        // Hidden test windows never have the focus SDL otherwise asks for.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Time stands still from here; wait() moves it forward by hand, in microseconds.
        Clock::shared().useManual(1000000);
        // Makes sure the shared pump exists before the queue is drained and the pad attached.
        MessagePump::shared();
        // Clears messages left by earlier tests so the first keys() sees only this test's.
        drain();
        // A virtual controller with every standard axis and button and no hats.
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(deviceIndex)) << "SDL gives its virtual pads a controller mapping";
        // keys() also runs SDL's update here; plugging the pad in must give no key messages.
        EXPECT_TRUE(keys().empty());
        ASSERT_EQ(MessagePump::shared().gamepads().openCount(), 1u) << "the plugged-in pad is opened";
    }
    void TearDown() override {
        // The pad is closed before its device is detached.
        if (joystick) SDL_JoystickClose(joystick);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        drain();
        Clock::shared().useReal();
    }
    static void drain() {
        Message m;
        while (MessagePump::shared().poll(m)) {
        }
    }
    // The key messages waiting in the pump, in order.
    static std::vector<std::string> keys() {
        // Virtual button and axis values are applied to SDL's joystick state on update, so without
        // this call the pump would not yet see them.
        SDL_JoystickUpdate();
        std::vector<std::string> got;
        Message m;
        while (MessagePump::shared().poll(m)) got.push_back(describe(m));
        return got;
    }
    // The controller button enum value is used directly as the virtual joystick's button index.
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    // Values are cast to Sint16, so the usable range is -32768 to 32767.
    void axis(SDL_GameControllerAxis a, int value) { SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(value)); }
    // Seconds become microseconds: 0.001 s advances the clock by 1000.
    static void wait(double seconds) { Clock::shared().advance(static_cast<int64_t>(seconds * 1000000)); }
};

}  // namespace

TEST(Gamepads, ButtonsAndStickFoldIntoTheGamesKeys) {
    const struct {
        int button;
        int32_t key;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeys::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VirtualKeys::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VirtualKeys::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VirtualKeys::Right},
        {SDL_CONTROLLER_BUTTON_A, VirtualKeys::Space},        {SDL_CONTROLLER_BUTTON_B, VirtualKeys::Escape},
        {SDL_CONTROLLER_BUTTON_START, VirtualKeys::Return},   {SDL_CONTROLLER_BUTTON_BACK, VirtualKeys::Backspace},
        {SDL_CONTROLLER_BUTTON_X, 0},                         {SDL_CONTROLLER_BUTTON_GUIDE, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    };
    // Buttons mapped to 0 give no key at all.
    for (const auto& b : buttons) EXPECT_EQ(Gamepads::keyForButton(b.button), b.key) << b.button;

    // Exactly StickDeadZone counts as a lean and one less does not, in both directions; on SDL's Y
    // axis negative is up.
    const int dead = Gamepads::StickDeadZone;
    const struct {
        int axis, value;
        int32_t key;
    } sticks[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, VirtualKeys::Left}, {SDL_CONTROLLER_AXIS_LEFTX, 32767, VirtualKeys::Right},
        {SDL_CONTROLLER_AXIS_LEFTY, -dead, VirtualKeys::Up},    {SDL_CONTROLLER_AXIS_LEFTY, dead, VirtualKeys::Down},
        {SDL_CONTROLLER_AXIS_LEFTX, dead - 1, 0},               {SDL_CONTROLLER_AXIS_LEFTY, -dead + 1, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, 0},                      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 0},
    };
    for (const auto& s : sticks) EXPECT_EQ(Gamepads::keyForStick(s.axis, s.value), s.key) << s.axis << " " << s.value;
}

TEST_F(VirtualPad, AHeldButtonPressesRepeatsAndReleasesLikeAHeldKey) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(keys(), std::vector<std::string>{"down 32"});
    // One millisecond short of RepeatDelay gives nothing; the final millisecond makes exactly one
    // repeat, then one more per RepeatInterval.
    wait(Gamepads::RepeatDelay - 0.001);
    EXPECT_TRUE(keys().empty()) << "no repeat before the delay";
    wait(0.001);
    EXPECT_EQ(keys(), std::vector<std::string>{"repeat 32"});
    wait(Gamepads::RepeatInterval);
    EXPECT_EQ(keys(), std::vector<std::string>{"repeat 32"});
    wait(1.0);
    EXPECT_EQ(keys(), std::vector<std::string>{"repeat 32"}) << "a late look gives one repeat, not a burst";
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(keys(), std::vector<std::string>{"up 32"});
    // After the release no repeat follows, however long the clock runs.
    wait(1.0);
    EXPECT_TRUE(keys().empty());
}

// Left counts as held while either the stick or the d-pad holds it: the down comes when the first
// source presses, the up only when the last one lets go.
TEST_F(VirtualPad, StickLeansBeyondTheDeadZoneAndAgreesWithTheDpad) {
    axis(SDL_CONTROLLER_AXIS_LEFTX, Gamepads::StickDeadZone / 2);
    EXPECT_TRUE(keys().empty()) << "inside the dead zone";
    // -30000 leans well past the dead zone to the left, giving Left, 37.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(keys(), std::vector<std::string>{"down 37"});
    // The d-pad pressed the same way while the stick leans: still one key.
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_TRUE(keys().empty());
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_TRUE(keys().empty()) << "the d-pad still holds Left";
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(keys(), std::vector<std::string>{"up 37"});
    // Straight from one side to the other.
    axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(keys(), std::vector<std::string>{"down 40"});
    // Swinging from down to up in one update releases the old key before pressing the new one.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ(keys(), (std::vector<std::string>{"up 40", "down 38"}));
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(keys(), std::vector<std::string>{"up 38"});
}

TEST_F(VirtualPad, UnpluggingReleasesWhatThePadHeldAndPluggingInAgainWorks) {
    button(SDL_CONTROLLER_BUTTON_START, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(keys(), (std::vector<std::string>{"down 13", "down 39"}));
    // The pad is closed and detached here, so TearDown must not do it again.
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex), 0);
    deviceIndex = -1;
    std::vector<std::string> released = keys();
    // The order of the two releases is not fixed, so they are sorted before comparing.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::string>{"up 13", "up 39"}));
    EXPECT_EQ(MessagePump::shared().gamepads().openCount(), 0u);
    wait(1.0);
    // Start and Right were held when the pad went; none of them may keep repeating.
    EXPECT_TRUE(keys().empty()) << "nothing repeats after the pad is gone";

    deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(deviceIndex, 0);
    joystick = SDL_JoystickOpen(deviceIndex);
    // Plugging in again gives no key messages; the new pad is opened and its Back button gives
    // Backspace, 8.
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(MessagePump::shared().gamepads().openCount(), 1u);
    button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(keys(), std::vector<std::string>{"down 8"});
    button(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_EQ(keys(), std::vector<std::string>{"up 8"});
}
