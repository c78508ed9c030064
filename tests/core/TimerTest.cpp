/*
 * Table-driven checks of when timers fire. Each case gets a fresh scheduler and probe and runs a
 * fixed number of frames of equal length. Every callback is tagged with the frame it happened in,
 * then the test compares those frames, the elapsed values passed, and whether the timer record is
 * gone at the end. Two more tests check that scheduling the same callback again only changes the
 * interval, and that a one-shot timer replaced from inside its own callback keeps the replacement.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Scheduler.h"
#include "tests/support/SchedulerProbe.h"

using namespace vm;
using vm::test::SchedulerProbe;

namespace {

const SchedulerCallback tick = schedule_callback(&SchedulerProbe::tick);

// (frame number from 1, elapsed passed to the callback)
using Calls = std::vector<std::pair<int, float>>;

struct TimerCase {
    const char* name;
    float interval;
    uint32_t repeat;
    float delay;
    float dt;
    int frames;
    Calls expected;
    // True when the timer has used up its calls and the scheduler has removed its record.
    bool removedAtEnd;
};

}  // namespace

TEST(Timer, CallsBackOnTheExpectedFramesWithTheAccumulatedTime) {
    // Trace of the first case: frame 1 starts the clock, frames 2 and 3 reach 0.6, which is at
    // least 0.5, so it calls with 0.6 and resets to 0. Frames 4 and 5 then call again with 0.6.
    const TimerCase cases[] = {
        // The first frame only starts the clock; the overshoot is dropped.
        {"interval 0.5, frames of 0.3", 0.5f, repeatForever, 0, 0.3f, 6, {{3, 0.6f}, {5, 0.6f}}, false},
        // The delay call counts as one of repeat + 1 calls.
        {"delay 1, interval 0.5, repeat 2", 0.5f, 2, 1.0f, 0.25f, 12, {{5, 1.0f}, {7, 0.5f}, {9, 0.5f}}, true},
        // After the delay call the overshoot is kept.
        {"delay overshoot kept", 1.0f, 1, 0.5f, 0.75f, 5, {{2, 0.75f}, {3, 1.0f}}, true},
        {"interval 0 runs every frame", 0.0f, repeatForever, 0, 0.1f, 4, {{2, 0.1f}, {3, 0.1f}, {4, 0.1f}}, false},
        // At most one call per frame, however large the step.
        {"one shot with a huge step", 0.5f, 0, 0, 2.0f, 4, {{2, 2.0f}}, true},
        {"forever with a first delay", 0.25f, repeatForever, 0.5f, 0.25f, 5, {{3, 0.5f}, {4, 0.25f}, {5, 0.25f}}, false},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        SchedulerProbe probe(nullptr, "p");
        Scheduler scheduler;
        Calls calls;
        probe.onTick = [&](float elapsed) { calls.emplace_back(0, elapsed); };
        scheduler.scheduleTimer(tick, &probe, c.interval, c.repeat, c.delay, false);
        for (int frame = 1; frame <= c.frames; ++frame) {
            size_t before = calls.size();
            scheduler.update(c.dt);
            // The callback records frame 0, so the calls added during this update are stamped with
            // the real frame number.
            for (size_t i = before; i < calls.size(); ++i) calls[i].first = frame;
        }
        ASSERT_EQ(calls.size(), c.expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].first, c.expected[i].first) << "call " << i;
            EXPECT_NEAR(calls[i].second, c.expected[i].second, 1e-5) << "call " << i;
        }
        EXPECT_EQ(scheduler.findTimer(tick, &probe) == nullptr, c.removedAtEnd);
        // The probe's count is 2 while the scheduler still holds the timer record.
        EXPECT_EQ(probe.retainCount(), c.removedAtEnd ? 1 : 2) << "the scheduler lets go of a spent timer's target";
    }
}

TEST(Timer, SchedulingTheSameCallbackAgainOnlyChangesTheInterval) {
    SchedulerProbe probe(nullptr, "p");
    Scheduler scheduler;
    scheduler.scheduleTimer(tick, &probe, 1.0f, false);
    for (int i = 0; i < 3; ++i) scheduler.update(0.25f);  // elapsed 0.5
    // Interval 0.6, repeat 0, delay 5 and paused are passed. Only the interval takes effect: the
    // elapsed time, the repeat-forever setting and the pause state are all unchanged.
    scheduler.scheduleTimer(tick, &probe, 0.6f, 0, 5.0f, true);
    Timer* timer = scheduler.findTimer(tick, &probe);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->interval(), 0.6f);
    EXPECT_FLOAT_EQ(timer->elapsed(), 0.5f);
    EXPECT_TRUE(timer->runsForever());
    EXPECT_FALSE(scheduler.isTargetPaused(&probe)) << "paused only applies to a new record";
    scheduler.update(0.25f);
    // 0.5 plus 0.25 gives 0.75, which reaches 0.6, so the callback gets 0.75.
    EXPECT_EQ(probe.ticks, (std::vector<float>{0.75f}));
}

TEST(Timer, ACallbackThatReplacesItsOneShotTimerKeepsTheNewOne) {
    SchedulerProbe probe(nullptr, "p");
    Scheduler scheduler;
    probe.onTick = [&](float) {
        // This guard makes only the first call replace the timer, so the replacement runs once and
        // is spent.
        if (probe.ticks.size() > 1) return;
        scheduler.unscheduleTimer(tick, &probe);
        scheduler.scheduleTimer(tick, &probe, 0.0f, 0, 0.0f, false);
    };
    scheduler.scheduleTimer(tick, &probe, 0.0f, 0, 0.0f, false);
    for (int i = 0; i < 5; ++i) scheduler.update(0.1f);
    // Frame 2 calls and replaces it; the replacement starts in the same pass
    // (frame 2), calls at frame 3 and is spent.
    EXPECT_EQ(probe.ticks.size(), 2u);
    EXPECT_EQ(scheduler.findTimer(tick, &probe), nullptr);
}
