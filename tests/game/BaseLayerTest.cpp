/*
 * Drives BaseLayer screens through the shared director's keyboard dispatcher and checks what
 * RecordingScreen writes to the fixture's log: each press or release of a mapped key becomes a
 * button name followed by "+" or "-". Screens are handed a pointer to that one log vector, so the
 * order of entries is the order in which the keyboard reached them. The tests cover the
 * key-to-button mapping, which screen receives keys, how button states decide whether a release
 * counts, and how pausing a screen's subtree freezes and resumes running actions.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/actions/MoveBy.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/render/Scene.h"
#include "game/BaseLayer.h"
#include "tests/support/PoolTest.h"
#include "tests/support/RecordingScreen.h"

using namespace vm;
using vm::test::RecordingScreen;

namespace {

struct BaseLayerTest : test::PoolTest {
    // A director left running by a test is told to end and given one more frame before the pool's
    // own teardown runs; tests that never made a director skip this.
    void TearDown() override {
        if (Director::exists()) {
            Director::shared()->requestEnd();
            Director::shared()->runFrame();
        }
        test::PoolTest::TearDown();
    }
    static KeyboardDispatcher* keyboard() { return Director::shared()->getKeyboardDispatcher(); }
    static void key(int code, bool pressed) { keyboard()->dispatchKey(code, pressed); }
    // Every screen made with &log appends its "button+" and "button-" entries here, in delivery
    // order.
    std::vector<std::string> log;
};

}  // namespace

TEST_F(BaseLayerTest, KeysFoldIntoTheEightButtons) {
    RecordingScreen::create(&log);
    // Each key code paired with the button it must fold into; several codes share a button, such
    // as 'W' and 38 both giving up.
    const std::vector<std::pair<int, const char*>> table = {
        {38, "up"},  {'W', "up"},    {40, "down"}, {'S', "down"}, {37, "left"}, {'A', "left"},
        {39, "right"}, {'D', "right"}, {32, "A"},  {'L', "A"},    {'X', "A"},   {27, "B"},
        {'K', "B"},  {'Z', "B"},     {13, "start"}, {8, "select"},
    };
    for (const auto& [code, button] : table) {
        // Cleared for each key, so every check sees exactly that key's one press and one release.
        log.clear();
        key(code, true);
        key(code, false);
        EXPECT_EQ(log, (std::vector<std::string>{std::string(button) + "+", std::string(button) + "-"}))
            << "key " << code;
    }
}

TEST_F(BaseLayerTest, UnlistedKeysAreIgnored) {
    RecordingScreen::create(&log);
    // Codes absent from the mapping table; neither their presses nor their releases may reach the
    // screen.
    for (int code : {112, 16, 17, int('0'), int('9'), int('Q'), 9, 46}) {
        key(code, true);
        key(code, false);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(BaseLayerTest, HeldKeyRepeatsPressesThenReleasesOnce) {
    RecordingScreen::create(&log);
    // Three presses without a release, as a held key sends them: each press is logged, and the one
    // release is logged once.
    for (int i = 0; i < 3; ++i) key(13, true);
    key(13, false);
    EXPECT_EQ(log, (std::vector<std::string>{"start+", "start+", "start+", "start-"}));
}

TEST_F(BaseLayerTest, NewestScreenTakesTheKeysEvenBeforeItIsShown) {
    RecordingScreen::create(&log, "old:");
    // The second screen is only created, never added to a scene, yet it alone logs the press.
    RecordingScreen::create(&log, "new:");
    key('X', true);
    EXPECT_EQ(log, (std::vector<std::string>{"new:A+"}));
}

TEST_F(BaseLayerTest, ReleaseActsOnlyWhenItsPressReachedTheScreenInTheSameState) {
    // A screen made by a press handler takes the keyboard, but the press
    // was not its own: the release does nothing there.
    struct Menu : RecordingScreen {
        using RecordingScreen::RecordingScreen;
        void onButtonA(bool pressed) override {
            record("A", pressed);
            // Creating another screen inside the handler moves the keyboard to "next:" while the
            // key is still down.
            if (pressed) RecordingScreen::create(log, "next:");
        }
    };
    createWith(new Menu(&log, "menu:"), [](Menu& m) { return m.init(); });
    key(32, true);
    key(32, false);
    EXPECT_EQ(log, (std::vector<std::string>{"menu:A+"}));

    // Repeats of a key held since before the screen are presses, yet they
    // do not make its release count; a fresh press does.
    struct Screen : RecordingScreen {
        using RecordingScreen::RecordingScreen;
        void enter(int state) { setButtonState(state); }
    };
    log.clear();
    // The third argument marks the event as a repeat of a key held before "next:" existed; it
    // still logs a press, but the release after it is not logged, while the later fresh press and
    // release both are.
    keyboard()->dispatchKey(13, true, true);
    key(13, false);
    key(13, true);
    key(13, false);
    EXPECT_EQ(log, (std::vector<std::string>{"next:start+", "next:start+", "next:start-"}));

    // A new state drops the releases of keys pressed before it; coming back
    // takes them back.
    auto* screen = createWith(new Screen(&log, ""), [](Screen& s) { return s.init(); });
    log.clear();
    key(39, true);  // right, in state 0
    key(40, true);  // down, in state 0
    // Moving to state 1 after right and down went down in state 0; the down release then arrives
    // in state 1 and is dropped.
    screen->enter(1);
    key(32, true);  // A, in state 1
    key(40, false);
    // Right stays held across the state change, while the dropped release still clears down.
    EXPECT_TRUE(screen->isButtonDown(BaseLayer::Button::Right));
    EXPECT_FALSE(screen->isButtonDown(BaseLayer::Button::Down));
    screen->enter(0);
    // A was pressed in state 1, so its release in state 0 is dropped; right was pressed in state
    // 0, so its release is logged.
    key(32, false);
    key(39, false);
    EXPECT_EQ(log, (std::vector<std::string>{"right+", "down+", "A+", "right-"}));
    EXPECT_FALSE(screen->isButtonDown(BaseLayer::Button::Right));
}

TEST_F(BaseLayerTest, PauseSubtreeStopsEveryDescendantAndResumeContinuesWhereItStopped) {
    auto* screen = RecordingScreen::create(&log);
    Scene* scene = Scene::create();
    scene->addChild(screen);
    Node* child = Node::create();
    Node* grandchild = Node::create();
    screen->addChild(child);
    child->addChild(grandchild);
    Director* director = Director::shared();
    director->runFirstScene(scene);
    scene->onEnter();  // the scene runs without waiting for a frame
    grandchild->runAction(MoveBy::create(1.0f, Point(10, 0)));
    child->runAction(MoveBy::create(1.0f, Point(0, 10)));

    Scheduler* scheduler = director->getScheduler();
    // Worked numbers: the 0.1 step only starts the clocks, the 0.25 step moves each 1-second,
    // 10-unit move a quarter of the way to 2.5, the paused 0.5 step moves nothing, and the resumed
    // 0.25 step reaches 5.0.
    scheduler->update(0.1f);  // an action's first step only starts its clock
    scheduler->update(0.25f);
    // Pausing from the screen must reach both its child and its grandchild, two levels down.
    screen->pauseSubtree(screen);
    scheduler->update(0.5f);
    EXPECT_FLOAT_EQ(grandchild->getPosition().x, 2.5f) << "paused actions do not move";
    EXPECT_FLOAT_EQ(child->getPosition().y, 2.5f);
    screen->resumeSubtree(screen);
    scheduler->update(0.25f);
    EXPECT_FLOAT_EQ(grandchild->getPosition().x, 5.0f) << "resumed where it stopped";
    EXPECT_FLOAT_EQ(child->getPosition().y, 5.0f);
    scene->onExit();
    scene->cleanup();  // the running actions hold their nodes until cleaned up
}
