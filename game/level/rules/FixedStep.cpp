#include "game/level/rules/FixedStep.h"

#include <vector>

namespace fixedstep {
namespace {

constexpr int64_t kFrequency = 1000000000;

struct Reading {
    int32_t seconds;
    int32_t microseconds;
};

// The counter of the frame loop's clock when frame number frame starts.
int64_t counterAt(uint32_t frame) {
    const auto interval = static_cast<int64_t>(static_cast<double>(kFrequency) * (1.0 / 60));
    return int64_t(frame) * (interval + 1);
}

// As the director reads the clock.
Reading readingAt(int64_t counter) {
    Reading r;
    r.seconds = static_cast<int32_t>(static_cast<uint32_t>(counter / kFrequency));
    const double micro = static_cast<double>(counter) * 1e6 / static_cast<double>(kFrequency) -
                         static_cast<double>(r.seconds) * 1e6;
    r.microseconds = static_cast<int32_t>(micro);
    return r;
}

float computeDelta(uint32_t frame) {
    const Reading from = readingAt(counterAt(frame)), to = readingAt(counterAt(frame + 1));
    return static_cast<float>(to.microseconds - from.microseconds) / 1e6f + static_cast<float>(to.seconds - from.seconds);
}

// Replays and searches ask for the first few minutes' frames over and over:
// those are worked out once.
constexpr uint32_t kTabled = 1 << 14;

}  // namespace

float delta(uint32_t frame) {
    static const std::vector<float> early = [] {
        std::vector<float> d(kTabled);
        for (uint32_t f = 0; f < kTabled; ++f) d[f] = computeDelta(f);
        return d;
    }();
    return frame < kTabled ? early[frame] : computeDelta(frame);
}

}  // namespace fixedstep
