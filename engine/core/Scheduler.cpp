/*
 * Keeps two kinds of entries, each indexed by target in a hash map. Per-frame updates sit in three
 * priority lists, and timer records sit in one list, each record owning an Array of Timers.
 * update(dt) walks both with updateLocked_ set, so a removal made from inside a callback only
 * marks an entry or flags the running record. The end of the step unlinks what was marked and
 * queues the target references in deferredReleases_. releaseDeferred() drops those references only
 * after the lock is lifted.
 */
#include "engine/core/Scheduler.h"

#include <limits>

#include "engine/data/Array.h"

namespace vm {

namespace {
// Passed to the Array constructor of every new timer record.
constexpr uint32_t kTimersPerRecord = 10;
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // This normally runs outside the frame step, so the records are released immediately.
    // releaseDeferred then drains whatever is still queued.
    unscheduleAll();
    releaseDeferred();
}

// Timers

Scheduler::TimerRecord* Scheduler::findTimerRecord(const Object* target) const {
    auto found = timersByTarget_.find(target);
    // Points into a std::list node, which never moves, so the pointer stays valid until that
    // record is erased.
    return found == timersByTarget_.end() ? nullptr : &*found->second;
}

Timer* Scheduler::findTimer(SchedulerCallback callback, const Object* target) const {
    TimerRecord* record = findTimerRecord(target);
    // A null callback yields null even when the target has a record. scheduleTimer keeps at most
    // one timer per callback and target, so the first match is the only one.
    if (!record || !callback) return nullptr;
    for (Object* obj : *record->timers) {
        auto* timer = static_cast<Timer*>(obj);
        if (timer->callback() == callback) return timer;
    }
    return nullptr;
}

void Scheduler::scheduleTimer(SchedulerCallback callback, Object* target, float interval, uint32_t repeat,
                              float delay, bool paused) {
    if (!callback || !target) return;
    TimerRecord* record = findTimerRecord(target);
    // A new record retains the target once for all of its timers; removeTimerRecord gives that
    // reference back. Appending at the end keeps first-scheduled order, and std::list insertion
    // leaves the running loop's iterators valid.
    if (!record) {
        TimerRecord fresh;
        fresh.target = target;
        fresh.timers = new Array(kTimersPerRecord);
        fresh.paused = paused;
        target->retain();
        timersByTarget_[target] = timerRecords_.insert(timerRecords_.end(), fresh);
        record = &timerRecords_.back();
    } else if (Timer* existing = findTimer(callback, target)) {
        // Repeat, delay and paused are ignored for a timer that already exists.
        existing->setInterval(interval);
        return;
    }
    auto* timer = new Timer(this, target, callback, interval, repeat, delay);
    record->timers->append(timer);
    // The Array now holds the only reference, so erasing the timer from the Array destroys it
    // unless it was salvaged.
    timer->release();
}

void Scheduler::scheduleTimer(SchedulerCallback callback, Object* target, float interval, bool paused) {
    scheduleTimer(callback, target, interval, repeatForever, 0.0f, paused);
}

void Scheduler::unscheduleTimer(SchedulerCallback callback, Object* target) {
    if (!callback || !target) return;
    auto found = timersByTarget_.find(target);
    if (found == timersByTarget_.end()) return;
    TimerRecord& record = *found->second;
    Array& timers = *record.timers;
    // Only the first matching timer is removed, after which the function returns.
    for (uint32_t i = 0; i < timers.count(); ++i) {
        auto* timer = static_cast<Timer*>(timers.at(i));
        if (timer->callback() != callback) continue;
        // A timer removed during its own call must survive until the call
        // returns; the frame step drops this extra reference.
        if (timer == record.currentTimer && !record.currentTimerSalvaged) {
            timer->retain();
            record.currentTimerSalvaged = true;
        }
        timers.eraseAt(i, true);
        // Wraps below zero on purpose: the running loop increments next, so
        // the timer that moved into slot i is not skipped.
        if (record.timerIndex >= i) --record.timerIndex;
        // If the frame step is walking this record, the record is only flagged, and the step
        // removes it once its timer loop ends. Otherwise its release is deferred whenever the lock
        // is held.
        if (timers.count() == 0) {
            if (&record == currentTimerRecord_)
                currentRecordSalvaged_ = true;
            else
                removeTimerRecord(found->second, updateLocked_);
        }
        return;
    }
}

void Scheduler::unscheduleTimersForTarget(Object* target) {
    auto found = timersByTarget_.find(target);
    if (found == timersByTarget_.end()) return;
    TimerRecord& record = *found->second;
    // Only a running timer still in the Array is salvaged, because clear() is what drops its
    // reference.
    if (record.currentTimer && !record.currentTimerSalvaged && record.timers->contains(record.currentTimer)) {
        record.currentTimer->retain();
        record.currentTimerSalvaged = true;
    }
    record.timers->clear();
    if (&record == currentTimerRecord_)
        currentRecordSalvaged_ = true;
    else
        removeTimerRecord(found->second, updateLocked_);
}

Scheduler::TimerRecords::iterator Scheduler::removeTimerRecord(TimerRecords::iterator record, bool deferRelease) {
    // The fields are copied out first because erasing the list node destroys the record.
    Array* timers = record->timers;
    Object* target = record->target;
    timersByTarget_.erase(target);
    auto next = timerRecords_.erase(record);
    // Releasing the target may run its destructor, which may call back into
    // the scheduler; during the frame step that waits until the lists are no
    // longer being walked.
    if (deferRelease) {
        deferredReleases_.push_back(timers);
        deferredReleases_.push_back(target);
    } else {
        timers->release();
        target->release();
    }
    return next;
}

// Per-frame updates

void Scheduler::scheduleUpdate(Object* target, int32_t priority, bool paused) {
    if (!target) return;
    auto found = updatesByTarget_.find(target);
    // Scheduling again keeps the old priority and pause state, and only undoes an unschedule made
    // earlier in the same frame.
    if (found != updatesByTarget_.end()) {
        found->second.entry->markedForDeletion = false;
        return;
    }
    UpdateList* list = priority == 0 ? &zeroUpdates_ : priority < 0 ? &negativeUpdates_ : &positiveUpdates_;
    auto position = list->end();
    // The new entry goes before the first entry of greater priority, so equal priorities keep
    // registration order. For example, 3 inserted into 1, 3, 3, 5 lands before the 5.
    if (priority != 0) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->priority > priority) {
                position = it;
                break;
            }
        }
    }
    auto entry = list->insert(position, UpdateEntry{target, priority, paused, false});
    updatesByTarget_[target] = UpdateRecord{list, entry};
    target->retain();
}

