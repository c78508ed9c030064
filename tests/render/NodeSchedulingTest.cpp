/*
 * Tests how a Node sends its per-frame updates and timers through the Scheduler it is given. It
 * also covers how entering, exiting, removal, cleanup and switching schedulers change those
 * entries. Entries made while a node is not running stay paused until onEnter resumes the node.
 * onExit pauses them again without removing them. Each frame advances the fixture's own Scheduler
 * by 1/60 second, and Ticker counts the calls it gets. TearDown runs cleanup before releasing each
 * ticker.
 */
#include <gtest/gtest.h>

#include "engine/core/Scheduler.h"
#include "engine/render/Node.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// Counts its per-frame updates and timer calls.
struct Ticker : Node {
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    int updates = 0;
    int ticks = 0;
};

struct NodeScheduling : test::PoolTest {
    void SetUp() override {
        test::PoolTest::SetUp();
        // A private scheduler, not the Director's, so time only moves when a test calls frame.
        scheduler = new Scheduler();
    }
    void TearDown() override {
        for (Ticker* t : tickers) {
            t->cleanup();
            t->release();
        }
        scheduler->release();
        test::PoolTest::TearDown();
    }
    // The scheduler is set before any scheduling call, because schedule and scheduleUpdate
    // register with whichever scheduler the node holds.
    Ticker* ticker() {
        auto* t = new Ticker();
        t->setScheduler(scheduler);
        tickers.push_back(t);
        return t;
    }
    void frame() { scheduler->update(1.0f / 60); }

    Scheduler* scheduler = nullptr;
    std::vector<Ticker*> tickers;
};

}  // namespace

TEST_F(NodeScheduling, UpdatesAndTimersRunOnlyWhileTheNodeIsRunning) {
    Ticker* n = ticker();
    n->scheduleUpdate();
    // Interval 0 asks for the timer on every frame.
    n->schedule(schedule_callback(&Ticker::tick), 0);
    frame();
    frame();
    EXPECT_EQ(n->updates, 0);
    EXPECT_EQ(n->ticks, 0);

    n->onEnter();
    frame();  // a timer's first step only starts its clock
    frame();
    // Two frames give two updates. The timer's first frame only starts its clock, so it has fired
    // once.
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(n->ticks, 1);

    n->onExit();
    frame();
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(n->ticks, 1);
    // onExit paused the update without removing it.
    EXPECT_TRUE(scheduler->hasUpdate(n));

    n->onEnter();
    frame();
    EXPECT_EQ(n->updates, 3);
    // On re-entry the timer's clock is already running, so a single frame fires both the update
    // and the timer.
    EXPECT_EQ(n->ticks, 2);
    n->onExit();
}

TEST_F(NodeScheduling, EnteringAndLeavingPausesTheWholeSubtree) {
    Ticker* root = ticker();
    Ticker* child = ticker();
    Ticker* grandchild = ticker();
    root->addChild(child);
    child->addChild(grandchild);
    grandchild->scheduleUpdate();
    root->onEnter();
    frame();
    EXPECT_EQ(grandchild->updates, 1);
    root->onExit();
    frame();
    EXPECT_EQ(grandchild->updates, 1);
    // Pausing reaches the grandchild even though only the root was exited.
    EXPECT_TRUE(scheduler->isTargetPaused(grandchild));
}

TEST_F(NodeScheduling, RemovalWithoutCleanupKeepsEntriesPausedAndCleanupDropsThem) {
    Ticker* root = ticker();
    Ticker* kept = ticker();
    Ticker* dropped = ticker();
    root->addChild(kept);
    root->addChild(dropped);
    root->onEnter();
    kept->scheduleUpdate();
    dropped->scheduleUpdate();
    dropped->schedule(schedule_callback(&Ticker::tick), 1);
    frame();

    root->removeChild(dropped, true);
    // Removal with cleanup drops both the per-frame update and the timer.
    EXPECT_FALSE(scheduler->hasUpdate(dropped));
    EXPECT_EQ(scheduler->findTimer(schedule_callback(&Ticker::tick), dropped), nullptr);

    // Removing without cleanup exits kept, which pauses its entries but keeps them registered.
    root->removeAllChildren(false);
    EXPECT_TRUE(scheduler->hasUpdate(kept));
    EXPECT_TRUE(scheduler->isTargetPaused(kept));
    frame();
    // The single update came from the frame before removal. The paused entry adds none.
    EXPECT_EQ(kept->updates, 1);
    root->onExit();
}

TEST_F(NodeScheduling, SchedulingOnARunningNodeStartsUnpaused) {
    Ticker* n = ticker();
    n->onEnter();
    // The delay 0.01 is shorter than one 1/60 frame, so the one-shot fires early and then removes
    // its timer.
    n->scheduleOnce(schedule_callback(&Ticker::tick), 0.01f);
    n->scheduleUpdateWithPriority(-3);
    frame();
    frame();
    frame();
    EXPECT_EQ(n->updates, 3);
    EXPECT_EQ(n->ticks, 1);  // once, then gone
    EXPECT_EQ(scheduler->findTimer(schedule_callback(&Ticker::tick), n), nullptr);
    n->unscheduleUpdate();
    frame();
    EXPECT_EQ(n->updates, 3);
    n->onExit();
}

TEST_F(NodeScheduling, ChangingSchedulerLeavesNothingBehindInTheOldOne) {
    Ticker* n = ticker();
    n->onEnter();
    n->scheduleUpdate();
    n->schedule(schedule_callback(&Ticker::tick), 0.5f);
    auto* other = new Scheduler();
    int32_t heldByOld = n->retainCount();
    n->setScheduler(other);
    EXPECT_FALSE(scheduler->hasUpdate(n));
    EXPECT_EQ(scheduler->findTimer(schedule_callback(&Ticker::tick), n), nullptr);
    // The node's count drops because the old scheduler released the references it held for its
    // update and timer.
    EXPECT_LT(n->retainCount(), heldByOld);  // the old scheduler let go of it
    // other is held by the test's new and by the node.
    EXPECT_EQ(other->retainCount(), 2);
    n->setScheduler(scheduler);
    // Switching away released the node's hold on other, leaving only the test's reference.
    EXPECT_EQ(other->retainCount(), 1);
    other->release();
    n->onExit();
}
