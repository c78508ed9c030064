#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Timer.h"

namespace vm {

class Array;

// The single source of frame time. Each update(dt) first calls the per-frame
// update of every scheduled target (priority < 0 ascending, then 0 in
// registration order, then > 0 ascending; equal priorities keep registration
// order), then steps the timers of each target, targets in the order they
// were first given timers.
//
// Entries may be added and removed from inside callbacks: removals of
// per-frame updates then take effect at the end of the frame, and a timer
// removed during its own call stays alive until the call returns.
//
// Retains every target it schedules until it is unscheduled; nodes unschedule
// themselves when they are cleaned up.
//
//   scheduler->scheduleUpdate(level, 0, false);              // level->update(dt) each frame
//   scheduler->scheduleTimer(schedule_callback(&Loader::poll), loader, 0.1f, false);
//   scheduler->update(1.0f / 60);
class Scheduler : public Object {
public:
    Scheduler();
    ~Scheduler() override;

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    // The frame step.
    void update(float dt) override;

    // Calls target's callback every interval seconds, repeat + 1 times, the
    // first after delay. If the target already has a timer for callback,
    // only its interval changes. paused applies only to a target new to the
    // timers.
    void scheduleTimer(SchedulerCallback callback, Object* target, float interval, uint32_t repeat,
                       float delay, bool paused);
    void scheduleTimer(SchedulerCallback callback, Object* target, float interval, bool paused);
    void unscheduleTimer(SchedulerCallback callback, Object* target);
    // The target's timer for callback, or null.
    Timer* findTimer(SchedulerCallback callback, const Object* target) const;

    // Calls target->update(dt) every frame. If the target is already
    // scheduled, only a pending removal is cancelled.
    void scheduleUpdate(Object* target, int32_t priority, bool paused);
    void unscheduleUpdate(Object* target);
    // True while the target has an update entry, even one due for removal.
    bool hasUpdate(const Object* target) const;

    void unscheduleAllForTarget(Object* target);
    // Every timer, and every per-frame update of priority >= minPriority.
    void unscheduleAllWithMinPriority(int32_t minPriority);
    void unscheduleAll();

    // Stops and restarts both the updates and the timers of target; timers
    // keep their elapsed time.
    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(const Object* target) const;

private:
    struct UpdateEntry {
        Object* target;
        int32_t priority;
        bool paused;
        bool markedForDeletion;
    };
    using UpdateList = std::list<UpdateEntry>;
    struct UpdateRecord {
        UpdateList* list;
        UpdateList::iterator entry;
    };
    struct TimerRecord {
        Object* target;  // retained
        Array* timers;   // of Timer
        uint32_t timerIndex = 0;
        Timer* currentTimer = nullptr;
        bool currentTimerSalvaged = false;
        bool paused = false;
    };
    using TimerRecords = std::list<TimerRecord>;

    TimerRecord* findTimerRecord(const Object* target) const;
    // Unlinks the record; its target and timers are released now, or at the
    // end of the frame step when deferred.
    TimerRecords::iterator removeTimerRecord(TimerRecords::iterator record, bool deferRelease);
    // unscheduleAllForTarget without the per-frame update.
    void unscheduleTimersForTarget(Object* target);
    void removeUpdate(Object* target);
    void releaseDeferred();

    float timeScale_ = 1.0f;
    UpdateList negativeUpdates_;
    UpdateList zeroUpdates_;
    UpdateList positiveUpdates_;
    std::unordered_map<const Object*, UpdateRecord> updatesByTarget_;
    TimerRecords timerRecords_;  // in the order targets were first given timers
    std::unordered_map<const Object*, TimerRecords::iterator> timersByTarget_;
    TimerRecord* currentTimerRecord_ = nullptr;
    bool currentRecordSalvaged_ = false;
    bool updateLocked_ = false;
    // References dropped during the frame step, released once it is safe.
    std::vector<Object*> deferredReleases_;
};

}  // namespace vm