void Scheduler::unscheduleUpdate(Object* target) {
    if (!target) return;
    auto found = updatesByTarget_.find(target);
    if (found == updatesByTarget_.end()) return;
    // Erasing now could unlink the successor that update() has already taken, so a locked call
    // only marks the entry.
    if (updateLocked_)
        found->second.entry->markedForDeletion = true;
    else
        removeUpdate(target);
}

void Scheduler::removeUpdate(Object* target) {
    auto found = updatesByTarget_.find(target);
    if (found == updatesByTarget_.end()) return;
    found->second.list->erase(found->second.entry);
    updatesByTarget_.erase(found);
    target->release();
}

bool Scheduler::hasUpdate(const Object* target) const { return updatesByTarget_.count(target) > 0; }

// Several targets

void Scheduler::unscheduleAllForTarget(Object* target) {
    if (!target) return;
    unscheduleTimersForTarget(target);
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int32_t minPriority) {
    // Targets are collected first: each removal may release a target whose
    // destructor changes the lists.
    std::vector<Object*> targets;
    for (const TimerRecord& record : timerRecords_) targets.push_back(record.target);
    for (Object* target : targets) unscheduleTimersForTarget(target);

    targets.clear();
    // Timers have no priority, so all of them were removed above; only update entries are filtered
    // here.
    for (const UpdateList* list : {&negativeUpdates_, &zeroUpdates_, &positiveUpdates_})
        for (const UpdateEntry& entry : *list)
            if (entry.priority >= minPriority) targets.push_back(entry.target);
    for (Object* target : targets) unscheduleUpdate(target);
}

