// A player with a controller and a player with the keyboard get the same
// button calls on the screen, through the same window messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Gamepads.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/VirtualKeys.h"
#include "tests/support/PoolTest.h"
#include "tests/support/RecordingScreen.h"
#include "tests/support/TestView.h"

using namespace vm;
using vm::test::RecordingScreen;

namespace {

void handleAll() {
    SDL_JoystickUpdate();
    MessagePump& pump = MessagePump::shared();
    Message m;
    while (pump.poll(m)) pump.dispatch(m);
}

// Time passes a frame at a time, the messages handled between frames as
// the frame loop does.
void wait(double seconds) {
    int64_t left = static_cast<int64_t>(seconds * 1000000 + 0.5);
    while (left > 0) {
        const int64_t step = std::min<int64_t>(left, 16667);
        Clock::shared().advance(step);
        left -= step;
        handleAll();
    }
}

// One step of a scenario: a button of the game going down or up, then time.
struct Step {
    const char* button;  // up down left right A B start select
    bool down;
    double thenWait;
};

// Holding Right for 0.47 s (a press and two repeats), a walk up with the stick or the Up
// key, then each of A, B, Start and Select pressed and let go.
const std::vector<Step> kScenario = {
    {"right", true, 0.47}, {"right", false, 0.1},
    {"up", true, 0.1}, {"up", false, 0.1},
    {"A", true, 0.05}, {"A", false, 0.05}, {"B", true, 0.05}, {"B", false, 0.05},
    {"start", true, 0.05}, {"start", false, 0.05}, {"select", true, 0.05}, {"select", false, 0.05},
};

struct GamepadScenario : test::PoolTest {
    std::vector<std::string> log;
    void SetUp() override {
        test::PoolTest::SetUp();
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        Clock::shared().useManual(1000000);
        if (!test::testView()) GTEST_SKIP() << "no display";
        handleAll();
        RecordingScreen::create(&log);
    }
    void TearDown() override {
        if (Director::exists()) {
            Director::shared()->requestEnd();
            Director::shared()->runFrame();
        }
        Clock::shared().useReal();
        test::PoolTest::TearDown();
    }

    // The keyboard as the system sends it: the key's press, the system's
    // repeats while it is held (at the pads' pace, for comparison), its release.
    std::vector<std::string> playOnKeyboard() {
        log.clear();
        const std::map<std::string, int32_t> keys = {
            {"up", VirtualKeys::Up}, {"right", VirtualKeys::Right}, {"A", VirtualKeys::Space},
            {"B", VirtualKeys::Escape}, {"start", VirtualKeys::Return}, {"select", VirtualKeys::Backspace}};
        for (const Step& step : kScenario) {
            const int32_t key = keys.at(step.button);
            MessagePump::shared().post(step.down ? Message::keyDown(key) : Message::keyUp(key));
            handleAll();
            double left = step.thenWait;
            if (step.down && left >= Gamepads::RepeatDelay) {
                wait(Gamepads::RepeatDelay);
                left -= Gamepads::RepeatDelay;
                for (;;) {
                    Message repeat = Message::keyDown(key);
                    repeat.repeat = true;
                    MessagePump::shared().post(repeat);
                    handleAll();
                    if (left < Gamepads::RepeatInterval) break;
                    wait(Gamepads::RepeatInterval);
                    left -= Gamepads::RepeatInterval;
                }
            }
            wait(left);
        }
        return log;
    }

    std::vector<std::string> playOnPad() {
        log.clear();
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                     SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(device);
        handleAll();
        const std::map<std::string, SDL_GameControllerButton> buttons = {
            {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {"A", SDL_CONTROLLER_BUTTON_A},
            {"B", SDL_CONTROLLER_BUTTON_B}, {"start", SDL_CONTROLLER_BUTTON_START},
            {"select", SDL_CONTROLLER_BUTTON_BACK}};
        for (const Step& step : kScenario) {
            if (std::string(step.button) == "up") {
                // The stick, for a change.
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, step.down ? -32768 : 0);
            } else {
                SDL_JoystickSetVirtualButton(pad, buttons.at(step.button), step.down ? 1 : 0);
            }
            handleAll();
            wait(step.thenWait);
        }
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(device);
        handleAll();
        return log;
    }
};

}  // namespace

TEST_F(GamepadScenario, APadGivesTheSameButtonCallsAsTheKeyboard) {
    const std::vector<std::string> keyboard = playOnKeyboard();
    const std::vector<std::string> pad = playOnPad();
    const std::vector<std::string> expected = {"right+", "right+", "right+", "right-", "up+",   "up-",
                                               "A+",     "A-",     "B+",     "B-",     "start+", "start-",
                                               "select+", "select-"};
    EXPECT_EQ(keyboard, expected);
    EXPECT_EQ(pad, expected);
}
