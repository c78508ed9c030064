/*
 * Drives the display-link director frame by frame on a manual clock, without a view. The tests
 * check the order of scene lifecycle calls, what replacing a scene does, the delta time seen by
 * scheduler updates, stopping and restarting, and tearing down at an end request. LoggingScene
 * writes every lifecycle call into the fixture's log, so each test compares one ordered list.
 * Scenes are autoreleased, so the pool set up by PoolTest owns them until a drain unless the
 * director retains them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/AnimationCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/data/Array.h"
#include "engine/platform/Clock.h"
#include "engine/render/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// A scene that writes its lifecycle calls into a shared log.
struct LoggingScene : Scene {
    // init() runs in the constructor so that scene() returns a scene that is ready to run.
    LoggingScene(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) { init(); }
    ~LoggingScene() override { log->push_back(name + ".destroyed"); }
    void onEnter() override { Scene::onEnter(); log->push_back(name + ".onEnter"); }
    void onEnterComplete() override { Scene::onEnterComplete(); log->push_back(name + ".onEnterComplete"); }
    void onExitBegin() override { Scene::onExitBegin(); log->push_back(name + ".onExitBegin"); }
    void onExit() override { Scene::onExit(); log->push_back(name + ".onExit"); }
    void cleanup() override { Scene::cleanup(); log->push_back(name + ".cleanup"); }
    // This does not call Scene::visit, so the scene only records that it was visited.
    void visit() override { log->push_back(name + ".visit"); }
    std::vector<std::string>* log;
    std::string name;
};

// Records the delta time of each scheduler pass.
struct DeltaProbe : Object {
    void update(float dt) override { deltas.push_back(dt); }
    std::vector<float> deltas;
};

// Frames driven by hand on a manual clock (1 tick = 1 µs), without a view.
struct DirectorTest : test::PoolTest {
    void SetUp() override {
        test::PoolTest::SetUp();
        Clock::shared().useManual(1000000, 5000000);
        // The cast relies on shared() returning a DisplayLinkDirector, which is the type that
        // offers runFrame.
        director = static_cast<DisplayLinkDirector*>(Director::shared());
    }
    void TearDown() override {
        if (Director::exists()) {
            director->requestEnd();
            director->runFrame();
        }
        Clock::shared().useReal();
        test::PoolTest::TearDown();
    }
    LoggingScene* scene(const std::string& name) {
        // A scene that the director never retains dies at the next drain, as b does in the
        // replacement test.
        return static_cast<LoggingScene*>((new LoggingScene(&log, name))->autorelease());
    }
    void frameAfter(int64_t microseconds) {
        Clock::shared().advance(microseconds);
        // Advancing the clock before each frame makes the frame's delta equal to the number of
        // microseconds given.
        director->runFrame();
    }
    DisplayLinkDirector* director = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(DirectorTest, FirstSceneEntersAtTheFirstFrameThenIsVisitedEachFrame) {
    director->runFirstScene(scene("a"));
    EXPECT_TRUE(log.empty()) << "nothing happens before the first frame";
    frameAfter(16667);
    frameAfter(16667);
    EXPECT_EQ(log, (std::vector<std::string>{"a.onEnter", "a.onEnterComplete", "a.visit", "a.visit"}));
}

TEST_F(DirectorTest, ReplacingTwiceBeforeAFrameRunsOnlyTheSecondScene) {
    director->runFirstScene(scene("a"));
    frameAfter(16667);
    log.clear();
    director->replaceRunningScene(scene("b"));
    Scene* c = scene("c");
    director->replaceRunningScene(c);
    // The second replacement takes the place of the first pending one, so the stack keeps one
    // entry and b is never entered.
    ASSERT_EQ(director->sceneStack().count(), 1u);
    EXPECT_EQ(director->sceneStack().at(0), c);
    EXPECT_EQ(director->getNextScene(), c);
    frameAfter(16667);
    EXPECT_EQ(log, (std::vector<std::string>{"a.onExitBegin", "a.onExit", "a.cleanup", "a.destroyed",
                                             "c.onEnter", "c.onEnterComplete", "c.visit", "b.destroyed"}))
        << "the outgoing scene is cleaned up and released at the switch; b never runs and dies at the "
           "drain after the frame is drawn";
}

TEST_F(DirectorTest, SceneChangeRequestedDuringTheUpdateTakesEffectInTheSameFrame) {
    struct Replacer : Object {
        void update(float) override {
            // The director makes the switch after the scheduler pass but before visiting the
            // scene, so this request takes effect in the same frame.
            if (next) Director::shared()->replaceRunningScene(next);
            next = nullptr;
        }
        Scene* next = nullptr;
    } replacer;
    director->runFirstScene(scene("a"));
    frameAfter(16667);
    replacer.next = scene("b");
    director->getScheduler()->scheduleUpdate(&replacer, 0, false);
    log.clear();
    frameAfter(16667);
    // The replacer lives on the stack and the scheduler retains its targets, so it must be
    // unscheduled before it goes out of scope.
    director->getScheduler()->unscheduleUpdate(&replacer);
    EXPECT_EQ(log, (std::vector<std::string>{"a.onExitBegin", "a.onExit", "a.cleanup", "a.destroyed",
                                             "b.onEnter", "b.onEnterComplete", "b.visit"}));
}

TEST_F(DirectorTest, DeltaTimeFollowsTheClockWithoutCapOrCatchUp) {
    DeltaProbe probe;
    director->getScheduler()->scheduleUpdate(&probe, 0, false);
    director->runFirstScene(scene("a"));  // starts the clock of the first delta
    frameAfter(16667);
    frameAfter(200000);  // a stall: one large step, no extra frames
    // The clock moves back by 5 µs. The director clamps the resulting negative delta to 0.
    Clock::shared().advance(-5);
    director->runFrame();  // time going backwards gives 0, never negative
    director->getScheduler()->unscheduleUpdate(&probe);
    ASSERT_EQ(probe.deltas.size(), 3u);
    // 16667 µs is 0.016667 s.
    EXPECT_NEAR(probe.deltas[0], 0.016667f, 1e-6);
    EXPECT_NEAR(probe.deltas[1], 0.2f, 1e-6);
    EXPECT_EQ(probe.deltas[2], 0.0f);
}

TEST_F(DirectorTest, StoppedDirectorRunsNothingAndRestartMeasuresFromTheRestart) {
    DeltaProbe probe;
    director->getScheduler()->scheduleUpdate(&probe, 0, false);
    director->runFirstScene(scene("a"));
    frameAfter(16667);
    // Frames run while the director is stopped call no updates. The 5 s gap is not counted after
    // the restart either.
    director->stopRunning();  // minimised
    frameAfter(16667);
    frameAfter(5000000);
    EXPECT_EQ(probe.deltas.size(), 1u) << "no update while stopped";
    director->startRunning();  // restored
    frameAfter(16667);
    director->getScheduler()->unscheduleUpdate(&probe);
    ASSERT_EQ(probe.deltas.size(), 2u);
    EXPECT_NEAR(probe.deltas[1], 0.016667f, 1e-6) << "the first frame after a restore has a small step";
}

TEST_F(DirectorTest, EndRequestTearsDownAtTheNextFrameWithoutDrawing) {
    director->runFirstScene(scene("a"));
    frameAfter(16667);
    log.clear();
    // These calls create the caches, so the test can then check that the end request destroys
    // them.
    SpriteFrameCache::shared();
    AnimationCache::shared();
    director->requestEnd();
    frameAfter(16667);
    EXPECT_EQ(log, (std::vector<std::string>{"a.onExitBegin", "a.onExit", "a.cleanup", "a.destroyed"}));
    EXPECT_FALSE(Director::exists()) << "the director releases itself at the end of the tear-down";
    EXPECT_FALSE(SpriteFrameCache::exists()) << "the shared caches go with it";
    EXPECT_FALSE(AnimationCache::exists());
}
