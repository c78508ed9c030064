/*
 * Provides the frame loop's tick counter as either the monotonic system clock in nanoseconds or a
 * manual counter that moves only through advance and advanceTo. One shared instance carries the
 * mode, and every conversion reads the current frequency.
 */
#include "engine/platform/Clock.h"

#include <chrono>

namespace vm {

namespace {
using RealClock = std::chrono::steady_clock;
}

Clock& Clock::shared() {
    static Clock clock;
    return clock;
}

int64_t Clock::counter() const {
    if (manual_) return manualCounter_;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now().time_since_epoch()).count();
}

int64_t Clock::frequency() const { return manual_ ? manualFrequency_ : 1000000000; }

void Clock::useManual(int64_t frequency, int64_t start) {
    manual_ = true;
    manualFrequency_ = frequency > 0 ? frequency : 1;
    manualCounter_ = start;
}

void Clock::useReal() { manual_ = false; }

void Clock::advance(int64_t ticks) {
    if (manual_) manualCounter_ += ticks;
}

void Clock::advanceTo(int64_t counter) {
    if (manual_ && counter > manualCounter_) manualCounter_ = counter;
}

int64_t Clock::ticksToMilliseconds(int64_t ticks) const {
    int64_t f = frequency();
    // Divides before multiplying so ticks * 1000 cannot overflow. For example, 2500000 ticks at
    // 1000000 per second give 2 * 1000 + 500000 * 1000 / 1000000 = 2500 ms.
    return ticks / f * 1000 + ticks % f * 1000 / f;
}

}  // namespace vm
