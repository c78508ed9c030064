#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/Object.h"

namespace vm {

class Scheduler;

// A member function of the target called by a timer with the time elapsed.
// Comparable with ==, which is how a target's timers are told apart.
using SchedulerCallback = void (Object::*)(float);

// Turns &MyNode::tick into a SchedulerCallback.
template <typename T>
SchedulerCallback schedule_callback(void (T::*callback)(float)) {
    static_assert(std::is_base_of<Object, T>::value, "timer targets are Objects");
    return static_cast<SchedulerCallback>(callback);
}

// A repeat count that never runs out.
constexpr uint32_t repeatForever = 0xFFFFFFFEu;

// One timed callback on a target, made and stepped by a Scheduler. The first
// step only starts the clock; later steps call back once the delay (first
// call) or the interval has passed, with the accumulated time, at most once
// per frame. After its last repeat the timer unschedules itself.
//
// Keeps plain pointers: the target is retained by the scheduler's record, and
// the scheduler must outlive every step of its timers.
class Timer : public Object {
public:
    Timer(Scheduler* scheduler, Object* target, SchedulerCallback callback, float interval,
          uint32_t repeat, float delay);

    void update(float dt) override;

    Object* target() const { return target_; }
    SchedulerCallback callback() const { return callback_; }
    float interval() const { return interval_; }
    void setInterval(float interval) { interval_ = interval; }
    float delay() const { return delay_; }
    uint32_t repeat() const { return repeat_; }
    bool runsForever() const { return runForever_; }
    // -1 until the first step.
    float elapsed() const { return elapsed_; }
    uint32_t timesExecuted() const { return timesExecuted_; }

private:
    Scheduler* scheduler_;
    Object* target_;
    float elapsed_ = -1;
    bool runForever_;
    bool useDelay_;
    uint32_t timesExecuted_ = 0;
    uint32_t repeat_;
    float delay_;
    float interval_;
    SchedulerCallback callback_;
};

}  // namespace vm
