#include "engine/core/Timer.h"

#include "engine/core/Scheduler.h"

namespace vm {

Timer::Timer(Scheduler* scheduler, Object* target, SchedulerCallback callback, float interval,
             uint32_t repeat, float delay)
    : scheduler_(scheduler),
      target_(target),
      runForever_(repeat == repeatForever),
      useDelay_(delay > 0),
      repeat_(repeat),
      delay_(delay),
      interval_(interval),
      callback_(callback) {}

void Timer::update(float dt) {
    if (elapsed_ == -1) {
        elapsed_ = 0;
        timesExecuted_ = 0;
        return;
    }
    if (runForever_ && !useDelay_) {
        elapsed_ += dt;
        if (elapsed_ >= interval_) {
            (target_->*callback_)(elapsed_);
            elapsed_ = 0;
        }
        return;
    }
    elapsed_ += dt;
    if (useDelay_) {
        if (elapsed_ >= delay_) {
            (target_->*callback_)(elapsed_);
            // The overshoot past the delay counts towards the first interval.
            elapsed_ -= delay_;
            useDelay_ = false;
            ++timesExecuted_;
        }
    } else if (elapsed_ >= interval_) {
        (target_->*callback_)(elapsed_);
        elapsed_ = 0;
        ++timesExecuted_;
    }
    // The callback may have replaced this timer with a new one for the same
    // callback; that one has its own repeats to run.
    if (!runForever_ && timesExecuted_ > repeat_ && scheduler_->findTimer(callback_, target_) == this)
        scheduler_->unscheduleTimer(callback_, target_);
}

}  // namespace vm
