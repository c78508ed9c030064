/*
 * Checks the Scheduler's ordering rules, changes made during a pass, pausing, bulk removal and how
 * long targets stay alive. The probes write "name.method" into a shared log, and frame() clears
 * that log, runs one update and returns what was written. The scheduler holds one reference for
 * each target it has a record for, so a probe's retain count is 1 when unscheduled and 2 while
 * scheduled. The first frame after a timer is scheduled only starts its clock, which is why many
 * tests run one throwaway frame first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "tests/support/PoolTest.h"
#include "tests/support/SchedulerProbe.h"

using namespace vm;
using vm::test::SchedulerProbe;
using vm::test::Tracked;

namespace {

// schedule_callback turns a member function pointer into the callback type that timers are keyed
// by.
const SchedulerCallback tick = schedule_callback(&SchedulerProbe::tick);
const SchedulerCallback tock = schedule_callback(&SchedulerProbe::tock);
using Log = std::vector<std::string>;

// Probes are declared before the scheduler so that it lets go of them first.
struct SchedulerTest : ::testing::Test {
    Log log;
    SchedulerProbe a{&log, "a"}, b{&log, "b"}, c{&log, "c"}, d{&log, "d"};
    // Members are destroyed in reverse order, so the scheduler is destroyed before the probes it
    // still retains.
    Scheduler scheduler;

    Log frame(float dt = 0.1f) {
        log.clear();
        scheduler.update(dt);
        return log;
    }
};

}  // namespace

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistrationOrder) {
    scheduler.scheduleUpdate(&a, 5, false);
    scheduler.scheduleUpdate(&b, 0, false);
    scheduler.scheduleUpdate(&c, 5, false);
    scheduler.scheduleUpdate(&d, -1, false);
    // Entries run in ascending priority, and equal priorities run in registration order: d(-1),
    // b(0), a(5), c(5).
    EXPECT_EQ(frame(), (Log{"d.update", "b.update", "a.update", "c.update"}));

    SchedulerProbe e(&log, "e"), f(&log, "f"), g(&log, "g");
    scheduler.scheduleUpdate(&e, 2, false);
    scheduler.scheduleUpdate(&f, -3, false);
    scheduler.scheduleUpdate(&g, 0, false);
    // A new entry goes after existing entries of equal priority, so g(0) follows b and e(2) falls
    // between b and a.
    EXPECT_EQ(frame(), (Log{"f.update", "d.update", "b.update", "g.update", "e.update", "a.update", "c.update"}));
    // e, f and g are locals that the scheduler retains, so they must be removed before they go out
    // of scope.
    scheduler.unscheduleAll();
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersAndTimersByTargetOrder) {
    scheduler.scheduleTimer(tick, &b, 0, false);
    scheduler.scheduleTimer(tick, &a, 0, false);
    scheduler.scheduleTimer(tock, &b, 0, false);
    scheduler.scheduleUpdate(&c, 1, false);
    frame();
    // Updates run first. Timers are grouped by target in the order each target got its first
    // timer, which puts both of b's timers before a's.
    EXPECT_EQ(frame(), (Log{"c.update", "b.tick", "b.tock", "a.tick"}));

    // A target that lost its timers and gets new ones goes to the end.
    scheduler.unscheduleAllForTarget(&b);
    scheduler.scheduleTimer(tick, &b, 0, false);
    frame();
    EXPECT_EQ(frame(), (Log{"c.update", "a.tick", "b.tick"}));
}

TEST_F(SchedulerTest, UnschedulingDuringTheFrameTakesEffectAtItsEnd) {
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.scheduleUpdate(&b, 7, false);
    a.onUpdate = [&](float) { scheduler.unscheduleUpdate(&b); };
    // Since b has priority 7, it comes after a, and a has already marked it for removal.
    EXPECT_EQ(frame(), (Log{"a.update"})) << "a marked entry is skipped at once";
    EXPECT_FALSE(scheduler.hasUpdate(&b));
    EXPECT_EQ(b.retainCount(), 1) << "removed and released at the end of the frame";
}

TEST_F(SchedulerTest, ReschedulingInTheSameFrameCancelsTheRemovalAndKeepsThePriority) {
    scheduler.scheduleUpdate(&a, 3, false);
    scheduler.scheduleUpdate(&b, 4, false);
    a.onUpdate = [&](float) {
        scheduler.unscheduleUpdate(&a);
        // Until the end of the frame the entry is only marked for removal, so hasUpdate still
        // reports it.
        EXPECT_TRUE(scheduler.hasUpdate(&a));
        scheduler.scheduleUpdate(&a, 9, false);
        a.onUpdate = nullptr;
    };
    EXPECT_EQ(frame(), (Log{"a.update", "b.update"}));
    // Scheduling again while the removal is pending only cancels the removal. The new priority, 9,
    // is ignored.
    EXPECT_EQ(frame(), (Log{"a.update", "b.update"})) << "still at priority 3";
    EXPECT_EQ(a.retainCount(), 2);
}

TEST_F(SchedulerTest, EntryAddedBehindTheRunningLastEntryWaitsForTheNextFrame) {
    scheduler.scheduleUpdate(&a, 0, false);
    // b has the same priority as a but registers later, so it goes behind the entry that is
    // running. This pass has already passed that point.
    a.onUpdate = [&](float) { scheduler.scheduleUpdate(&b, 0, false); };
    EXPECT_EQ(frame(), (Log{"a.update"}));
    EXPECT_EQ(frame(), (Log{"a.update", "b.update"}));
}

TEST_F(SchedulerTest, TimerRemovingItselfStaysAliveUntilItsCallReturns) {
    scheduler.scheduleTimer(tick, &a, 0, false);
    scheduler.scheduleTimer(tock, &a, 0, false);
    Timer* timer = scheduler.findTimer(tick, &a);
    ASSERT_NE(timer, nullptr);
    a.onTick = [&](float) {
        scheduler.unscheduleTimer(tick, &a);
        // The scheduler has dropped its reference, and the only one left is held by the running
        // step.
        EXPECT_EQ(timer->retainCount(), 1) << "held only by the running step";
        EXPECT_EQ(scheduler.findTimer(tick, &a), nullptr);
    };
    frame();
    EXPECT_EQ(frame(), (Log{"a.tick", "a.tock"})) << "the next timer of the target still runs";
    EXPECT_EQ(frame(), (Log{"a.tock"}));
}

TEST_F(SchedulerTest, RemovingAnEarlierTimerDoesNotSkipTheNextOne) {
    SchedulerProbe* p = &a;
    const SchedulerCallback update = schedule_callback(&SchedulerProbe::update);
    scheduler.scheduleTimer(update, p, 0, false);
    scheduler.scheduleTimer(tick, p, 0, false);
    scheduler.scheduleTimer(tock, p, 0, false);
    // Removing a timer that runs before tick must not shift the pass's position, because tock
    // still has to run in this frame.
    a.onTick = [&](float) { scheduler.unscheduleTimer(update, p); };
    frame();
    EXPECT_EQ(frame(), (Log{"a.update", "a.tick", "a.tock"}));
    EXPECT_EQ(frame(), (Log{"a.tick", "a.tock"}));
}

TEST_F(SchedulerTest, TargetClearingItsTimersMidPassIsDroppedAfterThePass) {
    scheduler.scheduleTimer(tick, &a, 0, false);
    scheduler.scheduleTimer(tock, &a, 0, false);
    scheduler.scheduleTimer(tick, &b, 0, false);
    a.onTick = [&](float) {
        scheduler.unscheduleAllForTarget(&a);
        // One reference is the probe's own, and the other is held by the record that is still
        // running.
        EXPECT_EQ(a.retainCount(), 2) << "the running record keeps its target";
    };
    frame();
    EXPECT_EQ(frame(), (Log{"a.tick", "b.tick"}));
    // The record is dropped after the pass, which releases the scheduler's reference.
    EXPECT_EQ(a.retainCount(), 1);
    EXPECT_EQ(frame(), (Log{"b.tick"}));
}

TEST_F(SchedulerTest, TimerAddedDuringThePassStartsInThatPass) {
    // The six-argument form takes interval, repeat, delay and paused. Repeat 0 makes a one-shot
    // timer: frame 1 starts it, and frame 2 calls it once.
    scheduler.scheduleTimer(tick, &a, 0, 0, 0, false);
    a.onTick = [&](float) { scheduler.scheduleTimer(tock, &a, 0, false); };
    frame();
    EXPECT_EQ(frame(), (Log{"a.tick"}));
    EXPECT_EQ(frame(), (Log{"a.tock"})) << "started last frame, so it calls now";
}

TEST_F(SchedulerTest, PausingStopsUpdatesAndTimersAndResumingKeepsElapsedTime) {
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.scheduleTimer(tick, &a, 1.0f, false);
    scheduler.scheduleUpdate(&b, 0, false);
    // The first frame only starts the clock, so the timer has 0.5 s elapsed at this point.
    for (int i = 0; i < 3; ++i) frame(0.25f);  // timer elapsed 0.5
    scheduler.pauseTarget(&a);
    EXPECT_TRUE(scheduler.isTargetPaused(&a));
    // Paused timers gather no time, so elapsed is still 0.5 after these ten frames.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(frame(0.25f), (Log{"b.update"}));
    scheduler.resumeTarget(&a);
    EXPECT_EQ(frame(0.25f), (Log{"a.update", "b.update"}));
    // The two frames after the resume take elapsed to 0.75 and then 1.0. That meets the interval,
    // so tick receives 1.0.
    EXPECT_EQ(frame(0.25f), (Log{"a.update", "b.update", "a.tick"}));
    EXPECT_EQ(a.ticks, (std::vector<float>{1.0f}));
}

TEST_F(SchedulerTest, TargetsScheduledPausedWaitForResume) {
    scheduler.scheduleUpdate(&a, 0, true);
    scheduler.scheduleTimer(tick, &a, 0, true);
    // A target scheduled as paused runs nothing and starts no timer clock until it is resumed.
    frame();
    EXPECT_EQ(frame(), Log{});
    scheduler.resumeTarget(&a);
    EXPECT_EQ(frame(), (Log{"a.update"})) << "the timer's clock starts only now";
    EXPECT_EQ(frame(), (Log{"a.update", "a.tick"}));
}

TEST_F(SchedulerTest, UnscheduleWithMinPriorityKeepsLowerUpdatesButDropsAllTimers) {
    scheduler.scheduleUpdate(&a, -5, false);
    scheduler.scheduleTimer(tick, &a, 0, false);
    scheduler.scheduleUpdate(&b, 0, false);
    scheduler.scheduleUpdate(&c, 7, false);
    scheduler.scheduleUpdate(&d, -1, false);
    frame();
    // Updates with priority -1 or higher are removed, so -1 counts as included. All timers go as
    // well. Only a's update at -5 stays.
    scheduler.unscheduleAllWithMinPriority(-1);
    EXPECT_EQ(frame(), (Log{"a.update"}));
    EXPECT_EQ(frame(), (Log{"a.update"}));
    for (SchedulerProbe* p : {&b, &c, &d}) EXPECT_EQ(p->retainCount(), 1) << p->name;

    scheduler.unscheduleAll();
    EXPECT_EQ(frame(), Log{});
    EXPECT_EQ(a.retainCount(), 1);
}

TEST_F(SchedulerTest, UnscheduleAllFromInsideAFrameIsSafe) {
    scheduler.scheduleUpdate(&a, -1, false);
    scheduler.scheduleUpdate(&b, 0, false);
    scheduler.scheduleTimer(tick, &c, 0, false);
    scheduler.scheduleTimer(tick, &d, 0, false);
    // Timers run in target order c then d, so d's tick is never reached once c clears everything.
    c.onTick = [&](float) { scheduler.unscheduleAll(); };
    frame();
    EXPECT_EQ(frame(), (Log{"a.update", "b.update", "c.tick"}));
    EXPECT_EQ(frame(), Log{});
    for (SchedulerProbe* p : {&a, &b, &c, &d}) EXPECT_EQ(p->retainCount(), 1) << p->name;
}

TEST_F(SchedulerTest, NullTargetsAndCallbacksAreIgnored) {
    scheduler.scheduleUpdate(nullptr, 0, false);
    scheduler.scheduleTimer(tick, nullptr, 0, false);
    // The third call has a null callback.
    scheduler.scheduleTimer(nullptr, &a, 0, false);
    scheduler.unscheduleTimer(nullptr, &a);
    scheduler.unscheduleTimer(tick, nullptr);
    scheduler.unscheduleUpdate(nullptr);
    scheduler.unscheduleAllForTarget(nullptr);
    scheduler.unscheduleTimer(tick, &b);  // never scheduled
    EXPECT_EQ(frame(), Log{});
    // None of these calls took a reference to a.
    EXPECT_EQ(a.retainCount(), 1);
}

TEST(SchedulerLifetime, HoldsTargetsUntilUnscheduledOrDestroyed) {
    int deaths = 0;
    // The scheduler is reference counted and is destroyed here with release() rather than delete.
    auto* scheduler = new Scheduler();
    auto* updated = new Tracked(&deaths);
    auto* timed = new Tracked(&deaths);
    scheduler->scheduleUpdate(updated, 0, false);
    scheduler->scheduleTimer(schedule_callback(&Tracked::update), timed, 0.5f, false);
    // From here on, the scheduler's records hold the only references to both objects.
    updated->release();
    timed->release();
    scheduler->update(0.1f);
    EXPECT_EQ(deaths, 0);
    scheduler->unscheduleUpdate(updated);
    // Outside a pass, unscheduling releases at once, so the target is destroyed right here.
    EXPECT_EQ(deaths, 1);
    scheduler->release();
    // Destroying the scheduler releases the timer's target, which destroys it.
    EXPECT_EQ(deaths, 2);
}

TEST(SchedulerLifetime, TargetDestroyedByItsOwnRemovalDuringTheFrameDiesAfterIt) {
    // The last reference goes when the entry is swept at the end of the frame;
    // the destructor then calls back into the scheduler, as a node does.
    Scheduler scheduler;
    std::vector<std::string> log;
    struct SelfRemoving : SchedulerProbe {
        SelfRemoving(std::vector<std::string>* log, Scheduler* s) : SchedulerProbe(log, "s"), scheduler(s) {}
        // The destructor runs during the sweep at the end of the frame and calls back into the
        // scheduler that is sweeping.
        ~SelfRemoving() override { scheduler->unscheduleAllForTarget(this); }
        Scheduler* scheduler;
    };
    auto* target = new SelfRemoving(&log, &scheduler);
    SchedulerProbe other(&log, "o");
    scheduler.scheduleUpdate(target, 0, false);
    scheduler.scheduleTimer(schedule_callback(&SchedulerProbe::tick), target, 0, false);
    scheduler.scheduleUpdate(&other, 1, false);
    target->release();
    // During its own update the target drops every record it has, including its timer, which has
    // not yet started its clock.
    target->onUpdate = [&](float) { scheduler.unscheduleAllForTarget(target); };
    scheduler.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"s.update", "o.update"}));
    log.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"o.update"}));
    // other is a stack local that the scheduler retains, so it is removed before it goes out of
    // scope.
    scheduler.unscheduleAll();
}

TEST(SchedulerLifetime, TimerTargetDyingAfterThePassMayUnscheduleTheNextTarget) {
    // A parent dropping its own timers from a callback; its destructor then
    // unschedules a child whose record comes next.
    Scheduler scheduler;
    std::vector<std::string> log;
    SchedulerProbe child(&log, "child");
    struct Parent : SchedulerProbe {
        Parent(std::vector<std::string>* log, Scheduler* s, Object* child)
            : SchedulerProbe(log, "parent"), scheduler(s), child(child) {}
        // The destructor removes the child's records. The child's timer record comes right after
        // the parent's.
        ~Parent() override { scheduler->unscheduleAllForTarget(child); }
        Scheduler* scheduler;
        Object* child;
    };
    auto* parent = new Parent(&log, &scheduler, &child);
    scheduler.scheduleTimer(schedule_callback(&SchedulerProbe::tick), parent, 0, false);
    scheduler.scheduleTimer(schedule_callback(&SchedulerProbe::tick), &child, 0, false);
    parent->release();
    parent->onTick = [&](float) { scheduler.unscheduleAllForTarget(parent); };
    // The first frame starts both clocks. In the second, the child still ticks after the parent
    // drops its records, and the parent dies only after the pass.
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"parent.tick", "child.tick"}));
    EXPECT_EQ(child.retainCount(), 1);
}
