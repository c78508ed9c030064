#pragma once

#include <cstdint>

namespace vm {

// The performance counter of the frame loop: a monotonic tick count and its
// frequency. Tests and the game's fixed-step mode switch it to a manual
// clock that only moves when told to, so every timing rule is reproducible.
//
//   Clock& clock = Clock::shared();
//   clock.useManual(1000000);          // 1 tick = 1 µs, starts at 0
//   clock.advance(clock.frequency() / 60);
class Clock {
public:
    static Clock& shared();

    int64_t counter() const;
    int64_t frequency() const;

    // Switches to manual time starting at `start` ticks.
    void useManual(int64_t frequency = 1000000, int64_t start = 0);
    // Back to the monotonic system clock.
    void useReal();
    bool isManual() const { return manual_; }

    // Manual clock only; ignored on the real clock.
    void advance(int64_t ticks);
    void advanceTo(int64_t counter);

    // Converts ticks to milliseconds, rounding down.
    int64_t ticksToMilliseconds(int64_t ticks) const;

private:
    Clock() = default;

    bool manual_ = false;
    int64_t manualFrequency_ = 1000000;
    int64_t manualCounter_ = 0;
};

}  // namespace vm