// The lowest int32 value admits every priority.
void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(std::numeric_limits<int32_t>::min()); }

void Scheduler::pauseTarget(Object* target) {
    if (TimerRecord* record = findTimerRecord(target)) record->paused = true;
    auto found = updatesByTarget_.find(target);
    if (found != updatesByTarget_.end()) found->second.entry->paused = true;
}

void Scheduler::resumeTarget(Object* target) {
    if (TimerRecord* record = findTimerRecord(target)) record->paused = false;
    auto found = updatesByTarget_.find(target);
    if (found != updatesByTarget_.end()) found->second.entry->paused = false;
}

bool Scheduler::isTargetPaused(const Object* target) const {
    // The timer record's flag takes precedence when both exist. The paused arguments of the
    // schedule calls can make the two flags differ.
    if (TimerRecord* record = findTimerRecord(target)) return record->paused;
    auto found = updatesByTarget_.find(target);
    return found != updatesByTarget_.end() && found->second.entry->paused;
}

// The frame step

void Scheduler::update(float dt) {
    updateLocked_ = true;
    // The scale applies to both updates and timers. For example, 0.5 with dt = 1/60 passes 1/120.
    if (timeScale_ != 1.0f) dt *= timeScale_;

    // The successor is taken before each call, so an entry inserted right
    // after the running one waits for the next frame. Nothing is unlinked
    // while locked, so the successor stays valid.
    for (UpdateList* list : {&negativeUpdates_, &zeroUpdates_, &positiveUpdates_}) {
        for (auto it = list->begin(); it != list->end();) {
            auto next = std::next(it);
            if (!it->paused && !it->markedForDeletion) it->target->update(dt);
            it = next;
        }
    }

    // Records added during the pass are reached in the same pass; the
    // running record is never unlinked while it runs.
    for (auto it = timerRecords_.begin(); it != timerRecords_.end();) {
        TimerRecord& record = *it;
        currentTimerRecord_ = &record;
        currentRecordSalvaged_ = false;
        if (!record.paused) {
            // The count is re-read each time: timers added now run now.
            for (record.timerIndex = 0; record.timerIndex < record.timers->count(); ++record.timerIndex) {
                record.currentTimer = static_cast<Timer*>(record.timers->at(record.timerIndex));
                record.currentTimerSalvaged = false;
                record.currentTimer->update(dt);
                // The salvage reference is dropped only after the call returns; this may destroy
                // the timer.
                if (record.currentTimerSalvaged) record.currentTimer->release();
                record.currentTimer = nullptr;
            }
        }
        currentTimerRecord_ = nullptr;
        // The record goes only if it was flagged and is still empty, so a timer added after it
        // emptied keeps it. The lock is still held, so the release is deferred.
        if (currentRecordSalvaged_ && record.timers->count() == 0)
            it = removeTimerRecord(it, true);
        else
            ++it;
    }

    for (UpdateList* list : {&negativeUpdates_, &zeroUpdates_, &positiveUpdates_}) {
        for (auto it = list->begin(); it != list->end();) {
            // Targets are queued rather than released here, because a destructor could re-enter
            // the scheduler while the lists are still being walked.
            if (it->markedForDeletion) {
                deferredReleases_.push_back(it->target);
                updatesByTarget_.erase(it->target);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }

    currentTimerRecord_ = nullptr;
    updateLocked_ = false;
    // The release runs after the lock is cleared, so scheduler calls made from destructors take
    // the immediate paths.
    releaseDeferred();
}

void Scheduler::releaseDeferred() {
    // Swapping lets releases push onto a fresh vector without disturbing this loop, and the outer
    // loop repeats until nothing more has been queued.
    while (!deferredReleases_.empty()) {
        std::vector<Object*> pending;
        pending.swap(deferredReleases_);
        for (Object* obj : pending) obj->release();
    }
}

}  // namespace vm
